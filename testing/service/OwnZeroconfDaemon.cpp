/*
 * Runs a private avahi-daemon under the test's control, with its configuration copy and log in a
 * temporary folder. The default constructor uses the file named by CORVANE_OWN_ZEROCONF_CONFIG
 * directly, and the cable constructor writes a copy with allow-interfaces rewritten. launch builds
 * the shell command, wrapped by whereItRuns when a computer pid is set. start and startStalled
 * then watch the log or the D-Bus name to learn how far the daemon got. resume, stop and the
 * destructor undo a stall before ending it.
 */
#include "OwnZeroconfDaemon.h"

#include "testing/TemporaryFolder.h"

#include <algorithm>
#include <csignal>

namespace corvane::test
{
namespace
{
// The log is appended across restarts, so lines holding this text are counted rather than merely
// found.
constexpr const char* startedUp = "Server startup complete";

juce::String configuration()
{
    return juce::SystemStats::getEnvironmentVariable ("CORVANE_OWN_ZEROCONF_CONFIG", {});
}
} // namespace

OwnZeroconfDaemon::OwnZeroconfDaemon()
    : folder (createTemporaryFolder ("own-zeroconf"))
    , log (folder.getChildFile ("avahi-daemon.log"))
    , configurationFile (configuration())
{
}

OwnZeroconfDaemon::OwnZeroconfDaemon (const juce::String& cable, pid_t computerToRunOn)
    : folder (createTemporaryFolder ("own-zeroconf"))
    , log (folder.getChildFile ("avahi-daemon.log"))
    , configurationFile (folder.getChildFile ("avahi-daemon.conf"))
    , computer (computerToRunOn)
{
    // The test command's configuration, with the cable allowed beside the loopback interface.
    auto lines = juce::StringArray::fromLines (juce::File (configuration()).loadFileAsString());

    // Only lines that begin with the key are rewritten; a file without such a line gets none
    // added.
    for (auto& line : lines)
        if (line.startsWith ("allow-interfaces="))
            line = "allow-interfaces=lo," + cable;

    configurationFile.replaceWithText (lines.joinIntoString ("\n") + "\n");
}

OwnZeroconfDaemon::~OwnZeroconfDaemon()
{
    stop();
    // The daemon is ended first, since it still appends to a log inside the folder.
    folder.deleteRecursively();
}

juce::String OwnZeroconfDaemon::unavailableReason()
{
    const auto status = juce::SystemStats::getEnvironmentVariable ("CORVANE_OWN_ZEROCONF", {});

    // Needs both the script's "ready" and a configuration file that exists.
    if (status == "ready" && juce::File (configuration()).existsAsFile())
        return {};

    // "ready" with a missing configuration file gets the same message as no script at all.
    if (status.isEmpty() || status == "ready")
        return "this test stops and starts a zeroconf daemon of its own: run it through "
               "testing/service/with-own-zeroconf.sh, as CTest does";

    // Any other value is a reason set by the script and is passed on as is.
    return status;
}

bool OwnZeroconfDaemon::start()
{
    // A daemon already running counts as started; no second one is launched.
    if (process != nullptr && !process->hasExited())
        return true;

    // The log holds the lines of the daemons started before, which have exited.
    const auto expected = countStartUps() + 1;
    // With two start-up lines already in the log, expected is 3.
    launch();
    // The final count is needed because the wait also ends when the daemon exits; one that exits
    // before starting up gives false.
    return process->hasStarted() &&
           pumpUntil ([&] { return countStartUps() >= expected || process->hasExited(); }, generousWaitMs) &&
           countStartUps() >= expected;
}

bool OwnZeroconfDaemon::startStalled()
{
    // Unlike start(), a daemon already running is refused, since it could not be caught before
    // start-up.
    if (process != nullptr && !process->hasExited())
        return false;

    launch();

    // A daemon that owned its name and then exited also fails.
    if (!process->hasStarted() || !pumpUntil ([&] { return ownsBusName() || process->hasExited(); }, generousWaitMs) ||
        process->hasExited())
        return false;

    // stalled records only a delivered SIGSTOP, so resume() sends SIGCONT only to a daemon really
    // stopped.
    stalled = process->sendSignal (SIGSTOP);
    return stalled;
}

void OwnZeroconfDaemon::resume()
{
    if (stalled && process != nullptr)
        process->sendSignal (SIGCONT);

    // Cleared even without a process, so a later resume() sends nothing.
    stalled = false;
}

bool OwnZeroconfDaemon::stop()
{
    // A stopped process leaves SIGTERM pending until continued, so the daemon is resumed first.
    resume();

    if (process == nullptr || process->hasExited())
        return true;

    process->sendSignal (SIGTERM);
    return process->waitForExit();
}

void OwnZeroconfDaemon::launch()
{
    // Its output goes to a file of its own, where its start-up line is waited for. Through
    // nsenter (which does not fork for these namespaces) the process is the daemon all the same.
    const ProgramEnvironment environment{
        {"PATH", juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") + ":/usr/sbin:/sbin"}};
    // The shell receives the configuration path as $0 and the log as $1. exec replaces the shell
    // with the daemon, and >> keeps earlier runs' lines, which countStartUps relies on.
    auto command = whereItRuns ({"/bin/sh", "-c",
                                 "exec avahi-daemon -f \"$0\" --no-chroot --no-drop-root --no-rlimits >>\"$1\" 2>&1",
                                 configurationFile.getFullPathName(), log.getFullPathName()});
    // whereItRuns may put a wrapper in front, so the first element becomes the executable and the
    // rest its arguments.
    const juce::File executable (command[0]);
    command.remove (0);
    process = std::make_unique<ChildProgram> (executable, command, environment);
}

bool OwnZeroconfDaemon::ownsBusName() const
{
    juce::ChildProcess query;
    // False when the query cannot start or its reply lacks "boolean true".
    return query.start (whereItRuns ({"dbus-send", "--system", "--print-reply", "--dest=org.freedesktop.DBus",
                                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                      "string:org.freedesktop.Avahi"})) &&
           query.readAllProcessOutput().contains ("boolean true");
}

juce::StringArray OwnZeroconfDaemon::whereItRuns (const juce::StringArray& command) const
{
    // With no computer pid set, the command runs as given.
    return computer > 0 ? onComputer (computer, command) : command;
}

juce::String OwnZeroconfDaemon::describe() const
{
    // trimEnd keeps trailing blank lines from taking the five places.
    auto lines = juce::StringArray::fromLines (log.loadFileAsString().trimEnd());
    // Keeps the last five lines: of 12, indices 0 to 6 go and 7 to 11 stay; with five or fewer,
    // all stay.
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
