// One include, with the include paths the probe's links give it (see CMakeLists.txt here).
#include PB_PROBE_HEADER
