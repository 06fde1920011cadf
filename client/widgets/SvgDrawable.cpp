/*
 * Parses SVG text into a drawable, giving null after a log line when the XML does not parse or its
 * root is not an svg element.
 */
#include "SvgDrawable.h"

namespace SvgDrawable
{
std::unique_ptr<juce::Drawable> parse (const juce::String& svgText)
{
    auto xml = juce::parseXML (svgText);

    if (xml == nullptr || !xml->hasTagNameIgnoringNamespace ("svg"))
    {
        juce::Logger::writeToLog ("Icon is not SVG text; no icon drawn");
        return {};
    }

    return juce::Drawable::createFromSVG (*xml);
}
} // namespace SvgDrawable
