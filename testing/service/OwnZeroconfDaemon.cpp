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

    // Its output goes to a file of its own, where its start-up line is waited for.
    const ProgramEnvironment environment{
        {"PATH", juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") + ":/usr/sbin:/sbin"}};
    process = std::make_unique<ChildProgram> (
        juce::File ("/bin/sh"),
        juce::StringArray{"-c", "exec avahi-daemon -f \"$0\" --no-chroot --no-drop-root --no-rlimits >>\"$1\" 2>&1",
                          configuration(), log.getFullPathName()},
        environment);

    const auto expected = ++startUps;
    return process->hasStarted() &&
           pumpUntil ([&] { return countStartUps() >= expected || process->hasExited(); }, generousWaitMs) &&
           countStartUps() >= expected;
}

bool OwnZeroconfDaemon::stop()
{
    if (process == nullptr || process->hasExited())
        return true;

    process->sendSignal (SIGTERM);
    return process->waitForExit();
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
