/*
 * Converts JUCE texts and vars to the wide tEuString form and back; a non-string var and a null
 * pointer both give empty text.
 */
#include "UnifiedString.h"

UnifiedString::UnifiedString (const juce::var& value)
{
    if (value.isString())
        text = value.toString().toWideCharPointer();
}

UnifiedString::UnifiedString (const juce::String& juceText)
    : text (juceText.toWideCharPointer())
{
}

UnifiedString::UnifiedString (const wchar_t* wideText)
    : text (wideText != nullptr ? wideText : L"")
{
}

UnifiedString::UnifiedString (tEuString wideText)
    : text (std::move (wideText))
{
}

juce::String UnifiedString::toString() const
{
    return juce::String (text.c_str());
}
