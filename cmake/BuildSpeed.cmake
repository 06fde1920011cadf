# What makes a cold build of everything cheap enough for a two-core machine: precompiled JUCE and
# GoogleTest headers shared by every target with the same flags, a faster linker, and line-table
# debug information in the default build. Each can be switched off on the cmake command line.

option(CORVANE_PRECOMPILED_HEADERS "Precompile JUCE's (and the tests' GoogleTest) headers once" ON)
option(CORVANE_FAST_LINKER "Link with lld when the compiler can use it" ON)
option(CORVANE_LINE_TABLES_ONLY
  "RelWithDebInfo with -g1: function names and line tables (readable stack traces), no local variables" ON)

# lld links the large test programs in a fraction of the time of the default linker (bfd).
if(CORVANE_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" CORVANE_HAS_LLD)
  if(CORVANE_HAS_LLD)
    add_link_options("-fuse-ld=lld")
  else()
    message(STATUS "lld not found (scripts/install-deps.sh installs it): linking with the default linker")
  endif()
endif()

# Full debug information is most of what the compiler writes and the linker copies; a debugger's
# view of local variables is one Debug build away (cmake -DCMAKE_BUILD_TYPE=Debug).
if(CORVANE_LINE_TABLES_ONLY)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# ccache caches a compilation that uses a precompiled header only with this sloppiness: it cannot
# see the macros and time macros inside the header, and the header is newer than the compilations
# that follow it in the same second.
if(CORVANE_PRECOMPILED_HEADERS)
  foreach(lang IN ITEMS C CXX)
    if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
      set(CMAKE_${lang}_COMPILER_LAUNCHER
        env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
endif()

# Sources are compiled in batches (unity builds): a batch reads JUCE's headers and instantiates
# their templates once for all of its files. A source that cannot share a batch (a name of its own
# file scope that another source of the target uses too, or macros that leak into the sources after
# it) is left out with corvane_compile_alone(<target> <sources>...).
option(CORVANE_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

# The JUCE modules of the precompiled headers: the non-graphical ones for every target, the
# graphical ones besides for the targets that draw.
set(CORVANE_PCH_JUCE_HEADERS
  <juce_core/juce_core.h>
  <juce_events/juce_events.h>
  <juce_data_structures/juce_data_structures.h>)
set(CORVANE_PCH_JUCE_GUI_HEADERS
  <juce_graphics/juce_graphics.h>
  <juce_gui_basics/juce_gui_basics.h>)

# corvane_add_precompiled_headers()
# The precompiled headers, each built once by a target of its own and reused by every target
# compiled with the same flags: position-independent library code, and test code (executables and
# the test-support libraries, GoogleTest beside JUCE); each without and with JUCE's graphical
# modules. Called once GoogleTest is found.
function(corvane_add_precompiled_headers)
  if(NOT CORVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(pch_source "${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeader.cpp")
  set(kinds library library_gui)
  if(CORVANE_BUILD_TESTS)
    list(APPEND kinds tests tests_gui)
  endif()
  foreach(kind IN LISTS kinds)
    set(donor corvane_pch_${kind})
    set(headers ${CORVANE_PCH_JUCE_HEADERS})
    if(kind MATCHES "_gui$")
      list(APPEND headers ${CORVANE_PCH_JUCE_GUI_HEADERS})
    endif()
    add_library(${donor} OBJECT "${pch_source}")
    target_link_libraries(${donor} PRIVATE juce_shared)
    target_compile_options(${donor} PRIVATE ${CORVANE_WARNINGS})
    if(kind MATCHES "^library")
      set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
    else()
      target_link_libraries(${donor} PRIVATE GTest::gtest)
      list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${donor} PRIVATE ${headers})
  endforeach()
endfunction()

# corvane_compile_fast(<target> LIBRARY|TESTS|WITHOUT_JUCE [GUI <bool>])
# Compiles <target> in unity batches with the shared precompiled header of its kind: LIBRARY for
# position-independent library code, TESTS for test programs and test-support libraries; GUI for
# targets whose sources mostly draw (GUI ON). WITHOUT_JUCE: batches only, for code built without
# JUCE. A source that defines a JUCE setting of its own before
# including JUCE (JUCE_GUI_BASICS_INCLUDE_XHEADERS, for example) is compiled alone and without the
# header, which would already have been read without that setting; so is a source that includes
# X11's headers, whose macros (None, Bool, Status) would reach the sources after it in a batch.
function(corvane_compile_fast target kind)
  cmake_parse_arguments(ARG "" "GUI" "" ${ARGN})
  if(NOT kind MATCHES "^(LIBRARY|TESTS|WITHOUT_JUCE)$")
    message(FATAL_ERROR "corvane_compile_fast: kind is LIBRARY, TESTS or WITHOUT_JUCE, not ${kind}")
  endif()
  if(CORVANE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CORVANE_UNITY_BATCH_SIZE})
  endif()
  string(TOLOWER "corvane_pch_${kind}" donor)
  if(ARG_GUI)
    string(APPEND donor "_gui")
  endif()
  if(TARGET ${donor} AND NOT kind STREQUAL "WITHOUT_JUCE")
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    if(source MATCHES "\\.(cpp|cc|cxx)$" AND EXISTS "${source}")
      file(STRINGS "${source}" own_settings REGEX "^#[ \t]*define[ \t]+JUCE_" LIMIT_COUNT 1)
      if(own_settings)
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES
          SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
      file(STRINGS "${source}" x11 REGEX "^#[ \t]*include[ \t]*<X11/" LIMIT_COUNT 1)
      if(x11)
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# corvane_compile_alone(<target> <sources>...)
# Leaves these sources (relative to the target's folder) out of the target's unity batches.
function(corvane_compile_alone target)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
