/*
 * Tests PresetManager against a hand-built device tree inside a temporary home. A save writes a
 * "<name>.xvp" file under a per-device presets folder, and the device tree's Presets list tracks
 * those files. A load copies the stored values back into live params, matching them by index, then
 * name, then position. The fixture builds the tree, binds float params in a fixed order plus an
 * int mute param, and has helpers to read, set and hand-write presets. The tests also cover
 * interrupted and out-of-space saves, cleanup of stale ".saving" files, name sanitising and
 * refusal, unreadable files, and device-name folders.
 */
#include "TestInterfaces.h"

#include "Device/USB/Common/PresetManager.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryHome.h"
#include "testing/statefile/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

namespace IDs = shared::IDs;

namespace
{
/** A manager whose save stops after the temporary file was written, as a crash would. */
struct InterruptedPresetManager : PresetManager
{
    using PresetManager::PresetManager;
    // Returning false here makes savePreset report failure; the tests expect the earlier Rock.xvp
    // to stay byte-identical and no temporary file to remain beside it.
    bool moveIntoPlace (const juce::File&, const juce::File&) override { return false; }
};

/** A device tree with bound params: inputs by index, the routers by name (the headphone router
    with two "Src"), two unnamed, unindexed "Pair" nodes, and an on/off "Mute". */
class PresetManagerTest : public corvane::test::TemporaryHomeTest
{
protected:
    // The order of the add calls fixes the order of params, which is the order values() returns
    // and every expected array follows: Gain[1], Gain[3], DSP Src, Output Src, Headphone Src
    // twice, then Vol twice.
    PresetManagerTest()
    {
        // The name "VEXA" becomes the per-device folder that presetFolder() expects.
        device.setProperty (IDs::name, "VEXA", nullptr).setProperty (IDs::key, 3, nullptr);
        device.appendChild (state, nullptr);

        juce::ValueTree inputs (IDs::Inputs);
        state.appendChild (inputs, nullptr);

        // Indices 1 and 3 rather than 0 and 1, so a stored channel with index 3 must reach the
        // second live channel, not the first by position.
        for (int index : {1, 3})
        {
            juce::ValueTree channel (IDs::Channel);
            channel.setProperty (IDs::index, index, nullptr);
            inputs.appendChild (channel, nullptr);
            add (channel, "Gain", interface.createRange (-100.0, 100.0));
        }

        juce::ValueTree routers (IDs::Routers);
        state.appendChild (routers, nullptr);

        for (const auto* name : {"DSP Router", "Output Router", "Headphone Router"})
        {
            juce::ValueTree router (IDs::Router);
            router.setProperty (IDs::name, juce::String (name), nullptr);
            routers.appendChild (router, nullptr);
            add (router, "Src", interface.createRange (-100.0, 100.0));

            // A second "Src" under one router makes two same-named params that can only be told
            // apart by position.
            if (juce::String (name) == "Headphone Router")
                add (router, "Src", interface.createRange (-100.0, 100.0));
        }

        // These Pair nodes carry neither index nor name, so only their order can pair them with
        // stored nodes.
        for (int i = 0; i < 2; ++i)
        {
            juce::ValueTree pair (IDs::Pair);
            state.appendChild (pair, nullptr);
            add (pair, "Vol", interface.createRange (-100.0, 100.0));
        }

        // The mute param is kept out of params, so setAll and values() never touch it; it is bound
        // to value model 0 of the interface.
        mute = std::make_unique<shared::ParameterModel<int>> (state, interface.getValueModelService().getValueModel (0),
                                                              IDs::mute);
        // Records every value written to the model, so a test can check that a load produced
        // exactly one write.
        mute->onChange = [this] (int v) { muteWrites.add (v); };
    }

    void add (juce::ValueTree parent, const juce::String& name, std::shared_ptr<shared::ValueModel> model)
    {
        params.push_back (std::make_unique<shared::ParameterModel<float>> (parent, std::move (model), name));
    }

    /** The live params in depth-first order, with their values. */
    juce::Array<float> values() const
    {
        juce::Array<float> result;

        for (const auto& p : params)
            result.add ((float) p->parameter[IDs::value]);

        return result;
    }

    void setAll (float value)
    {
        for (auto& p : params)
            p->parameter.setProperty (IDs::value, value, nullptr);
    }

