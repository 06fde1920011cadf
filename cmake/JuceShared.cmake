# JUCE is compiled exactly once, into the static library `juce_shared`, which every program and
# test links. All JUCE configuration flags live here so that every translation unit agrees on them.

add_library(juce_shared STATIC)

target_link_libraries(juce_shared
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_cryptography
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_osc
  PUBLIC
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

target_compile_definitions(juce_shared
  PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  INTERFACE
    $<TARGET_PROPERTY:juce_shared,COMPILE_DEFINITIONS>)

target_include_directories(juce_shared
  INTERFACE
    $<TARGET_PROPERTY:juce_shared,INCLUDE_DIRECTORIES>)

# Debian's JUCE is built without its bundled image codecs: it uses the system's libpng and libjpeg.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(juce_shared PUBLIC PNG::PNG JPEG::JPEG)

set_target_properties(juce_shared PROPERTIES
  POSITION_INDEPENDENT_CODE TRUE)

# JUCE's own headers trip warnings that are not ours to fix.
target_compile_options(juce_shared PRIVATE -w)
