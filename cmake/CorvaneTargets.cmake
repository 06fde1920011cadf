# Helpers that give every library folder the same shape: its sources in the folder (and any
# subfolder except tests/), one static library target named after the folder, and one test
# executable built from tests/*.cpp.

set(CORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# corvane_add_library(<name> [GUI] [DEPENDS <targets>...] [SYSTEM_LIBS <libs>...])
# GUI: most of its sources draw (see corvane_compile_fast in BuildSpeed.cmake).
function(corvane_add_library name)
  cmake_parse_arguments(ARG "GUI" "" "DEPENDS;SYSTEM_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(FILTER sources EXCLUDE REGEX "/benchmarks/")
  # A Main.cpp beside the folder's CMakeLists.txt is a program's entry point, not library code.
  list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/Main.cpp")
  # A subfolder with a CMakeLists.txt of its own is a target of its own: never compile it twice.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(list_file IN LISTS own_lists)
    get_filename_component(own_dir "${list_file}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  if(NOT sources)
    message(STATUS "${name}: no sources yet, target skipped")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC juce_shared ${ARG_DEPENDS} ${ARG_SYSTEM_LIBS})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
  corvane_compile_fast(${name} LIBRARY GUI ${ARG_GUI})
endfunction()

# corvane_add_tests(<library> [DEPENDS <targets>...] [LABELS <labels>...]
#                   [RESOURCE_LOCK <names>...] [RUN_SERIAL] [WHOLE_ARCHIVE] [GUI])
# Builds <library>_tests from tests/*.cpp and registers each test case with CTest.
# RESOURCE_LOCK names shared resources its cases must not use at the same time as other tests:
# "x-display" for tests that show windows, "zeroconf-xsv" for tests that advertise or browse
# "_vexa_xsv._tcp". RUN_SERIAL runs each case alone (tests that start a real program).
# WHOLE_ARCHIVE links the library whole, as programs do whose library registers from static
# initialisers. GUI: most of its sources draw (see corvane_compile_fast in BuildSpeed.cmake).
function(corvane_add_tests library)
  if(NOT CORVANE_BUILD_TESTS OR NOT TARGET ${library})
    return()
  endif()
  cmake_parse_arguments(ARG "RUN_SERIAL;WHOLE_ARCHIVE;GUI" "" "DEPENDS;LABELS;RESOURCE_LOCK" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT test_sources)
    return()
  endif()
  set(target ${library}_tests)
  add_executable(${target} ${test_sources})
  if(ARG_WHOLE_ARCHIVE)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  else()
    target_link_libraries(${target} PRIVATE ${library})
  endif()
  target_link_libraries(${target} PRIVATE corvane_testing ${ARG_DEPENDS})
  target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})
  corvane_compile_fast(${target} TESTS GUI ${ARG_GUI})
  set(extra)
  if(ARG_RESOURCE_LOCK)
    list(APPEND extra RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_RUN_SERIAL)
    list(APPEND extra RUN_SERIAL)
  endif()
  corvane_register_tests(${target} LABELS ${library} ${ARG_LABELS} ${extra})
endfunction()

# corvane_register_tests(<test executable> [LABELS <labels>...] [RESOURCE_LOCK <names>...]
#                        [RUN_SERIAL])
# Registers each test case of a GoogleTest executable with CTest, listed when CTest runs.
function(corvane_register_tests target)
  cmake_parse_arguments(ARG "RUN_SERIAL" "" "LABELS;RESOURCE_LOCK" ${ARGN})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${target}_TESTS
    PROPERTIES TIMEOUT ${CORVANE_TEST_TIMEOUT})
  # List-valued properties do not survive the discovery script's argument passing, so a second
  # script, run by CTest after the discovered list is known, sets them on every case.
  set(properties "LABELS [==[${ARG_LABELS}]==]")
  if(ARG_RESOURCE_LOCK)
    string(APPEND properties " RESOURCE_LOCK [==[${ARG_RESOURCE_LOCK}]==]")
  endif()
  if(ARG_RUN_SERIAL)
    string(APPEND properties " RUN_SERIAL TRUE")
  endif()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
  file(WRITE "${script}"
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES ${properties})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# corvane_lock_tests_matching(<test executable> <regex> <lock names>...)
# Gives the cases of a GoogleTest executable whose names match <regex> these resource locks, once
# CTest knows the discovered list. It sets the property (CTest's scripts cannot append to it): use
# it on executables registered without RESOURCE_LOCK.
function(corvane_lock_tests_matching target regex)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_matching_locks.cmake")
  file(WRITE "${script}" "foreach(test_name IN LISTS ${target}_TESTS)
  if(test_name MATCHES [==[${regex}]==])
    set_tests_properties(\"\${test_name}\" PROPERTIES RESOURCE_LOCK \"${ARGN}\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# corvane_add_test_support(<name> [GUI] [SOURCES <files>...] DEPENDS <targets>...)
# A tests-only static library in a folder of testing/: its sources (every .cpp of the folder
# unless given), linking the test main's library and what it simulates or serves.
function(corvane_add_test_support name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC corvane_testing ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  corvane_compile_fast(${name} TESTS GUI ${ARG_GUI})
endfunction()

# corvane_add_benchmarks(<library> [DEPENDS <targets>...])
# With CORVANE_BUILD_BENCHMARKS, builds <library>_bench from benchmarks/*.cpp (Google Benchmark).
# scripts/bench.sh builds and runs every such program; CTest never runs them.
function(corvane_add_benchmarks library)
  if(NOT CORVANE_BUILD_BENCHMARKS OR NOT TARGET ${library})
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB bench_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/*.cpp")
  if(NOT bench_sources)
    return()
  endif()
  set(target ${library}_bench)
  # One main for every benchmark program: it makes this thread the message thread.
  add_executable(${target} ${bench_sources} "${PROJECT_SOURCE_DIR}/testing/benchmarks/BenchmarkMain.cpp")
  target_link_libraries(${target} PRIVATE ${library} benchmark::benchmark ${ARG_DEPENDS})
  target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY CORVANE_BENCHMARKS ${target})
endfunction()

# JUCE's binary-data module for `target`, rebuilt whenever one of its files changes. JUCE's own
# rule depends only on the list of files, which every configure writes again, so an edited file
# kept its old embedded copy until the next configure.
function(corvane_add_binary_data target)
  cmake_parse_arguments(ARG "" "NAMESPACE;HEADER_NAME" "SOURCES" ${ARGN})
  juce_add_binary_data(${target} NAMESPACE ${ARG_NAMESPACE} HEADER_NAME ${ARG_HEADER_NAME} SOURCES ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
  add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
    DEPENDS ${ARG_SOURCES}
    APPEND)
endfunction()