    juce::File presetFolder() const
    {
        // The path the tests expect PresetManager to use under the temporary home; the first test
        // checks that getPresetFolder matches it.
        return home().getChildFile (".config/Application Support/Corvane/CorvaneDeviceManager/VEXA/presets");
    }

    juce::StringArray listed() const
    {
        juce::StringArray names;

        // Reads the Presets child that PresetManager keeps on the device tree; with no such child
        // the loop adds nothing and the result is empty.
        for (const auto& preset : device.getChildWithName (IDs::Presets))
            names.add (preset[IDs::name].toString());

        return names;
    }

    /** Writes a preset file by hand. */
    void writePreset (const juce::String& name, const juce::ValueTree& storedState)
    {
        // Wraps the state in a Device root like a real save would, but without a name property;
        // the stream writes when it goes out of scope.
        juce::ValueTree stored (IDs::Device);
        stored.appendChild (storedState, nullptr);
        presetFolder().createDirectory();
        juce::FileOutputStream out (presetFolder().getChildFile (name + ".xvp"));
        stored.writeToStream (out);
    }

    static juce::ValueTree param (const juce::String& name, const juce::var& value)
    {
        juce::ValueTree node (IDs::param);
        node.setProperty (IDs::name, name, nullptr);

        // A void value leaves the node without a value property, as the "Lost" entry needs.
        if (!value.isVoid())
            node.setProperty (IDs::value, value, nullptr);

        return node;
    }

    static juce::ValueTree node (const juce::Identifier& type, const juce::Identifier& property, const juce::var& value,
                                 std::initializer_list<juce::ValueTree> children)
    {
        juce::ValueTree tree (type);

        // An invalid Identifier, written {} by callers, leaves the node with no index or name, so
        // it is unindexed and unnamed.
        if (property.isValid())
            tree.setProperty (property, value, nullptr);

        for (const auto& child : children)
            tree.appendChild (child, nullptr);

        return tree;
    }

