#include "BridgeFixture.h"

#include "VexaProcessorCommand.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
/** The flagship with five profiles in the user's list, published, with its key commands at hand.
    Positions 0 to 4 hold the slots 2, 0, 5, 9 and 11; the active slot is 0 (position 1). The
    other slots are empty (not valid), as the device leaves them. */
class KeyCommands : public BridgeFixture
{
protected:
    static constexpr int slotsByPosition[] = {2, 0, 5, 9, 11};

    KeyCommands()
    {
        const char* names[] = {"Near", "Mid", "Far", "Car", "Extra"};

        for (int position = 0; position < 5; ++position)
        {
            auto slot = profileSlot (slotsByPosition[position]);
            param (slot, IDs::ProfileName).setProperty (IDs::value, names[position], nullptr);
            param (slot, IDs::ProfileIndex).setProperty (IDs::value, position, nullptr);
            param (slot, IDs::ProfileValid).setProperty (IDs::value, 1, nullptr);
        }

        currentProfile().setProperty (IDs::value, 0, nullptr);
    }

    VexaProcessorCommand& keyCommands() const { return processorAt<VexaProcessorCommand> (1); }

    juce::ValueTree profileSlot (int slot) const
    {
        return stateChild (flagship, IDs::Profiles).getChildWithProperty (IDs::index, slot);
    }

    juce::ValueTree currentProfile() const
    {
        return param (stateChild (flagship, IDs::Profiles), IDs::currentProfileKey);
    }

    /** Presses key `member` of bank `id` and waits until `done` holds. */
    bool press (unsigned int id, unsigned int member, const std::function<bool()>& done)
    {
        return fromSurface (keyCommands(), id, member, 0, 1.0f, done);
    }
};

TEST_F (KeyCommands, BanksAndKeysFollowTheTable)
{
    publish();
    auto& processor = keyCommands();
    EXPECT_EQ (processor.getPersistenceID(), L"Key Commands");
    EXPECT_EQ (intAttribute (processor, 17), 3);
    EXPECT_EQ (intAttribute (processor, 48), 1);
    EXPECT_EQ (intAttribute (processor, 56), 1);
    EXPECT_EQ (textAttribute (processor, 5), "Key Commands");

    std::vector<unsigned int> bankIds;

    for (auto* control : processor.getControls())
        bankIds.push_back (control->getId());

    EXPECT_EQ (bankIds, (std::vector<unsigned int>{0, 1, 3, 4, 2}));

    EXPECT_EQ (keyNames (processor, 0), juce::StringArray ({"Profile 1", "Profile 2", "Profile 3", "Profile 4",
                                                            "Load Next Profile", "Load Previous Profile"}));
    EXPECT_EQ (keyTitles (processor, 0), juce::StringArray ({"Near", "Mid", "Far", "Car", "<none>", "<none>"}));
    EXPECT_EQ (litKeys (processor, 0), (std::vector<unsigned int>{1}));
    EXPECT_EQ (keyNames (processor, 1), juce::StringArray ({"Global Bypass", "Mono", "Polarity", "Reference Volume"}));
    EXPECT_EQ (keyNames (processor, 2), juce::StringArray ({"Show Monitor Window", "Show Mixer Window"}));
    EXPECT_EQ (keyNames (processor, 3), juce::StringArray ({"HEIGHTS SOLO", "SIDES SOLO", "FRONT SOLO", "SUBS SOLO",
                                                            "STEREO SOLO", "CLEAR ALL MUTE", "CLEAR ALL SOLO"}));

    // Every speaker gives a MUTE and a SOLO key in output order; a headphone output only MUTE.
    const auto speakers = keyNames (processor, 4);
    ASSERT_EQ (speakers.size(), 16 * 2 + 2);
    EXPECT_EQ (speakers[0], "L MUTE");
    EXPECT_EQ (speakers[1], "L SOLO");
    EXPECT_EQ (speakers[31], "RTR SOLO");
    EXPECT_EQ (speakers[32], "HP1 MUTE");
    EXPECT_EQ (speakers[33], "HP2 MUTE");
}

TEST_F (KeyCommands, ProfileKeysStepThroughTheValidProfilesAndWrap)
{
    publish();

    struct Step
    {
        const char* what;
        unsigned int member;
        int slot, position;
    };

    // Members: 0 to 3 the position keys, 4 "Load Next Profile", 5 "Load Previous Profile".
    const Step steps[] = {
        {"next", 4, 5, 2},
        {"next", 4, 9, 3},
        {"next", 4, 11, 4},
        {"next wraps", 4, 2, 0},
        {"previous wraps", 5, 11, 4},
        {"previous", 5, 9, 3},
        {"key 2", 1, 0, 1},
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        ASSERT_TRUE (press (0, step.member, [&] { return keyCommands().getCurrentPosition() == step.position; }));
        EXPECT_EQ ((int) currentProfile()[IDs::value], step.slot);
        EXPECT_EQ (keyCommands().getCurrentSlot(), step.slot);

        std::vector<unsigned int> lit;

        if (step.position < 4)
            lit.push_back ((unsigned int) step.position);

        EXPECT_EQ (litKeys (keyCommands(), 0), lit);
    }

    // The second key, while the profile at position 1 is not valid, selects the next valid one.
    param (profileSlot (0), IDs::ProfileValid).setProperty (IDs::value, 0, nullptr);
    ASSERT_TRUE (press (0, 1, [&] { return (int) currentProfile()[IDs::value] == 5; }));
    EXPECT_EQ (keyCommands().getCurrentPosition(), 2);
}

