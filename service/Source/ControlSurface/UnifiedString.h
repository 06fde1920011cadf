#pragma once

#include "EuCon/EuConTypes.h"

#include <juce_core/juce_core.h>

/** A text in the EuCon client's wide-character form, made from tree values and JUCE texts. */
class UnifiedString
{
public:
    UnifiedString() = default;

    /** The var's text when it holds a string; otherwise empty. */
    UnifiedString (const juce::var& value);

    UnifiedString (const juce::String& text);
    UnifiedString (const wchar_t* text);
    UnifiedString (tEuString text);

    const tEuString& toEuString() const { return text; }
    operator const tEuString&() const { return text; }
    juce::String toString() const;
    bool isEmpty() const { return text.empty(); }

    bool operator== (const UnifiedString& other) const { return text == other.text; }
    bool operator!= (const UnifiedString& other) const { return text != other.text; }

private:
    tEuString text;
};
