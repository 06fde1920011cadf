#include "OwnZeroconfDaemon.h"

#include "testing/TemporaryFolder.h"

#include <algorithm>
#include <csignal>

namespace corvane::test
{
namespace
{
constexpr const char* startedUp = "Server startup complete";

juce::String configuration()
{
    return juce::SystemStats::getEnvironmentVariable ("CORVANE_OWN_ZEROCONF_CONFIG", {});
}

/** Whether a daemon owns the zeroconf daemon's name on the D-Bus system bus. */
bool ownsBusName()
{
    juce::ChildProcess query;
    return query.start (juce::StringArray{"dbus-send", "--system", "--print-reply", "--dest=org.freedesktop.DBus",
                                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                          "string:org.freedesktop.Avahi"}) &&
           query.readAllProcessOutput().contains ("boolean true");
}
} // namespace

OwnZeroconfDaemon::OwnZeroconfDaemon()
    : folder (createTemporaryFolder ("own-zeroconf"))
    , log (folder.getChildFile ("avahi-daemon.log"))
{
}

OwnZeroconfDaemon::~OwnZeroconfDaemon()
{
    stop();
    folder.deleteRecursively();
}

juce::String OwnZeroconfDaemon::unavailableReason()
{
    const auto status = juce::SystemStats::getEnvironmentVariable ("CORVANE_OWN_ZEROCONF", {});

    if (status == "ready" && juce::File (configuration()).existsAsFile())
        return {};

    if (status.isEmpty() || status == "ready")
        return "this test stops and starts a zeroconf daemon of its own: run it through "
               "testing/service/with-own-zeroconf.sh, as CTest does";

    return status;
}

bool OwnZeroconfDaemon::start()
{
    if (process != nullptr && !process->hasExited())
        return true;

    // The log holds the lines of the daemons started before, which have exited.
    const auto expected = countStartUps() + 1;
    launch();
    return process->hasStarted() &&
           pumpUntil ([&] { return countStartUps() >= expected || process->hasExited(); }, generousWaitMs) &&
           countStartUps() >= expected;
}

bool OwnZeroconfDaemon::startStalled()
{
    if (process != nullptr && !process->hasExited())
        return false;

    launch();

    if (!process->hasStarted() || !pumpUntil ([&] { return ownsBusName() || process->hasExited(); }, generousWaitMs) ||
        process->hasExited())
        return false;

    stalled = process->sendSignal (SIGSTOP);
    return stalled;
}

void OwnZeroconfDaemon::resume()
{
    if (stalled && process != nullptr)
        process->sendSignal (SIGCONT);

    stalled = false;
}

bool OwnZeroconfDaemon::stop()
{
    resume();

    if (process == nullptr || process->hasExited())
        return true;

    process->sendSignal (SIGTERM);
    return process->waitForExit();
}

void OwnZeroconfDaemon::launch()
{
    // Its output goes to a file of its own, where its start-up line is waited for.
    const ProgramEnvironment environment{
        {"PATH", juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") + ":/usr/sbin:/sbin"}};
    process = std::make_unique<ChildProgram> (
        juce::File ("/bin/sh"),
        juce::StringArray{"-c", "exec avahi-daemon -f \"$0\" --no-chroot --no-drop-root --no-rlimits >>\"$1\" 2>&1",
                          configuration(), log.getFullPathName()},
        environment);
}

juce::String OwnZeroconfDaemon::describe() const
{
    auto lines = juce::StringArray::fromLines (log.loadFileAsString().trimEnd());
    lines.removeRange (0, lines.size() - 5);
    return "avahi-daemon said: " + lines.joinIntoString (" / ");
}

int OwnZeroconfDaemon::countStartUps() const
{
    const auto lines = juce::StringArray::fromLines (log.loadFileAsString());
    return (int) std::count_if (lines.begin(), lines.end(),
                                [] (const juce::String& line) { return line.contains (startedUp); });
}
} // namespace corvane::test
