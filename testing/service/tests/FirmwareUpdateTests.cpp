// A device whose firmware is too old, or a client's command 13, hands the device over to the
// maker's firmware updater "CorvaneDFU.app" beside the service's bundle and ends the service; with
// no updater installed the service says so and keeps running.

#include "HostScenario.h"
#include "model/IDs.h"
#include "testing/service/ProgramPaths.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
const juce::String oldFlagshipAt{"1100000"}, flagshipAt{"1200000"}, compactAt{"205"};

class FirmwareUpdate : public HostScenario
{
protected:
    juce::File applications() const { return sandbox.getFolder().getChildFile ("Applications"); }
    juce::File updaterArguments() const { return applications().getChildFile ("CorvaneDFU.app/arguments"); }

    /** Copies the host's bundle as CorvaneDeviceManager.app and puts a CorvaneDFU.app beside it
        whose program records its arguments and ends at once. Returns the copied program. */
    juce::File layOutServiceAndUpdater() const
    {
        const auto bundle = applications().getChildFile ("CorvaneDeviceManager.app");
        EXPECT_TRUE (serviceHostProgram().getParentDirectory().copyDirectoryTo (bundle));
        const auto program = bundle.getChildFile ("CorvaneDeviceManager");
        EXPECT_TRUE (bundle.getChildFile (serviceHostProgram().getFileName()).moveFileTo (program));
        EXPECT_TRUE (program.setExecutePermission (true));

        const auto updater = applications().getChildFile ("CorvaneDFU.app/CorvaneDFU");
        EXPECT_TRUE (updater.getParentDirectory().createDirectory());
        EXPECT_TRUE (updater.replaceWithText ("#!/bin/sh\n"
                                              "folder=$(dirname \"$0\")\n"
                                              "printf '%s\\n' \"$0\" \"$@\" > \"$folder/arguments.part\"\n"
                                              "mv \"$folder/arguments.part\" \"$folder/arguments\"\n",
                                              false, false, "\n"));
        EXPECT_TRUE (updater.setExecutePermission (true));
        return program;
    }

    /** The service has asked the updater to start: its recorded arguments are its own path only.
        The updater is a program of its own: it may take as long as a start. */
    bool updaterStarted() const
    {
        if (!waitFor ([&] { return updaterArguments().existsAsFile(); }, startUpWaitMs))
            return false;

        juce::StringArray lines;
        lines.addLines (updaterArguments().loadFileAsString());
        lines.removeEmptyStrings();
        EXPECT_EQ (lines,
                   juce::StringArray (applications().getChildFile ("CorvaneDFU.app/CorvaneDFU").getFullPathName()));
        return true;
    }

    /** Whether a process named CorvaneDFU runs: while one does, a service started refuses to
        run, so the next case (and test) waits for the fake updater to end. */
    static bool updaterRunning()
    {
        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
            if (entry.getChildFile ("comm").loadFileAsString().trim() == "CorvaneDFU")
                return true;

        return false;
    }

    /** The published devices of a host by its control socket. */
    static juce::StringArray publishedUids (HostControl& control)
    {
        juce::StringArray uids;

        if (const auto list = control.send ("devices").json(); list.isArray())
            for (const auto& entry : *list.getArray())
                if ((bool) entry["published"])
                    uids.add (entry["uid"].toString());

        return uids;
    }
};
} // namespace

TEST_F (FirmwareUpdate, AnOldFlagshipIsPublishedBareAndWithoutAnUpdaterTheServiceKeepsRunning)
{
    const auto old = plug ("flagship", "e", "113", oldFlagshipAt);
    const auto current = plug ("flagship", "e", "114", flagshipAt);
    ASSERT_TRUE (connectClient (2));

    // Common properties only: no commands of its own, meters, value models, presets or state;
    // the SoundID and profile imports' commands, which every published device gets, are all it
    // offers.
    EXPECT_EQ (device (old)[IDs::version].toString(), "1.1.3");
    ASSERT_EQ (device (old).getNumChildren(), 1);
    const auto commands = device (old).getChildWithName (IDs::CMDs);
    ASSERT_EQ (commands.getNumChildren(), 2);
    EXPECT_EQ ((int) commands.getChild (0)[IDs::value], 8);
    EXPECT_EQ ((int) commands.getChild (1)[IDs::value], 9);
    EXPECT_GT (device (current).getNumChildren(), 0);

    const auto alert = awaitAlert();
    ASSERT_TRUE (alert.isObject()) << "no alert under the test display";
    EXPECT_EQ (alert["title"].toString(), "Vexa Firmware Update Required");
    EXPECT_EQ (juce::JSON::toString (alert["buttons"], true), "[\"OK\"]");

    // "OK" with no updater beside the service: one log line, and the service goes on.
    command ("alert-press OK");
    EXPECT_TRUE (sandbox.getLog().waitForLineContaining ("Firmware updater not found: "));
    ASSERT_TRUE (sendCommand (current, 13, juce::var()));
    EXPECT_TRUE (sandbox.getLog().waitForLineContaining ("Firmware updater not found: ", 2));
    EXPECT_TRUE (command ("devices").ok);
    EXPECT_FALSE (host->getProcess().hasExited());

    // The old device was never polled.
    EXPECT_TRUE (journal (oldFlagshipAt, "request=1 get=1 unit=60 cs=13").isEmpty());
    EXPECT_FALSE (journal (flagshipAt, "request=1 get=1 unit=60 cs=13").isEmpty());
}

TEST_F (FirmwareUpdate, TheUpdaterBesideTheServiceStartsAndTheServiceQuits)
{
    struct Case
    {
        const char* what;
        juce::String family, productId, release, location;
        bool byCommand;
    };

    const Case cases[] = {
        {"OK on the alert of a flagship at 1.1.3", "flagship", "e", "113", oldFlagshipAt, false},
        {"command 13 to a flagship at 1.1.4", "flagship", "e", "114", flagshipAt, true},
        {"command 13 to a compact device", "compact", "13", "100", compactAt, true},
    };

    const auto program = layOutServiceAndUpdater();
    command ("quit");
    ASSERT_TRUE (host->getProcess().waitForExit());

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        updaterArguments().deleteFile();

        // The laid-out copy runs in the same sandbox, on the same control socket.
        const auto service = sandbox.start (program);
        ASSERT_TRUE (service->hasStarted());
        HostControl control (HostProcess::controlSocketIn (sandbox));
        ASSERT_TRUE (control.connect());
        ASSERT_TRUE (
            control.send ("plug " + each.family + " " + each.productId + " " + each.release + " " + each.location).ok);
        ASSERT_TRUE (waitFor ([&] { return publishedUids (control).size() == 1; }));

        if (each.byCommand)
        {
            ServiceClient sender ("Scenario client", service->getPid());
            ASSERT_TRUE (sender.waitForDevices (1));
            const auto uid = publishedUids (control)[0];
            ASSERT_TRUE (sender.sendCommand (13, (int) sender.getDevice (uid)[IDs::key], juce::var()));
            EXPECT_TRUE (updaterStarted());
            EXPECT_TRUE (service->waitForExit (startUpWaitMs));
        }
        else
        {
            ASSERT_TRUE (waitFor ([&] { return control.send ("alert").json().isObject(); }));
            EXPECT_TRUE (control.send ("alert-press OK").ok);
            EXPECT_TRUE (updaterStarted());
            EXPECT_TRUE (service->waitForExit (startUpWaitMs));
        }

        EXPECT_EQ (service->getExitCode(), 0);
        EXPECT_TRUE (waitFor ([] { return !updaterRunning(); }, startUpWaitMs));
    }
}
