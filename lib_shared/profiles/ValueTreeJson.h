#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The JSON form of a value tree used by profile files: one object per tree, properties as
    members in property order, then the children grouped by type (one child of a type as an
    object, several as an array of objects at the position of the first). The tree's own type is
    not written; the reader is told it. */
namespace shared::ValueTreeHelpers
{
/** JSON text of `tree`, multi-line with CRLF line ends, text as UTF-8 (not escaped), doubles with
    at most `maximumDecimalPlaces` decimals (values that are not finite as null), members indented
    from `initialIndentLevel`. Profile files use 16 and 4. */
juce::String toJsonString (const juce::ValueTree& tree, int maximumDecimalPlaces, int initialIndentLevel);

/** The tree of type `rootType` read from JSON text in the form above: object members become
    children, arrays of objects several children, everything else properties. The text is parsed
    with parseBoundedJson; an invalid tree (and a log line saying why) when it is refused or is not
    a JSON object. */
juce::ValueTree fromJsonString (const juce::String& text, juce::Identifier rootType);
} // namespace shared::ValueTreeHelpers
