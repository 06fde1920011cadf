#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** The one line the host answers a request with: "ok", "ok <payload>" or "error <reason>".
    Payloads that carry structure are one line of JSON. */
class HostReply
{
public:
    static HostReply ok (const juce::String& payload = {});

    /** "ok" followed by `value` as one line of JSON. */
    static HostReply json (const juce::var& value);

    static HostReply error (const juce::String& reason);

    bool isOk() const noexcept { return succeeded; }
    const juce::String& getText() const noexcept { return text; }

    /** The reply line, without its line end; line breaks inside become spaces. */
    juce::String toLine() const;

private:
    HostReply (bool succeeded, juce::String text);

    bool succeeded = true;
    juce::String text;
};

/** Thrown by a command handler (or the argument accessors it calls) to answer "error <reason>". */
class HostCommandError : public std::runtime_error
{
public:
    explicit HostCommandError (const juce::String& reason)
        : std::runtime_error (reason.toStdString())
    {
    }
};
} // namespace corvane::test
