// Each device family offers its own commands to a client, and the commands a family lacks do
// nothing there.

#include "HostScenario.h"
#include "model/IDs.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
const juce::String flagshipAt{"1100000"}, daxAt{"2200000"}, compactAt{"205"};

class DeviceCommandsByFamily : public HostScenario
{
protected:
    /** The device's commands as "id name", in published order. */
    juce::StringArray commandsOf (const juce::String& uid) const
    {
        juce::StringArray found;

        for (const auto& each : device (uid).getChildWithName (IDs::CMDs))
            found.add (each[IDs::value].toString() + " " + each[IDs::name].toString());

        return found;
    }
};

TEST_F (DeviceCommandsByFamily, EachFamilyPublishesItsOwnCommands)
{
    const auto flagship = plug ("flagship", "e", "114", flagshipAt);
    const auto dax = plug ("dax", "6", "100", daxAt);
    const auto compact = plug ("compact", "13", "100", compactAt);
    ASSERT_TRUE (connectClient (3));

    const juce::StringArray profileCommands{"2 New Profile", "3 New SoundID Profile", "4 Save Profile",
                                            "6 Delete Profile", "7 Duplicate Profile"};
    juce::StringArray flagshipCommands{"13 LaunchDfu", "10 Reboot Device", "0 Save To File", "1 Load File"};
    flagshipCommands.addArray (profileCommands);
    flagshipCommands.addArray ({"12 Export Profile", "5 Save To A New Profile"});
    juce::StringArray compactCommands{"13 LaunchDfu"};
    compactCommands.addArray (profileCommands);
    compactCommands.add ("5 Save To A New Profile");

    // The SoundID import and the profile import add their commands to every published device,
    // after the device's own, in the order the service attaches them.
    flagshipCommands.addArray ({"8 Import SoundID Profile", "9 Import Vexa Profile"});
    compactCommands.addArray ({"8 Import SoundID Profile", "9 Import Vexa Profile"});

    EXPECT_EQ (commandsOf (flagship).joinIntoString (", "), flagshipCommands.joinIntoString (", "));
    EXPECT_EQ (commandsOf (dax).joinIntoString (", "),
               "0 Save Preset, 1 Load Preset, 8 Import SoundID Profile, 9 Import Vexa Profile");
    EXPECT_EQ (commandsOf (compact).joinIntoString (", "), compactCommands.joinIntoString (", "));
    EXPECT_TRUE (device (compact).getChildWithName (IDs::Presets).isValid());
}

TEST_F (DeviceCommandsByFamily, RebootGoesToTheFlagshipsSystemUnit)
{
    const auto flagship = plug ("flagship", "e", "114", flagshipAt);
    ASSERT_TRUE (connectClient (1));
    command ("journal-clear " + flagshipAt);

    ASSERT_TRUE (sendCommand (flagship, 10, juce::var()));
    EXPECT_TRUE (waitForRequests (flagshipAt, "request=1 get=0 unit=60 cs=255 ch=0 data=01000000"));
    EXPECT_TRUE (sandbox.getLog().waitForLine ("Reboot Device"));
    EXPECT_EQ (journal (flagshipAt, "request=1 get=0 cs=255").size(), 1);
}

TEST_F (DeviceCommandsByFamily, TheCompactDeviceHasNoPresetCommands)
{
    const auto compact = plug ("compact", "13", "100", compactAt);
    ASSERT_TRUE (connectClient (1));
    command ("journal-clear " + compactAt);

    ASSERT_TRUE (sendCommand (compact, 0, "Rock"));
    ASSERT_TRUE (sendCommand (compact, 1, "Rock"));

    // Commands run in order: once the profile save has reached the device, the preset commands
    // before it have been handled, and they did nothing.
    ASSERT_TRUE (sendCommand (compact, 4, juce::Array<juce::var>{0}));
    ASSERT_TRUE (waitForRequests (compactAt, "request=5 value=1"));
    EXPECT_EQ (journal (compactAt, "request=5").size(), 1);
    EXPECT_TRUE (sandbox.getHome().findChildFiles (juce::File::findFiles, true, "*.xvp").isEmpty());
    EXPECT_EQ (device (compact).getChildWithName (IDs::Presets).getNumChildren(), 0);
}

TEST_F (DeviceCommandsByFamily, QuitAtTheServiceKeyEndsTheService)
{
    plug ("flagship", "e", "114", flagshipAt);
    ASSERT_TRUE (connectClient (1));

    ASSERT_TRUE (client->sendCommand (11, -1, juce::var()));
    ASSERT_TRUE (host->getProcess().waitForExit());
    EXPECT_EQ (host->getProcess().getExitCode(), 0);
    EXPECT_EQ (sandbox.getLog().countLines ("Shutdown"), 1);
}
} // namespace
