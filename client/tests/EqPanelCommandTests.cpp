// The EQ editor's band commands as its hosting window sees them through its command map, the
// hidden state that switches them off, and the output-selection callback's group rule.

#include "eqeditor/EqPanel.h"
#include "model/IDs.h"
#include "panels/SetupPanel.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;

// Fills a default-constructed info through the target, so an id the target does not handle keeps
// the defaults, including an empty short name and no flags.
juce::ApplicationCommandInfo infoFrom (juce::ApplicationCommandTarget& target, juce::CommandID id)
{
    juce::ApplicationCommandInfo info (id);
    target.getCommandInfo (id, info);
    return info;
}

// A command counts as active when the isDisabled bit is clear, so a target that never sets flags,
// or does not know the id, reports it as active.
bool isActive (juce::ApplicationCommandTarget& target, juce::CommandID id)
{
    return (infoFrom (target, id).flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

// Calls the target's perform with a default InvocationInfo, so the result is whatever that target
// answers for the id.
bool performThrough (juce::ApplicationCommandTarget& target, juce::CommandID id)
{
    return target.perform (juce::ApplicationCommandTarget::InvocationInfo (id));
}

// Building the panel registers it in the window's map under ids 5 and 6. The window then answers
// both info and perform for those ids by forwarding to the panel.
TEST (EqPanelCommands, DeclaredThroughTheWindowsMap)
{
    struct Expected
    {
        juce::CommandID id;
        const char* shortName;
        const char* description;
        int keyCode;
    };

    // Each id is paired with its texts and with the arrow key that, held with the command
    // modifier, is its only default keypress: 5 goes right and 6 goes left.
    const Expected expected[] = {
        {5, "Next EQ band", "Move to next EQ band", juce::KeyPress::rightKey},
        {6, "Previous EQ band", "Move to previous EQ band", juce::KeyPress::leftKey},
    };

    ComponentCommandManager window;
    // The size assertion needs exactly two entries, so any other command the panel registered on
    // construction would make it fail.
    EqPanel panel (false, true, &window, false);

    ASSERT_EQ (window.commandTargets.size(), 2u);
    EXPECT_EQ (window.commandTargets.at (5), &panel);
    EXPECT_EQ (window.commandTargets.at (6), &panel);

    juce::Array<juce::CommandID> commands;
    window.getAllCommands (commands);
    // The Array comparison depends on order, so 5 must be listed before 6.
    EXPECT_EQ (commands, juce::Array<juce::CommandID> (5, 6));

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.id);
        const auto info = infoFrom (window, e.id);
        EXPECT_EQ (info.shortName, e.shortName);
        EXPECT_EQ (info.description, e.description);
        EXPECT_EQ (info.categoryName, "Gui");
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        // The expected keypress is built with text character 0, so a default keypress carrying a
        // character would not compare equal.
        EXPECT_EQ (info.defaultKeypresses[0], juce::KeyPress (e.keyCode, juce::ModifierKeys::commandModifier, 0));
        // A newly built panel has had no hidden state set, yet both commands must be active.
        EXPECT_TRUE (isActive (window, e.id));
        EXPECT_TRUE (performThrough (window, e.id));
    }

    // Other ids belong to nobody here: the panel refuses them, the window finds no target.
    EXPECT_FALSE (performThrough (panel, 7));
    EXPECT_FALSE (performThrough (window, 7));
    // When the window finds no target, the info stays unfilled, so the short name is the empty
    // default that infoFrom starts with.
    EXPECT_EQ (infoFrom (window, 7).shortName, juce::String());
}

// Destroying a panel removes the entries that point at it and nothing more, so the id 7 entry
// written by hand for another panel survives.
TEST (EqPanelCommands, DestroyedPanelLeavesOnlyOthersEntries)
{
    ComponentCommandManager window;
    EqPanel other (true, false, &window, true);
    window.commandTargets[7] = &other;

    {
        EqPanel panel (false, true, &window, false);
        EXPECT_EQ (window.commandTargets.at (5), &panel); // the newest panel takes the ids over
    }

    // Although other was built first, the ids are erased rather than handed back to it once the
    // newer panel is gone.
    EXPECT_EQ (window.commandTargets.count (5), 0u);
    EXPECT_EQ (window.commandTargets.count (6), 0u);
    EXPECT_EQ (window.commandTargets.at (7), &other);
    // With no entry for 5, the window has no target to forward to, so perform reports false.
    EXPECT_FALSE (performThrough (window, 5));
}

// Hiding switches off both band commands, whether it is set on the panel itself or passed down
// through the setup panel.
TEST (EqPanelCommands, InactiveWhileHidden)
{
    // Directly, and through the setup panel that embeds the EQ editor and passes changes on.
    juce::ApplicationCommandManager application;
    ComponentCommandManager window (&application);
    juce::ValueTree uiState ("UiState");
    SetupPanel setup (uiState, &window);
    // The setup panel builds its own EQ editor, reachable here only through the window's map. The
    // cast gives null if something else holds id 5.
    auto* panel = dynamic_cast<EqPanel*> (window.commandTargets.at (5));
    ASSERT_NE (panel, nullptr);

    const std::function<void (bool)> hiders[] = {[&] (bool h) { panel->setHidden (h); },
                                                 [&] (bool h) { setup.setHidden (h); }};

    for (const auto& hide : hiders)
    {
        // The sequence repeats true and false, so setting the same state twice must not flip it.
        for (const bool hidden : {true, true, false, true, false, false})
        {
            hide (hidden);
            // After every step, the panel's flag and both commands must match the value just
            // passed, for each of the two hiders.
            EXPECT_EQ (panel->isHidden(), hidden);
            EXPECT_EQ (isActive (window, 5), !hidden);
            EXPECT_EQ (isActive (window, 6), !hidden);
        }
    }
}

// setModel reports the selected output once, with a group read from that channel's groupIndex
// property.
TEST (EqPanel, ReportsTheSelectedOutputWithItsGroup)
{
    struct Case
    {
        const char* what;
        juce::var groupIndex;
        int group;
    };

    // A plain value is used as it is; for an array the first element is used (1 from [1, 4]); an
    // empty array yields 2.
    const Case cases[] = {
        {"single value", 3, 3},
        {"array", juce::Array<juce::var> (1, 4), 1},
        {"empty array", juce::Array<juce::var>(), 2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ValueTree state (IDs::State), outputs (IDs::Outputs);
        state.appendChild (outputs, nullptr);

        // Only channel 6 carries the case's groupIndex, and channels 0 and 5 carry 0. A lookup on
        // the wrong channel would therefore report 0.
        for (int index : {0, 5, 6})
            outputs.appendChild (juce::ValueTree (IDs::Channel)
                                     .setProperty (IDs::index, index, nullptr)
                                     .setProperty (IDs::groupIndex, index == 6 ? c.groupIndex : juce::var (0), nullptr),
                                 nullptr);

        ComponentCommandManager window;
        EqPanel panel (true, false, &window, true);
        std::vector<std::pair<int, int>> calls;
        panel.outputSelectionCallback = [&] (int output, int group) { calls.emplace_back (output, group); };

        // The output tree passed in is channel 0, but the selected index is 6. The reported group
        // must come from the channel whose index property is 6.
        panel.setModel (state, outputs.getChild (0), 6, nullptr, nullptr);
        // Exactly one call is expected, so a second report during setModel would fail.
        EXPECT_EQ (calls, (std::vector<std::pair<int, int>>{{6, c.group}}));
    }
}
} // namespace
