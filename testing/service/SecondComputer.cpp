/*
 * Prepares a second computer by running the layout script under bash and waiting for a status
 * file, then makes a zeroconf daemon tied to that computer's pid. Each failure is kept as a reason
 * and the rest of the setup is skipped, leaving holder and daemon unset. start runs a program
 * there by wrapping its command line through onComputer with holder.
 */
#include "SecondComputer.h"

#include "ProgramSandbox.h"
#include "testing/TemporaryFolder.h"

#include <csignal>

namespace corvane::test
{
SecondComputer::SecondComputer (const juce::String& cable)
    : folder (createTemporaryFolder ("second-computer"))
{
    // Without the own-zeroconf namespaces no layout is tried, and that reason is reused.
    if (const auto reason = OwnZeroconfDaemon::unavailableReason(); reason.isNotEmpty())
    {
        failure = reason;
        return;
    }

    const auto status = folder.getChildFile ("status");
    // The script gets a fixed PATH that includes the sbin folders rather than the test's own.
    layout = std::make_unique<ChildProgram> (
        juce::File ("/bin/bash"), juce::StringArray{CORVANE_SECOND_COMPUTER, folder.getFullPathName(), cable},
        ProgramEnvironment{{"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"}});

    // The wait ends on the status file or the script's exit; the file must exist afterwards, so an
    // exit without it fails.
    if (!layout->hasStarted() ||
        !pumpUntil ([&] { return status.existsAsFile() || layout->hasExited(); }, generousWaitMs) ||
        !status.existsAsFile())
    {
        failure = "the second computer's layout (testing/service/second-computer.sh) did not finish";
        return;
    }

    // Any status other than "ready" is the script's reason and is kept as is.
    if (const auto said = status.loadFileAsString().trim(); said != "ready")
    {
        failure = said;
        return;
    }

    holder = folder.getChildFile ("computer.pid").loadFileAsString().trim().getIntValue();
    daemon = std::make_unique<OwnZeroconfDaemon> (cable, holder);
}

SecondComputer::~SecondComputer()
{
    // The daemon goes first, while the layout that holds its computer still exists.
    daemon.reset();

    // A layout still running is ended and waited for before its folder is deleted.
    if (layout != nullptr && !layout->hasExited())
    {
        layout->sendSignal (SIGTERM);
        layout->waitForExit();
    }

    folder.deleteRecursively();
}

juce::String SecondComputer::unavailableReason() const
{
    return failure;
}

OwnZeroconfDaemon& SecondComputer::getZeroconfDaemon()
{
    jassert (daemon != nullptr);
    return *daemon;
}

std::unique_ptr<ChildProgram> SecondComputer::start (const ProgramSandbox& sandbox, const juce::File& executable,
                                                     const juce::StringArray& arguments) const
{
    juce::StringArray command{executable.getFullPathName()};
    command.addArray (arguments);
    // onComputer puts its wrapper in front, so its first element is the program actually started.
    command = onComputer (holder, command);
    const juce::File program (command[0]);
    command.remove (0);
    return sandbox.start (program, command);
}
} // namespace corvane::test
