# One static library per subsystem folder, so a folder builds and tests on its own; the layer
# targets `engine`, `device` and `app` link all of their modules.
#
#   pb_module(engine_ui DEPS engine_scene engine_assets PRIVATE_DEPS engine_input engine_platform)
#
# DEPS are the modules the folder's headers include, passed on to whoever links it;
# PRIVATE_DEPS are used by its .cpp files only. PUBLIC_LIBS and PRIVATE_LIBS are the same for
# outside libraries.
#
# Layering: a module sees its own folder and those of the modules it links, nothing else. Each
# has an include root of its own, <build>/inc/<name>/, holding one link, <layer>/<folder>, to its
# source folder; linking a module gives its root. So an include across the layers (engine ->
# device or app, device -> app) or of a module not linked fails to build (the layering.* tests
# prove it). The links between modules point one way only: no module links, directly or
# through others, a module that links it (layering.ModuleLinksHaveNoCycle).
#
# Registration: a module whose files register types by name (components, commands, mediators,
# asset loaders ...) has <folder>/RegisterTypes.hpp declaring <layer>::<folder>::RegisterTypes():
# it runs the RegisterTypes of the modules it builds on, then one Register<File>() per file, and
# does nothing when called again. The layer's <layer>/RegisterTypes.cpp, built into the layer
# target, calls every module's (a new module adds its call there); programs call the layers'
# entry points, engine::, device:: and app::RegisterTypes(), before making a world.
#
# Sources are the folder's *.cpp files; its tests are tests/<layer>/<folder>/*.cpp and build into
# test_<name>, registered with CTest, whose main registers the types of the module and of the
# modules it links before any test runs.
#
# A plugin module is loaded with dlopen by its host module instead of being linked, so programs
# that never need it do not load it (nor the libraries it pulls in):
#
#   pb_module(device_capture PLUGIN_OF device_camera PRIVATE_LIBS ${OpenCV_LIBS})
#
# NOTE: a plugin does not link its host; it compiles against the host's headers and takes the
# host's symbols from the program that loads it, so every program linking the host exports its
# symbols. The host builds after it and finds it through PB_PLUGIN_<NAME> (the file's full path).
include(GoogleTest)

# <build>/inc/<root>/<path> links to <source>/<path>: an include root holding one folder or file.
function(pb_include_root root path)
    set(link ${CMAKE_BINARY_DIR}/inc/${root}/${path})
    if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} target)
        if(target STREQUAL ${CMAKE_SOURCE_DIR}/${path})
            return()
        endif()
        file(REMOVE ${link})
    endif()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${link} SYMBOLIC)
endfunction()

# Test headers shared by a layer's test programs: tests/<layer>/... (bench programs use some).
function(pb_test_headers layer)
    if(NOT TARGET pb_test_headers_${layer})
        pb_include_root(pb_tests_${layer} tests/${layer})
        add_library(pb_test_headers_${layer} INTERFACE)
        target_include_directories(pb_test_headers_${layer} INTERFACE
                                   ${CMAKE_BINARY_DIR}/inc/pb_tests_${layer})
    endif()
endfunction()

# The modules (and layers) `names` link, directly or through others, `names` included.
function(pb_link_closure out)
    set(seen "")
    set(todo ${ARGN})
    while(todo)
        list(POP_FRONT todo n)
        if(NOT n IN_LIST seen)
            list(APPEND seen ${n})
            get_property(links GLOBAL PROPERTY PB_LINKS_${n})
            list(APPEND todo ${links})
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# A main for the test program `target` that registers the types of every module `names` link
# (modules or layers; those without a RegisterTypes.hpp have none), then runs its tests. Written
# once every module is known, at the end of the configuration.
# NOTE: it declares the functions itself: some are in modules linked only for their code.
function(pb_test_main target)
    set_property(GLOBAL APPEND PROPERTY PB_TEST_MAINS ${target})
    set_property(GLOBAL PROPERTY PB_TEST_MAIN_${target} ${ARGN})
    target_link_libraries(${target} PRIVATE GTest::gtest)
endfunction()

