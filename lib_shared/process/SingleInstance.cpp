#include "process/SingleInstance.h"

#include "process/LocalSocket.h"

#include "core/PollWaker.h"
#include "corvane_text/ExternalText.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared
{
namespace
{
/** How long a start keeps trying to reach a running instance that has taken the lock but may not
    listen yet, and how long one side waits for the other's bytes. */
constexpr int handOverTimeoutMs = 3000;

juce::String errorText()
{
    return juce::String (std::strerror (errno));
}

/** Creates the folder with mode 0700 when missing and accepts it only when it is a real folder
    (not a link) owned by this user with no rights for anyone else. */
bool isPrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    if (mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
    {
        juce::Logger::writeToLog ("Single instance: cannot create " + path + ": " + errorText());
        return false;
    }

    struct stat info
    {
    };

    if (lstat (path.toRawUTF8(), &info) != 0 || !S_ISDIR (info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
    {
        juce::Logger::writeToLog ("Single instance: " + path + " is not a private folder of this user");
        return false;
    }

    return true;
}

/** Waits until the descriptor is ready for `events` or the deadline passes. */
bool waitFor (int descriptor, short events, juce::uint32 deadline)
{
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return false;

        pollfd entry{descriptor, events, 0};
        const auto result = poll (&entry, 1, (int) (deadline - now));

        if (result > 0)
            return true;

        if (result < 0 && errno != EINTR)
            return false;
    }
}

/** An environment value as text; "" when unset, or when it is not UTF-8 (logged), so a folder
    named in another encoding is passed over for the next choice. */
juce::String environmentText (const char* name)
{
    const auto* value = std::getenv (name);

    if (value == nullptr)
        return {};

    return ExternalText::refuseInvalid (value, std::strlen (value), "the environment (" + juce::String (name) + ")")
        .value_or (juce::String());
}
} // namespace

//==============================================================================
/** Accepts the connections of later starts and reads one command line from each. The thread
    sleeps until a connection comes or it is told to end, so an idle program is not woken for it. */
class SingleInstance::Listener : private juce::Thread
{
public:
    Listener (int socketToUse, std::weak_ptr<CommandLineHandler> handlerToUse)
        : juce::Thread ("Single instance")
        , socket (socketToUse)
        , handler (std::move (handlerToUse))
    {
        startThread();
    }

    ~Listener() override
    {
        signalThreadShouldExit();
        waker.wake();
        stopThread (5000);
    }

private:
    /** The wait between checks for the end when no event descriptor could be made. */
    static constexpr int fallbackSliceMs = 100;

    void run() override
    {
        while (!threadShouldExit())
        {
            const auto ready = waker.wait (socket, POLLIN, fallbackSliceMs);

            if (ready < 0 || (ready & (POLLERR | POLLNVAL)) != 0)
            {
                juce::Logger::writeToLog (
                    "Single instance: the listening socket failed; later starts are not received");
                return;
            }

            if ((ready & POLLIN) == 0)
                continue;

            const auto client = accept4 (socket, nullptr, nullptr, SOCK_CLOEXEC);

            if (client < 0)
                continue;

            receive (client);
            close (client);
        }
    }

    void receive (int client)
    {
        ucred credentials{};
        socklen_t length = sizeof (credentials);

        if (getsockopt (client, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != getuid())
        {
            juce::Logger::writeToLog ("Single instance: command line from another user refused");
            return;
        }

        juce::MemoryBlock text;
        char buffer[4096];
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) handOverTimeoutMs;

        for (;;)
        {
            if (!waitFor (client, POLLIN, deadline))
            {
                juce::Logger::writeToLog ("Single instance: command line not received in time");
                return;
            }

            const auto got = read (client, buffer, sizeof (buffer));

            if (got == 0)
                break;

            if (got < 0)
            {
                if (errno == EINTR)
                    continue;

                juce::Logger::writeToLog ("Single instance: cannot read a command line: " + errorText());
                return;
            }

            text.append (buffer, (size_t) got);

            if (text.getSize() > maxCommandLineBytes)
            {
                juce::Logger::writeToLog ("Single instance: command line over " +
                                          juce::String ((int) maxCommandLineBytes) + " bytes refused");
                return;
            }
        }

        juce::MessageManager::callAsync (
            [weakHandler = handler, line = text.toString()]
            {
                if (auto target = weakHandler.lock(); target != nullptr && *target)
                    (*target) (line);
            });
    }

    int socket;
    std::weak_ptr<CommandLineHandler> handler;
    corvane::network::PollWaker waker;
};

//==============================================================================
SingleInstance::SingleInstance (const juce::String& nameToUse)
    : name (nameToUse)
{
}

SingleInstance::~SingleInstance()
{
    listener.reset();
    handler.reset();

    if (socketDescriptor >= 0)
    {
        close (socketDescriptor);
        unlink (folder.getChildFile (name + ".socket").getFullPathName().toRawUTF8());
    }

    if (lockDescriptor >= 0)
        close (lockDescriptor);
}

juce::File SingleInstance::getRuntimeFolder()
{
    juce::File folder;
    const auto chosen = environmentText (runtimeFolderVariable);
    const auto runtime = environmentText ("XDG_RUNTIME_DIR");

    if (chosen.isNotEmpty())
        folder = juce::File (chosen);
    else if (juce::File::isAbsolutePath (runtime))
        folder = juce::File (runtime).getChildFile ("corvane");
    else
        folder = juce::File ("/tmp/corvane-" + juce::String ((int) getuid()));

    return isPrivateFolder (folder) ? folder : juce::File();
}

bool SingleInstance::handOverToRunningInstance (const juce::String& commandLine, CommandLineHandler handlerToUse)
{
    if (start (commandLine, std::move (handlerToUse)) != Outcome::forwarded)
        return false;

    juce::Logger::writeToLog ("Another instance is running: command line handed over");
    return true;
}

SingleInstance::Outcome SingleInstance::start (const juce::String& commandLine, CommandLineHandler handlerToUse)
{
    jassert (lockDescriptor < 0);
    folder = getRuntimeFolder();

    if (folder == juce::File())
        return Outcome::unchecked;

    const auto lockPath = folder.getChildFile (name + ".lock").getFullPathName();
    lockDescriptor = open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (lockDescriptor < 0)
    {
        juce::Logger::writeToLog ("Single instance: cannot open " + lockPath + ": " + errorText());
        return Outcome::unchecked;
    }

    if (flock (lockDescriptor, LOCK_EX | LOCK_NB) != 0)
    {
        close (lockDescriptor);
        lockDescriptor = -1;

        if (errno != EWOULDBLOCK)
        {
            juce::Logger::writeToLog ("Single instance: cannot lock " + lockPath + ": " + errorText());
            return Outcome::unchecked;
        }

        // Another instance runs either way: this start ends.
        if (!sendToRunningInstance (commandLine))
            juce::Logger::writeToLog ("Single instance: the running instance could not be reached");

        return Outcome::forwarded;
    }

    handler = std::make_shared<CommandLineHandler> (std::move (handlerToUse));

    if (!listen())
        return Outcome::unchecked;

    listener = std::make_unique<Listener> (socketDescriptor, handler);
    return Outcome::first;
}

bool SingleInstance::listen()
{
    // Only the holder of the lock gets here, so a socket file that exists was left by an
    // instance that has ended: it is replaced.
    juce::String error;
    socketDescriptor = LocalSocket::listenAt (folder.getChildFile (name + ".socket"), error);

    if (socketDescriptor < 0)
    {
        juce::Logger::writeToLog ("Single instance: " + error);
        return false;
    }

    return true;
}

bool SingleInstance::sendToRunningInstance (const juce::String& commandLine) const
{
    const auto text = commandLine.toStdString();

    if (text.size() > maxCommandLineBytes)
    {
        juce::Logger::writeToLog ("Single instance: command line too long to hand over");
        return false;
    }

    const auto socketFile = folder.getChildFile (name + ".socket");
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) handOverTimeoutMs;

    // The running instance may have taken the lock a moment ago and not listen yet.
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        juce::String error;
        const auto client = LocalSocket::connectTo (socketFile, error);

        if (client >= 0)
        {
            size_t sent = 0;

            while (sent < text.size())
            {
                const auto written = send (client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);

                if (written < 0 && errno == EINTR)
                    continue;

                if (written <= 0)
                    break;

                sent += (size_t) written;
            }

            close (client);
            return sent == text.size();
        }

        juce::Thread::sleep (50);
    }

    return false;
}
} // namespace shared
