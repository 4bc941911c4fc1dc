# One shared library per subsystem folder, so a folder builds and tests on its own; the layer
# targets `engine`, `device` and `app` link all of their modules.
# NOTE: shared, not static: component types register themselves from static initialisers in
# files nobody calls into, and a static archive would drop those files at link time.
#
#   pb_module(engine_scene DEPS engine_base PUBLIC_LIBS nlohmann_json::nlohmann_json)
#
# Sources are the folder's *.cpp files; its tests are tests/<layer>/<folder>/*.cpp and build into
# test_<name>, registered with CTest.
#
# A plugin module is loaded with dlopen by its host module instead of being linked, so programs
# that never need it do not load it (nor the libraries it pulls in):
#
#   pb_module(device_capture PLUGIN_OF device_camera PRIVATE_LIBS ${OpenCV_LIBS})
#
# NOTE: a plugin does not link its host; the host's symbols come from the process that loads it.
# The host builds after it and finds it through PB_PLUGIN_<NAME> (the file's full path).
include(GoogleTest)

function(pb_module name)
    cmake_parse_arguments(PB "" "PLUGIN_OF" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS;TEST_LIBS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(PB_PLUGIN_OF)
        add_library(${name} MODULE ${srcs})
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PRIVATE ${PB_PUBLIC_LIBS} ${PB_PRIVATE_LIBS})
        add_dependencies(${PB_PLUGIN_OF} ${name})
        string(TOUPPER ${name} upper)
        target_compile_definitions(${PB_PLUGIN_OF} PRIVATE PB_PLUGIN_${upper}="$<TARGET_FILE:${name}>")
        return()
    endif()
    if(srcs)
        add_library(${name} SHARED ${srcs})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${PB_DEPS} ${PB_PUBLIC_LIBS} PRIVATE ${PB_PRIVATE_LIBS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${PB_DEPS} ${PB_PUBLIC_LIBS})
    endif()
    set_property(GLOBAL APPEND PROPERTY PB_MODULES_${PB_LAYER} ${name})

    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${rel}/*.cpp)
    if(tests)
        add_executable(test_${name} ${tests})
        target_link_libraries(test_${name} PRIVATE ${name} ${PB_TEST_LIBS} pb_testing
                              GTest::gtest_main GTest::gmock)
        gtest_discover_tests(test_${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
        set_property(GLOBAL APPEND PROPERTY PB_TEST_PROGRAMS test_${name})
    endif()
endfunction()

# Adds every module folder below the current one and the layer target over them.
function(pb_layer layer)
    set(PB_LAYER ${layer})
    file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(d ${dirs})
        if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
            add_subdirectory(${d})
        endif()
    endforeach()
    get_property(mods GLOBAL PROPERTY PB_MODULES_${layer})
    add_library(${layer} INTERFACE)
    target_link_libraries(${layer} INTERFACE ${mods})
endfunction()
