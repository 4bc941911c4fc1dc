# Three modules that link round, and one beside them: the cycle check must name the way round.
set(PB_MODULES alone first second third)
set(PB_LINKS_alone first)
set(PB_LINKS_first second)
set(PB_LINKS_second third)
set(PB_LINKS_third first)