    corvane::test::BareInterface interface;
    juce::ValueTree device{IDs::Device};
    juce::ValueTree state{IDs::State};
    std::vector<std::unique_ptr<shared::ParameterModel<float>>> params;
    std::unique_ptr<shared::ParameterModel<int>> mute;
    juce::Array<int> muteWrites;
    corvane::test::LogCapture log;
};

TEST_F (PresetManagerTest, SavesListsAndLoadsPresetsOfNamesAndValuesOnly)
{
    PresetManager presets (device);
    EXPECT_EQ (presets.getPresetFolder(), presetFolder());
    EXPECT_TRUE (listed().isEmpty());
    EXPECT_FALSE (presetFolder().exists());

    setAll (5.0f);
    ASSERT_TRUE (presets.savePreset ("Rock"));
    setAll (6.0f);
    // Saving the same name again replaces the file, so the list still holds a single "Rock".
    ASSERT_TRUE (presets.savePreset ("Rock"));
    EXPECT_EQ (listed(), juce::StringArray ({"Rock"}));

    // Only names and values of params are stored.
    juce::FileInputStream in (presetFolder().getChildFile ("Rock.xvp"));
    const auto stored = juce::ValueTree::readFromStream (in);
    EXPECT_EQ (stored[IDs::name].toString(), "VEXA");
    const auto storedMute = stored.getChildWithName (IDs::State).getChildWithProperty (IDs::name, IDs::mute);
    ASSERT_TRUE (storedMute.isValid());
    // Exactly two properties, name then value, show that nothing else about the mute param was
    // stored.
    EXPECT_EQ (storedMute.getNumProperties(), 2);
    EXPECT_EQ (storedMute.getPropertyName (0), IDs::name);
    EXPECT_EQ (storedMute.getPropertyName (1), IDs::value);

    setAll (-1.0f);
    // Mute is set to 1 and its write log cleared, so the load must bring it back to 0 through the
    // model.
    mute->parameter.setProperty (IDs::value, 1, nullptr);
    muteWrites.clear();
    ASSERT_TRUE (presets.loadPreset ("Rock"));
    for (const auto v : values())
        EXPECT_FLOAT_EQ (v, 6.0f);
    EXPECT_EQ ((int) mute->parameter[IDs::value], 0);
    EXPECT_EQ (muteWrites, juce::Array<int> ({0})); // the model wrote the device
    EXPECT_FALSE (presets.loadPreset ("Missing"));
}

TEST_F (PresetManagerTest, ASaveInterruptedAfterTheTemporaryFileLeavesTheOldPreset)
{
    PresetManager presets (device);
    setAll (5.0f);
    ASSERT_TRUE (presets.savePreset ("Rock"));
    juce::MemoryBlock before, after;
    presetFolder().getChildFile ("Rock.xvp").loadFileAsData (before);

    setAll (7.0f);
    // A second manager on the same device tree, whose save writes the temporary file but never
    // moves it into place.
    InterruptedPresetManager interrupted (device);
    EXPECT_FALSE (interrupted.savePreset ("Rock"));

    presetFolder().getChildFile ("Rock.xvp").loadFileAsData (after);
    EXPECT_EQ (after, before);
    // findFiles without ignoreHiddenFiles also counts hidden files, so a leftover temporary file
    // would raise this count.
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (listed(), juce::StringArray ({"Rock"}));

    ASSERT_TRUE (presets.loadPreset ("Rock"));
    EXPECT_FLOAT_EQ (values()[0], 5.0f);
}

TEST_F (PresetManagerTest, UnfinishedSavesOfEarlierRunsAreRemovedWhenTheFolderIsFirstRead)
{
    ASSERT_TRUE (presetFolder().createDirectory());
    // Stale files are dated an hour back; "Pop.saving" keeps the current time and stands for a
    // save still in progress.
    const auto earlier = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    for (const auto* name : {"Rock.saving", "Jazz(2).saving"})
    {
        ASSERT_TRUE (presetFolder().getChildFile (name).replaceWithText ("cut"));
        ASSERT_TRUE (presetFolder().getChildFile (name).setLastModificationTime (earlier));
    }

    // A save of this run may be under way.
    ASSERT_TRUE (presetFolder().getChildFile ("Pop.saving").replaceWithText ("in progress"));

    // The cleanup is expected on construction, when the folder is first read, and to log how many
    // files it removed.
    PresetManager presets (device);
    EXPECT_FALSE (presetFolder().getChildFile ("Rock.saving").exists());
    EXPECT_FALSE (presetFolder().getChildFile ("Jazz(2).saving").exists());
    EXPECT_TRUE (presetFolder().getChildFile ("Pop.saving").exists());
    EXPECT_TRUE (log.hasLine ("Removed 2 unfinished preset files from " + presetFolder().getFullPathName()));
    EXPECT_TRUE (listed().isEmpty());
}

TEST_F (PresetManagerTest, ASaveThatRunsOutOfSpaceLeavesTheOldPreset)
{
    PresetManager presets (device);
    setAll (5.0f);
    ASSERT_TRUE (presets.savePreset ("Rock"));
    juce::MemoryBlock before, after;
    presetFolder().getChildFile ("Rock.xvp").loadFileAsData (before);

    // A state that no longer fits on the disk: the write fails part-way.
    setAll (7.0f);
    // A 64 KiB property makes the new file far larger than the old one, so it cannot fit under the
    // limit below.
    state.setProperty ("notes", juce::String::repeatedString ("x", 64 * 1024), nullptr);
    {
        // Caps file size at the old preset's size plus 4096 bytes; the cap ends with this scope,
        // before the file is read back.
        corvane::test::ScopedFileSizeLimit fullDisk ((rlim_t) before.getSize() + 4096);
        ASSERT_TRUE (fullDisk.isActive());
        EXPECT_FALSE (presets.savePreset ("Rock"));
    }

    presetFolder().getChildFile ("Rock.xvp").loadFileAsData (after);
    EXPECT_EQ (after, before);
    // The same count with and without hidden files shows that no hidden temporary file is left.
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 1);
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
    ASSERT_TRUE (presets.loadPreset ("Rock"));
    EXPECT_FLOAT_EQ (values()[0], 5.0f);
}

