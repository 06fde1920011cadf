#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Builds drawables from SVG text. */
namespace SvgDrawable
{
/** The drawing of the SVG text; null (and a log line) when the text is empty or no SVG. */
std::unique_ptr<juce::Drawable> parse (const juce::String& svgText);
} // namespace SvgDrawable
