// Presets saved and loaded through the device commands of each family, from a client over the
// network to the preset files under the service's home and back to the device.

#include "HostScenario.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"

#include <csignal>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
/** One family's preset commands and a control they carry to the device. */
struct PresetRoad
{
    juce::String family, productId, location;
    int save, load;
    int channel;
    juce::String control;
    double first, second;
    juce::String firstRequest, secondRequest; // journal filters of the two SET CUR requests
};

const PresetRoad roads[] = {
    {"flagship", "e", "1100000", 0, 1, 1, "Trim", 3.5, -2.0, "request=1 get=0 unit=15 cs=2 ch=1 data=80030000",
     "request=1 get=0 unit=15 cs=2 ch=1 data=00feffff"},
    {"dax", "6", "2200000", 0, 1, 0, "Volume", -10.0, -20.0, "request=1 get=0 unit=59 cs=0 ch=0 data=00f6ffff",
     "request=1 get=0 unit=59 cs=0 ch=0 data=00ecffff"},
};

class PresetCommands : public HostScenario
{
protected:
    juce::ValueTree control (const juce::String& uid, const PresetRoad& road) const
    {
        const auto outputs = device (uid).getChildWithName (IDs::State).getChildWithName (IDs::Outputs);
        return ServiceClient::findParam (childWithIndex (outputs, IDs::Channel, road.channel), road.control);
    }

    juce::File presetFolder (const juce::String& uid) const
    {
        return serviceDataFolder().getChildFile (device (uid)[IDs::name].toString()).getChildFile ("presets");
    }

    bool listsPreset (const juce::String& uid, const juce::String& name) const
    {
        return device (uid).getChildWithName (IDs::Presets).getChildWithProperty (IDs::name, name).isValid();
    }

    /** Sets the control through the client and waits until the device received `filter`. */
    bool edit (const juce::String& uid, const PresetRoad& road, double value, const juce::String& filter)
    {
        auto node = control (uid, road);

        if (!node.isValid())
            return false;

        node.setProperty (IDs::value, value, nullptr);
        return waitForRequests (road.location, filter);
    }

    static juce::ValueTree readTree (const juce::File& file)
    {
        juce::FileInputStream stream (file);
        return stream.openedOk() ? juce::ValueTree::readFromStream (stream) : juce::ValueTree();
    }
};

TEST_F (PresetCommands, ASavedPresetIsListedAndItsLoadDrivesTheDevice)
{
    juce::StringArray uids;

    for (const auto& road : roads)
        uids.add (plug (road.family, road.productId, "114", road.location));

    ASSERT_TRUE (connectClient (2));

    for (int i = 0; i < (int) std::size (roads); ++i)
    {
        const auto& road = roads[i];
        const auto& uid = uids[i];
        SCOPED_TRACE (road.family);

        ASSERT_TRUE (edit (uid, road, road.first, road.firstRequest));
        ASSERT_TRUE (sendCommand (uid, road.save, "Rock"));
        EXPECT_TRUE (waitFor ([&] { return listsPreset (uid, "Rock"); }));

        const auto file = presetFolder (uid).getChildFile ("Rock.xvp");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto stored = readTree (file).getChildWithName (IDs::State);
        EXPECT_TRUE (stored.isValid());

        // The loaded preset writes the stored value to the device and every mirror.
        ASSERT_TRUE (edit (uid, road, road.second, road.secondRequest));
        command ("journal-clear " + road.location);
        ASSERT_TRUE (sendCommand (uid, road.load, juce::Array<juce::var>{"Rock"}));
        EXPECT_TRUE (waitForRequests (road.location, road.firstRequest));
        EXPECT_TRUE (waitForValue ([&] { return control (uid, road); }, road.first));
    }
}

TEST_F (PresetCommands, PresetNamesStayInsideThePresetFolder)
{
    const auto& road = roads[0];
    const auto uid = plug (road.family, road.productId, "114", road.location);
    ASSERT_TRUE (connectClient (1));
    ASSERT_TRUE (edit (uid, road, road.first, road.firstRequest));

    // "../x" is saved inside the folder under its legal name, and loads by the name it was given.
    ASSERT_TRUE (sendCommand (uid, road.save, "../x"));
    ASSERT_TRUE (waitFor ([&] { return listsPreset (uid, "..x"); }));
    EXPECT_TRUE (presetFolder (uid).getChildFile ("..x.xvp").existsAsFile());

    // Names that leave nothing legal are refused.
    for (const auto* name : {"..", "/", "."})
        ASSERT_TRUE (sendCommand (uid, road.save, name));

    ASSERT_TRUE (sandbox.getLog().waitForLineContaining ("Preset name refused", 3));

    for (const auto& file : sandbox.getHome().findChildFiles (juce::File::findFiles, true, "*.xvp"))
        EXPECT_EQ (file.getParentDirectory(), presetFolder (uid)) << file.getFullPathName();

    ASSERT_TRUE (edit (uid, road, road.second, road.secondRequest));
    command ("journal-clear " + road.location);
    ASSERT_TRUE (sendCommand (uid, road.load, "../x"));
    EXPECT_TRUE (waitForRequests (road.location, road.firstRequest));
}

TEST_F (PresetCommands, KillingTheServiceWhileItSavesNeverLeavesAPartialPreset)
{
    const auto& road = roads[0];
    constexpr int rounds = 4, savesPerRound = 200;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));

        if (round > 0)
        {
            ASSERT_TRUE (restartHost());
        }

        const auto uid = plug (road.family, road.productId, "114", road.location);
        ASSERT_TRUE (connectClient (1));
        const auto file = presetFolder (uid).getChildFile ("Loop.xvp");
        const auto before = file.getLastModificationTime();

        // A burst of saves queues on the service's message thread; kill it once one has landed.
        for (int i = 0; i < savesPerRound; ++i)
            ASSERT_TRUE (sendCommand (uid, road.save, "Loop"));

        ASSERT_TRUE (waitFor ([&] { return file.existsAsFile() && file.getLastModificationTime() != before; }, 60000));
        ASSERT_TRUE (host->getProcess().sendSignal (SIGKILL));
        ASSERT_TRUE (host->getProcess().waitForExit());
        client.reset();

        // Whatever the moment, every preset file holds one whole tree.
        for (const auto& preset : sandbox.getHome().findChildFiles (juce::File::findFiles, true, "*.xvp"))
        {
            juce::FileInputStream stream (preset);
            const auto tree = juce::ValueTree::readFromStream (stream);
            EXPECT_TRUE (tree.hasType (IDs::Device)) << preset.getFullPathName();
            EXPECT_TRUE (tree.getChildWithName (IDs::State).isValid()) << preset.getFullPathName();
            EXPECT_TRUE (stream.isExhausted()) << preset.getFullPathName();
        }
    }
}
} // namespace
