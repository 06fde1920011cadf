#pragma once

#include "ChildProgram.h"

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** The test's end of the test host's control socket (a Unix-domain socket): one request line
    out, one reply line back: "ok", "ok <payload>" or "error <reason>". Payloads with structure
    are one line of JSON. Blocking, with a deadline per request; message thread or any one thread
    at a time. */
class HostControl
{
public:
    /** One reply. A failure of the socket itself reads as not ok, with the reason in `error`. */
    struct Reply
    {
        bool ok = false;
        juce::String payload; ///< what follows "ok " (empty for a bare "ok")
        juce::String error;   ///< what follows "error ", or why no reply came

        /** The payload parsed as JSON (void when it is not JSON). */
        juce::var json() const;

        /** The entry of the payload's JSON list whose "name" is `name` (void when none is). */
        juce::var entryNamed (const juce::String& name) const;

        /** The reply line as it came (or the failure), for test messages. */
        juce::String describe() const;
    };

    explicit HostControl (const juce::File& socketFile);
    ~HostControl();

    /** Connects, trying again until the host listens or the time is up. */
    bool connect (int timeoutMs = generousWaitMs);

    bool isConnected() const noexcept { return descriptor >= 0; }

    /** Sends one request line (connecting first when needed) and waits for its reply line. */
    Reply send (const juce::String& line, int timeoutMs = generousWaitMs);

    /** Closes the connection. */
    void close();

private:
    bool readLine (juce::String& line, int timeoutMs);

    juce::File socketFile;
    int descriptor = -1;
    juce::MemoryBlock pending;

    JUCE_DECLARE_NON_COPYABLE (HostControl)
};
} // namespace corvane::test
