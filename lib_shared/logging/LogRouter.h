#pragma once

#include <juce_core/juce_core.h>

namespace shared
{
/** The one juce::Logger of the process: installed once, before any thread logs, and never
    replaced, it hands each line to the destination added last that is still there (the
    programs' log file, a test's capture), under a lock.

    JUCE reads its current logger without a lock, so replacing that logger while another thread
    logs is a data race, and deleting the one replaced can leave that thread inside a deleted
    object. Adding and removing destinations here never touches JUCE's logger; once remove
    returns, no thread is inside the destination removed or enters it. A line while no
    destination is added goes where JUCE sends it without a logger (standard error). Any thread. */
class LogRouter final : private juce::Logger
{
public:
    /** Receives the lines while it is the destination added last. */
    class Destination
    {
    public:
        virtual ~Destination() = default;

        /** One line; called under the router's lock, from the thread that logs it. */
        virtual void logMessage (const juce::String& message) = 0;
    };

    /** Makes the router JUCE's current logger for the rest of the process, once; later calls do
        nothing. Call it before the first thread that logs starts (add calls it too). */
    static void install();

    /** Sends every line to `destination` until it is removed or a destination added later takes
        over. */
    static void add (Destination& destination);

    /** Stops sending lines to `destination`, wherever it was added; the one added before it takes
        over again. */
    static void remove (Destination& destination);

private:
    LogRouter() = default;

    static LogRouter& get();
    void logMessage (const juce::String& message) override;

    juce::CriticalSection lock;
    juce::Array<Destination*> destinations;

    JUCE_DECLARE_NON_COPYABLE (LogRouter)
};
} // namespace shared