function(pb_write_test_mains)
    get_property(targets GLOBAL PROPERTY PB_TEST_MAINS)
    foreach(target ${targets})
        get_property(names GLOBAL PROPERTY PB_TEST_MAIN_${target})
        pb_link_closure(names ${names})
        set(includes "")
        set(calls "")
        foreach(n ${names})
            # NOTE: a match, not a replace: a replace would also cut a folder name holding "_".
            string(REGEX MATCH "^([a-z]+)_(.*)$" matched ${n})
            set(path "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
            if(EXISTS ${CMAKE_SOURCE_DIR}/${path}/RegisterTypes.hpp)
                # The namespace the header declares (usually the folder's path).
                file(STRINGS ${CMAKE_SOURCE_DIR}/${path}/RegisterTypes.hpp ns LIMIT_COUNT 1
                     REGEX "^namespace [a-z_:]+ {")
                string(REGEX REPLACE "^namespace ([a-z_:]+) {.*" "\\1" ns "${ns}")
                string(APPEND includes "namespace ${ns} { void RegisterTypes(); }\n")
                string(APPEND calls "    ${ns}::RegisterTypes();\n")
            endif()
        endforeach()
        get_target_property(dir ${target} BINARY_DIR)
        set(main ${dir}/${target}_main.cpp)
        file(CONFIGURE OUTPUT ${main} @ONLY CONTENT
"// Made by cmake/Modules.cmake: registers the types ${target} links, then runs its tests.
${includes}
#include <gtest/gtest.h>

int main(int argc, char** argv) {
${calls}    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
")
        target_sources(${target} PRIVATE ${main})
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pb_write_test_mains)

function(pb_module name)
    cmake_parse_arguments(PB "" "PLUGIN_OF" "DEPS;PRIVATE_DEPS;PUBLIC_LIBS;PRIVATE_LIBS;TEST_LIBS"
                          ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    pb_include_root(${name} ${rel})
    set(inc ${CMAKE_BINARY_DIR}/inc/${name})
    if(PB_PLUGIN_OF)
        add_library(${name} MODULE ${srcs})
        target_include_directories(${name} PRIVATE ${inc}
            $<TARGET_PROPERTY:${PB_PLUGIN_OF},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${name} PRIVATE
            $<TARGET_PROPERTY:${PB_PLUGIN_OF},INTERFACE_COMPILE_DEFINITIONS>)
        target_link_libraries(${name} PRIVATE ${PB_PUBLIC_LIBS} ${PB_PRIVATE_LIBS})
        add_dependencies(${PB_PLUGIN_OF} ${name})
        string(TOUPPER ${name} upper)
        target_compile_definitions(${PB_PLUGIN_OF} PRIVATE PB_PLUGIN_${upper}="$<TARGET_FILE:${name}>")
        # NOTE: the plugin's undefined symbols are resolved against the program's own.
        target_link_options(${PB_PLUGIN_OF} INTERFACE LINKER:--export-dynamic)
        return()
    endif()
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${inc})
        target_link_libraries(${name} PUBLIC ${PB_DEPS} ${PB_PUBLIC_LIBS}
                              PRIVATE ${PB_PRIVATE_DEPS} ${PB_PRIVATE_LIBS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${inc})
        target_link_libraries(${name} INTERFACE ${PB_DEPS} ${PB_PUBLIC_LIBS})
    endif()
    set_property(GLOBAL APPEND PROPERTY PB_MODULES_${PB_LAYER} ${name})
    set_property(GLOBAL PROPERTY PB_LINKS_${name} ${PB_DEPS} ${PB_PRIVATE_DEPS})

    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${rel}/*.cpp)
    if(tests)
        pb_test_headers(${PB_LAYER})
        add_executable(test_${name} ${tests})
        # NOTE: tests see the module's private dependencies too; they drive its insides.
        target_link_libraries(test_${name} PRIVATE ${name} ${PB_PRIVATE_DEPS} ${PB_TEST_LIBS}
                              pb_testing pb_test_headers_${PB_LAYER} GTest::gmock)
        pb_test_main(test_${name} ${name} ${PB_TEST_LIBS})
        gtest_discover_tests(test_${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
        set_property(GLOBAL APPEND PROPERTY PB_TEST_PROGRAMS test_${name})
    endif()
endfunction()

# Adds every module folder below the current one and the layer target over them; the layer's
# RegisterTypes.cpp, when it has one, builds into the layer target.
function(pb_layer layer)
    set(PB_LAYER ${layer})
    file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(d ${dirs})
        if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
            add_subdirectory(${d})
        endif()
    endforeach()
    get_property(mods GLOBAL PROPERTY PB_MODULES_${layer})
    set_property(GLOBAL PROPERTY PB_LINKS_${layer} ${mods})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/RegisterTypes.cpp)
        add_library(${layer} STATIC ${CMAKE_CURRENT_SOURCE_DIR}/RegisterTypes.cpp)
        pb_include_root(${layer} ${layer}/RegisterTypes.hpp)
        target_include_directories(${layer} PUBLIC ${CMAKE_BINARY_DIR}/inc/${layer})
        target_link_libraries(${layer} PUBLIC ${mods})
    else()
        add_library(${layer} INTERFACE)
        target_link_libraries(${layer} INTERFACE ${mods})
    endif()
endfunction()
