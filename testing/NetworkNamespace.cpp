/*
 * Makes an unnamed network namespace on a helper thread with unshare and keeps it alive through an
 * open descriptor to that thread's namespace file. Entered moves the calling thread into it with
 * setns and returns it to its saved namespace on destruction. execute and addAddress do their work
 * through run, so commands and /proc writes act inside the namespace. Command failures leave their
 * text in failure, construction failures in error. linkTo makes a veth pair whose far end is moved
 * into the other namespace by its /proc path, then addresses both ends and brings them up.
 */
#include "NetworkNamespace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace corvane::test
{
namespace
{
juce::String systemReason()
{
    return juce::String (std::strerror (errno));
}
} // namespace

NetworkNamespace::NetworkNamespace()
{
    // Without root, no thread is started and error says why.
    if (::geteuid() != 0)
    {
        error = "a network namespace of its own needs root";
        return;
    }

    // A thread of its own takes the new namespace, so the caller's thread stays where it was;
    // the descriptor keeps the namespace when that thread has gone.
    std::thread maker (
        [this]
        {
            // unshare moves only this helper thread into the new namespace.
            if (::unshare (CLONE_NEWNET) != 0)
            {
                error = "the system allows no network namespace here (" + systemReason() + ")";
                return;
            }

            descriptor = ::open ("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);

            if (descriptor < 0)
                error = "the new network namespace cannot be opened (" + systemReason() + ")";
        });
    // Joined before the constructor returns, so descriptor and error are settled when any other
    // method runs.
    maker.join();
}

NetworkNamespace::~NetworkNamespace()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

NetworkNamespace::Entered::Entered (NetworkNamespace& space)
{
    // With no namespace, original stays -1, so the destructor does nothing either.
    if (space.descriptor < 0)
        return;

    // The thread's current namespace is opened first, so the destructor can setns back to it.
    original = ::open ("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const auto entered = original >= 0 && ::setns (space.descriptor, CLONE_NEWNET) == 0;
    jassert (entered);
    juce::ignoreUnused (entered);
}

NetworkNamespace::Entered::~Entered()
{
    if (original < 0)
        return;

    const auto back = ::setns (original, CLONE_NEWNET) == 0;
    jassert (back);
    juce::ignoreUnused (back);
    ::close (original);
}

bool NetworkNamespace::execute (const juce::StringArray& command)
{
    if (descriptor < 0)
    {
        // The construction error is copied so that getFailure() explains the refusal.
        failure = error;
        return false;
    }

    // The child process starts in the namespace of the thread that starts it.
    return run (
        [this, &command]
        {
            juce::ChildProcess process;

            if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            {
                failure = command.joinIntoString (" ") + ": cannot be started";
                return false;
            }

            // All output is read before the wait. A nonzero exit, or no finish within 30 s, fails
            // with that output trimmed.
            const auto output = process.readAllProcessOutput();

            if (process.waitForProcessToFinish (30000) && process.getExitCode() == 0)
                return true;

            failure = command.joinIntoString (" ") + ": " + output.trim();
            return false;
        });
}

juce::String NetworkNamespace::getPath() const
{
    // The namespace has no name, so ip reaches it through this process's open descriptor, as in
    // "/proc/<pid>/fd/<descriptor>".
    return "/proc/" + juce::String ((int) ::getpid()) + "/fd/" + juce::String (descriptor);
}

bool NetworkNamespace::addAddress (const juce::String& name, const juce::String& address)
{
    // Loopback-range addresses are refused on any interface but loopback unless this is set.
    const auto allowed = run (
        [this, &name]
        {
            // route_localnet is set per interface, under the interface's own name.
            const auto path = "/proc/sys/net/ipv4/conf/" + name + "/route_localnet";
            const auto file = ::open (path.toRawUTF8(), O_WRONLY | O_CLOEXEC);
            const auto written = file >= 0 && ::write (file, "1", 1) == 1;

            if (!written)
                failure = path + ": " + systemReason();

            if (file >= 0)
                ::close (file);

            return written;
        });

    return allowed && execute ({"ip", "address", "add", address + "/30", "dev", name}) && setInterfaceUp (name, true);
}

bool NetworkNamespace::linkTo (NetworkNamespace& other, const juce::String& localName, const juce::String& localAddress,
                               const juce::String& remoteName, const juce::String& remoteAddress)
{
    if (other.descriptor < 0)
    {
        failure = other.error;
        return false;
    }

    if (!execute (
            {"ip", "link", "add", localName, "type", "veth", "peer", "name", remoteName, "netns", other.getPath()}))
        return false;

    // The other namespace's failure text is copied here, so this object's getFailure() explains
    // the error.
    if (!other.addAddress (remoteName, remoteAddress))
    {
        failure = other.failure;
        return false;
    }

    // The local end is addressed and brought up only after the far end has been.
    return addAddress (localName, localAddress);
}

bool NetworkNamespace::setInterfaceUp (const juce::String& name, bool up)
{
    return execute ({"ip", "link", "set", name, up ? "up" : "down"});
}
} // namespace corvane::test