TEST_F (KeyCommands, WithoutAValidProfileTheProfileKeysDoNothing)
{
    for (const auto slot : slotsByPosition)
        param (profileSlot (slot), IDs::ProfileValid).setProperty (IDs::value, 0, nullptr);

    publish();
    keyCommands().setActiveProfile (0, true);
    keyCommands().setActiveProfile (3, false);
    EXPECT_EQ ((int) currentProfile()[IDs::value], 0);
    EXPECT_EQ (keyCommands().getCurrentPosition(), 1);
}

TEST_F (KeyCommands, KeyNamesAndTheLitKeyFollowTheProfiles)
{
    publish();

    // Renaming the profile at position 2 renames the third key at once.
    param (profileSlot (5), IDs::ProfileName).setProperty (IDs::value, "Far field", nullptr);
    EXPECT_EQ (keyTitles (keyCommands(), 0)[2], "Far field");

    // Near and Mid swap places: the first key shows Mid, the second Near, and the lit key moves
    // with the active profile (slot 0) to position 0.
    param (profileSlot (0), IDs::ProfileIndex).setProperty (IDs::value, 0, nullptr);
    param (profileSlot (2), IDs::ProfileIndex).setProperty (IDs::value, 1, nullptr);
    EXPECT_EQ (keyTitles (keyCommands(), 0)[0], "Mid");
    EXPECT_EQ (keyTitles (keyCommands(), 0)[1], "Near");
    EXPECT_EQ (litKeys (keyCommands(), 0), (std::vector<unsigned int>{0}));

    // A client selecting another profile moves the lit key too.
    currentProfile().setProperty (IDs::value, 9, nullptr);
    EXPECT_EQ (litKeys (keyCommands(), 0), (std::vector<unsigned int>{3}));
    EXPECT_EQ (keyCommands().getCurrentPosition(), 3);
}

TEST_F (KeyCommands, ActionKeysWriteTheirParams)
{
    publish();
    auto outputs = stateChild (flagship, IDs::Outputs);
    auto master = outputs.getChildWithProperty (IDs::index, 0);
    auto referenceVolume = param (stateChild (flagship, IDs::System), IDs::referenceVolume);
    auto focus = param (stateChild (flagship, IDs::ApplicationSync), IDs::visibleFocusWindow);

    // Members of the visibility bank (2): 0 monitor window, 1 mixer window.
    ASSERT_TRUE (press (2, 1, [&] { return (int) focus[IDs::value] == 1; }));
    ASSERT_TRUE (press (2, 0, [&] { return (int) focus[IDs::value] == 0; }));

    // "Reference Volume" (monitoring bank, member 3) clamps RefVol to the master volume's range
    // (-128 to 0 dB) and writes it into both.
    for (const auto& [reference, expected] : {std::pair<double, double>{-30.0, -30.0}, {12.0, 0.0}, {-200.0, -128.0}})
    {
        SCOPED_TRACE (reference);
        referenceVolume.setProperty (IDs::value, reference, nullptr);
        ASSERT_TRUE (press (
            1, 3, [&, expected = expected] { return (double) param (master, IDs::volume)[IDs::value] == expected; }));
        EXPECT_EQ ((double) referenceVolume[IDs::value], expected);
    }

    // The clear keys (speaker-groups bank, members 5 and 6) leave the master output alone.
    for (auto output : outputs)
        for (const auto* name : {"Mute", "Solo"})
            if (auto p = param (output, name); p.isValid())
                p.setProperty (IDs::value, 1, nullptr);

    ASSERT_TRUE (press (3, 6, [&] { return (int) param (outputs.getChild (16), IDs::solo)[IDs::value] == 0; }));
    ASSERT_TRUE (press (3, 5, [&] { return (int) param (outputs.getChild (18), IDs::mute)[IDs::value] == 0; }));

    for (auto output : outputs)
        for (const auto* name : {"Mute", "Solo"})
            if (auto p = param (output, name); p.isValid())
            {
                EXPECT_EQ ((int) p[IDs::value], output == master ? 1 : 0) << output[IDs::name].toString() << name;
            }

    // A group's SOLO key solos the whole group: SUBS (member 3) is output 4 alone.
    ASSERT_TRUE (press (3, 3, [&] { return (int) param (outputs.getChild (4), IDs::solo)[IDs::value] == 1; }));
}

TEST_F (KeyCommands, MissingTreesLeaveTheirKeysOut)
{
    auto state = flagship.getChildWithName (IDs::State);
    state.removeChild (state.getChildWithName (IDs::ApplicationSync), nullptr);
    state.removeChild (state.getChildWithName (IDs::RoomCorrection), nullptr);
    state.getChildWithName (IDs::Profiles).removeChild (currentProfile(), nullptr);
    state.removeChild (state.getChildWithName (IDs::Mixer), nullptr);
    publish();

    std::vector<unsigned int> bankIds;

    for (auto* control : keyCommands().getControls())
        bankIds.push_back (control->getId());

    EXPECT_EQ (bankIds, (std::vector<unsigned int>{1, 3, 4}));
    EXPECT_EQ (keyNames (keyCommands(), 1), juce::StringArray ({"Reference Volume"}));
}
} // namespace
