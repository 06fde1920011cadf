/*
 * Builds the single reply line: success or failure plus text. toLine renders it as "ok", "ok
 * <text>" or "error <text>", and flattens line breaks so a reply never spans two lines.
 */
#include "HostReply.h"

namespace corvane::test
{
HostReply::HostReply (bool succeededToUse, juce::String textToUse)
    : succeeded (succeededToUse)
    , text (std::move (textToUse))
{
}

HostReply HostReply::ok (const juce::String& payload)
{
    return {true, payload};
}

HostReply HostReply::json (const juce::var& value)
{
    // Passing true keeps the JSON on one line.
    return {true, juce::JSON::toString (value, true)};
}

HostReply HostReply::error (const juce::String& reason)
{
    // An empty reason becomes "failed", so an error line always carries a reason.
    return {false, reason.isEmpty() ? juce::String ("failed") : reason};
}

juce::String HostReply::toLine() const
{
    // Each CR and LF becomes a space, so "a\r\nb" becomes "a  b".
    const auto body = text.replaceCharacters ("\r\n", "  ");

    if (!succeeded)
        return "error " + body;

    return body.isEmpty() ? juce::String ("ok") : "ok " + body;
}
} // namespace corvane::test
