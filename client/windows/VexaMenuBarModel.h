#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The client's menu bar: "File", "Window", "Navigation" and "Help", whose items are commands of
    the client's command table, so each shows the command's name, key and enabled state. The
    window that has the focus adds its own items through extraMenuItemsCallback; that is how
    "Navigation" gets its content. "About VEXA" sits in the application menu where the platform
    has one, else it is the last item of "Help". */
class VexaMenuBarModel : public juce::MenuBarModel
{
public:
    /** The commands come from that manager; null means the running client's. */
    explicit VexaMenuBarModel (juce::ApplicationCommandManager* commandManager = nullptr);
    ~VexaMenuBarModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;

    /** Command items are carried out by the command manager itself. */
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** Called for every menu built, after its fixed items, with the menu's name and the menu. */
    std::function<void (const juce::String&, juce::PopupMenu&)> extraMenuItemsCallback;

private:
    juce::ApplicationCommandManager* getCommandManager() const;

    juce::ApplicationCommandManager* givenCommandManager;

    JUCE_DECLARE_NON_COPYABLE (VexaMenuBarModel)
};