TEST_F (PresetManagerTest, StoredNodesPairByIndexThenNameThenPosition)
{
    // Stored order differs from the live order, the routers are shuffled, and the stored inputs
    // carry index 3 and an unindexed channel.
    writePreset (
        "Mixed",
        node (IDs::State, {}, {},
              {node (IDs::Inputs, {}, {},
                     {node (IDs::Channel, IDs::index, 3, {param ("Gain", 30.0)}),
                      node (IDs::Channel, {}, {}, {param ("Gain", 99.0)})}),
               node (IDs::Routers, {}, {},
                     {node (IDs::Router, IDs::name, "Headphone Router", {param ("Src", 51.0), param ("Src", 52.0)}),
                      node (IDs::Router, IDs::name, "Output Router", {param ("Src", 40.0)}),
                      node (IDs::Router, IDs::name, "DSP Router", {param ("Src", 30.0)})}),
               node (IDs::Pair, {}, {}, {param ("Vol", 61.0)}),
               node (IDs::Pair, {}, {}, {param ("Vol", 62.0), param ("Unknown", 1.0)}), param ("Mute", 2),
               param ("Lost", juce::var())}));

    // Params the preset does not reach stay at -1, so a missed pairing shows in the expected
    // array.
    setAll (-1.0f);
    PresetManager presets (device);
    ASSERT_TRUE (presets.loadPreset ("Mixed"));

    // Live order: Gain[1], Gain[3], DSP Src, Output Src, Headphone Src, Src, Pair Vol, Pair Vol.
    EXPECT_EQ (values(), juce::Array<float> ({-1.0f, 30.0f, 30.0f, 40.0f, 51.0f, 52.0f, 61.0f, 62.0f}));

    // A stored on/off value is constrained as it reaches the model.
    EXPECT_EQ ((int) mute->parameter[IDs::value], 1);
}

TEST_F (PresetManagerTest, NamesStayInsideTheFolderAndBadFilesChangeNothing)
{
    PresetManager presets (device);

    // Slashes are dropped from the name, so "../x" is saved as "..x.xvp" inside the folder, and
    // loading with the same raw name finds it.
    ASSERT_TRUE (presets.savePreset ("../x"));
    EXPECT_TRUE (presetFolder().getChildFile ("..x.xvp").existsAsFile());
    EXPECT_EQ (listed(), juce::StringArray ({"..x"}));
    EXPECT_TRUE (presets.loadPreset ("../x"));

    // The last literal is two backslashes. Each name must fail both to save and to load.
    for (const auto* refused : {"", "..", ".", "/", "\\\\"})
    {
        EXPECT_FALSE (presets.savePreset (refused)) << refused;
        EXPECT_FALSE (presets.loadPreset (refused)) << refused;
    }

    EXPECT_TRUE (log.hasLine ("Preset name refused: \"..\""));
    // Only "..x.xvp" exists, and the device folder holds only "presets", so no refused or
    // sanitised name wrote outside the folder.
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (presetFolder().getParentDirectory().getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories),
               1);

    // Not a tree, an empty file, and a folder named like a preset: nothing changes.
    setAll (4.0f);
    presetFolder().getChildFile ("Text.xvp").replaceWithText ("not a tree");
    presetFolder().getChildFile ("Empty.xvp").create();
    presetFolder().getChildFile ("Folder.xvp").createDirectory();
    // Text that is not a tree, an empty file, and a directory named like a preset must each fail
    // to load without touching the params.
    for (const auto* name : {"Text", "Empty", "Folder"})
        EXPECT_FALSE (presets.loadPreset (name)) << name;
    EXPECT_FLOAT_EQ (values()[0], 4.0f);
}

TEST_F (PresetManagerTest, DeviceNamesBecomeOneFolderAndWithoutStateNothingIsCreated)
{
    juce::ValueTree unnamed (IDs::Device);
    PresetManager withoutName (unnamed);
    // A device without a name gets the folder "UNKOWN-DEVICE", and the constructor still adds a
    // Presets child to its tree.
    EXPECT_EQ (withoutName.getPresetFolder().getParentDirectory().getFileName(), "UNKOWN-DEVICE");
    EXPECT_EQ (withoutName.getPresetFolder().getFileName(), "presets");
    EXPECT_TRUE (unnamed.getChildWithName (IDs::Presets).isValid());

    // No State: nothing written, nothing listed.
    EXPECT_FALSE (withoutName.savePreset ("New"));
    EXPECT_FALSE (withoutName.getPresetFolder().exists());

    juce::ValueTree slashed (IDs::Device);
    slashed.setProperty (IDs::name, "../A/B", nullptr);
    PresetManager nested (slashed);
    // Slashes are dropped, so "../A/B" becomes one folder, "..AB", directly under
    // CorvaneDeviceManager.
    EXPECT_EQ (nested.getPresetFolder().getParentDirectory().getFileName(), "..AB");
    EXPECT_EQ (nested.getPresetFolder().getParentDirectory().getParentDirectory().getFileName(),
               "CorvaneDeviceManager");
}
} // namespace
