#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace shared
{
/** Keeps a program to one running instance per user and hands a later start's command line to
    the running one.

    The first start holds an flock on "<name>.lock" and listens on the Unix-domain socket
    "<name>.socket" (mode 0600) in the user's runtime folder. A later start finds the lock taken,
    sends its command line over the socket and is told to quit. The running instance reads each
    forwarded command line (at most maxCommandLineBytes; only from a sender of the same user,
    checked with SO_PEERCRED) on a thread of its own and hands it to the handler on the message
    thread. A socket left behind by an instance that died is replaced.

    The runtime folder is CORVANE_RUNTIME_DIR when set, else "$XDG_RUNTIME_DIR/corvane", else
    "/tmp/corvane-<uid>"; it is created with mode 0700 and used only when it is a real folder of
    this user that nobody else may enter. */
class SingleInstance
{
public:
    /** What start found. */
    enum class Outcome
    {
        first,     ///< this is the running instance; forwarded command lines reach the handler
        forwarded, ///< another instance runs and has been sent the command line: quit
        unchecked  ///< the check could not be made (logged): run as if first, nothing is received
    };

    using CommandLineHandler = std::function<void (const juce::String&)>;

    /** The environment setting that replaces the runtime folder. */
    static constexpr const char* runtimeFolderVariable = "CORVANE_RUNTIME_DIR";

    /** The longest command line handed over, in bytes; a longer one is refused. */
    static constexpr size_t maxCommandLineBytes = 64 * 1024;

    /** `name` names the lock and socket files (one pair per program). */
    explicit SingleInstance (const juce::String& name);

    /** Stops listening, removes the socket and releases the lock. */
    ~SingleInstance();

    /** Takes the instance lock or hands `commandLine` to the instance that holds it. The handler
        is kept only when this is the first instance. Call once, on the message thread. */
    Outcome start (const juce::String& commandLine, CommandLineHandler handler);

    /** start() as a program's initialise uses it: true when the command line has been handed to
        the running instance (logged), so this start should quit. */
    bool handOverToRunningInstance (const juce::String& commandLine, CommandLineHandler handler);

    /** The runtime folder, created and checked; an invalid File (logged) when none can be used. */
    static juce::File getRuntimeFolder();

private:
    class Listener;

    bool sendToRunningInstance (const juce::String& commandLine) const;
    bool listen();

    juce::String name;
    juce::File folder;
    int lockDescriptor = -1;
    int socketDescriptor = -1;
    std::unique_ptr<Listener> listener;
    std::shared_ptr<CommandLineHandler> handler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstance)
};
} // namespace shared
