/*
 * Builds each top-level menu from a fixed table of command IDs, looked up through the given
 * command manager or, if none was given, the running client's. A callback then appends the focused
 * window's items. On macOS the model registers itself as the main menu, with the about item in the
 * application menu, and clears that registration when destroyed.
 */
#include "VexaMenuBarModel.h"

#include "app/VexClientApplication.h"

namespace
{
constexpr int aboutCommand = 3;

struct FixedMenu
{
    const char* name;
    std::initializer_list<juce::CommandID> commands;
};

// The table's order is the order of the menu bar; names are matched without regard to case, and
// "Navigation" has no fixed commands.
const FixedMenu fixedMenus[] = {
    {"File", {8, 9, 10}},
    {"Window", {1, 2}},
    {"Navigation", {}},
    {"Help", {11, 12}},
};
} // namespace

VexaMenuBarModel::VexaMenuBarModel (juce::ApplicationCommandManager* commandManager)
    : givenCommandManager (commandManager)
{
#if JUCE_MAC
    juce::PopupMenu extraAppleItems;
    // The command is invoked asynchronously, and only if a command manager is found when the item
    // is chosen.
    extraAppleItems.addItem ("About VEXA",
                             [this]
                             {
                                 if (auto* manager = getCommandManager())
                                     manager->invokeDirectly (aboutCommand, true);
                             });
    juce::MenuBarModel::setMacMainMenu (this, &extraAppleItems, {});
#endif
}

VexaMenuBarModel::~VexaMenuBarModel()
{
#if JUCE_MAC
    // Clears the main menu so that it does not keep a pointer to this destroyed model.
    juce::MenuBarModel::setMacMainMenu (nullptr, nullptr, {});
#endif
}

juce::StringArray VexaMenuBarModel::getMenuBarNames()
{
    juce::StringArray names;

    for (const auto& menu : fixedMenus)
        names.add (menu.name);

    return names;
}

juce::PopupMenu VexaMenuBarModel::getMenuForIndex (int, const juce::String& menuName)
{
    juce::PopupMenu menu;
    auto* commandManager = getCommandManager();

    // Without a command manager no command items are added, so the menu holds only what the
    // callback supplies.
    for (const auto& fixed : fixedMenus)
        if (commandManager != nullptr && menuName.equalsIgnoreCase (fixed.name))
            for (auto command : fixed.commands)
                menu.addCommandItem (commandManager, command);

#if !JUCE_MAC
    // Without an application menu, "About VEXA" ends "Help".
    if (commandManager != nullptr && menuName.equalsIgnoreCase ("Help"))
        menu.addCommandItem (commandManager, aboutCommand);
#endif

    if (extraMenuItemsCallback)
        extraMenuItemsCallback (menuName, menu);

    return menu;
}

void VexaMenuBarModel::menuItemSelected (int, int) {}

juce::ApplicationCommandManager* VexaMenuBarModel::getCommandManager() const
{
    if (givenCommandManager != nullptr)
        return givenCommandManager;

    auto* application = VexClientApplication::getInstance();
    return application != nullptr ? application->getCommandManager() : nullptr;
}
