#pragma once

#include "UI/MenuItem.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <vector>

/** The service's tray icon with a small menu: "Open" (the control client), the registered
    entries and "Quit". A process-wide singleton that the service never creates (there is no
    tray on the desktops it runs on); shutdown deletes it if one exists. Message thread only. */
class TaskbarComponent : public juce::SystemTrayIconComponent,
                         private juce::Timer,
                         private juce::DarkModeSettingListener
{
public:
    TaskbarComponent();
    ~TaskbarComponent() override;

    /** Hands the entries to the instance, if one exists; otherwise they are dropped. */
    static void registerTaskbarMenuItems (std::vector<std::unique_ptr<MenuItem>>& items);

    /** Appends entries to the menu. */
    void registerMenuItems (const std::vector<MenuItem*>& items);

    /** The menu: "Open", the entries, a separator, "Quit". */
    static juce::PopupMenu buildMenu (const std::vector<MenuItem*>& items, std::function<void()> open,
                                      std::function<void()> quit);

    /** The icon for the system's appearance: white in dark mode, black in light mode. */
    static juce::Image iconFor (bool darkMode);

    /** The control client's bundle for the service's own: the enclosing "VEXA Control.app" when
        the service lives inside it, else "VEXA Control.app" beside the service's bundle. */
    static juce::File findClientBundle (const juce::File& serviceFile);

    /** How many times the menu waits for the service to come to the front before it opens
        anyway (the desktop may never grant it). */
    static constexpr int maximumForegroundWaits = 20;

    void mouseDown (const juce::MouseEvent&) override;

    JUCE_DECLARE_SINGLETON (TaskbarComponent, false)

private:
    void timerCallback() override;
    void darkModeSettingChanged() override;
    static void openClient();

    std::vector<MenuItem*> menuItems;
    juce::Image iconImage;
    int foregroundWaits = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskbarComponent)
};
