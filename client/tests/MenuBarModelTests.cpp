// The menu bar: the fixed command items of each menu, names matched ignoring case, and the
// focused window's items through the callback.

#include "windows/VexaMenuBarModel.h"

#include <gtest/gtest.h>

namespace
{
/** A command target that knows commands 1 to 13 by number. */
struct NumberedCommands : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        for (int id = 1; id <= 13; ++id)
            commands.add (id);
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("Command " + juce::String (id), {}, "Test", 0);
    }

    bool perform (const InvocationInfo&) override { return true; }
};

std::vector<int> commandIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ids.push_back (it.getItem().itemID);

    return ids;
}

TEST (VexaMenuBarModel, MenusHoldTheirCommands)
{
    juce::ApplicationCommandManager commands;
    NumberedCommands target;
    commands.registerAllCommandsForTarget (&target);
    VexaMenuBarModel model (&commands);

    EXPECT_EQ (model.getMenuBarNames(), juce::StringArray ("File", "Window", "Navigation", "Help"));

    struct Case
    {
        const char* name;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"File", {8, 9, 10}}, {"file", {8, 9, 10}},  {"WINDOW", {1, 2}},
        {"Navigation", {}},   {"Help", {11, 12, 3}}, {"Unknown", {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (commandIds (model.getMenuForIndex (0, c.name)), c.ids);
    }

    // The focused window's items follow the fixed ones, in the menu the callback chooses.
    model.extraMenuItemsCallback = [&commands] (const juce::String& name, juce::PopupMenu& menu)
    {
        if (name == "Navigation")
        {
            menu.addCommandItem (&commands, 5);
            menu.addCommandItem (&commands, 6);
        }
    };
    EXPECT_EQ (commandIds (model.getMenuForIndex (2, "Navigation")), (std::vector<int>{5, 6}));
    EXPECT_EQ (commandIds (model.getMenuForIndex (0, "File")), (std::vector<int>{8, 9, 10}));

    // Without a command manager (no running client) the menus are empty and nothing fails.
    VexaMenuBarModel orphan;
    EXPECT_TRUE (commandIds (orphan.getMenuForIndex (3, "Help")).empty());
}
} // namespace
