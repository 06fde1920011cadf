# Helpers that give every library folder the same shape: its sources in the folder (and any
# subfolder except tests/), one static library target named after the folder, and one test
# executable built from tests/*.cpp.

set(CORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# corvane_add_library(<name> [DEPENDS <targets>...] [SYSTEM_LIBS <libs>...])
function(corvane_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SYSTEM_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(FILTER sources EXCLUDE REGEX "/benchmarks/")
  if(NOT sources)
    message(STATUS "${name}: no sources yet, target skipped")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC juce_shared ${ARG_DEPENDS} ${ARG_SYSTEM_LIBS})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
endfunction()

# corvane_add_tests(<library> [DEPENDS <targets>...] [LABELS <labels>...])
# Builds <library>_tests from tests/*.cpp and registers each test case with CTest.
function(corvane_add_tests library)
  if(NOT CORVANE_BUILD_TESTS OR NOT TARGET ${library})
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPENDS;LABELS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT test_sources)
    return()
  endif()
  set(target ${library}_tests)
  add_executable(${target} ${test_sources})
  target_link_libraries(${target} PRIVATE ${library} corvane_testing ${ARG_DEPENDS})
  target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})
  corvane_register_tests(${target} LABELS ${library} ${ARG_LABELS})
endfunction()

# corvane_register_tests(<test executable> [LABELS <labels>...])
# Registers each test case of a GoogleTest executable with CTest, listed when CTest runs.
function(corvane_register_tests target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300)
endfunction()

# corvane_add_test_support(<name> [SOURCES <files>...] DEPENDS <targets>...)
# A tests-only static library in a folder of testing/: its sources (every .cpp of the folder
# unless given), linking the test main's library and what it simulates or serves.
function(corvane_add_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC corvane_testing ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
endfunction()
