/*
 * Runs the service's tray icon as a singleton. The icon follows the system's dark-mode setting,
 * and a click shows a popup menu with "Open", the registered entries and "Quit". A click first
 * asks for the process to come to the front, then polls every 50 ms until it is in front or the
 * wait limit runs out. Only then is the menu built, fresh from the stored entries. Entries arrive
 * through the static register call, which only reaches an existing instance and stores non-owning
 * pointers.
 */
#include "UI/TaskbarComponent.h"

#include "AppLauncher.h"
#include "ServiceIcons.h"

JUCE_IMPLEMENT_SINGLETON (TaskbarComponent)

TaskbarComponent::TaskbarComponent()
{
    juce::Desktop::getInstance().addDarkModeSettingListener (this);
    // Called once here so the icon matches the current appearance before any change is reported.
    darkModeSettingChanged();
    setIconTooltip ("Corvane VEXA");
}

TaskbarComponent::~TaskbarComponent()
{
    stopTimer();
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
    // Clears the singleton pointer, so getInstanceWithoutCreating returns null once this instance
    // is gone.
    clearSingletonInstance();
}

void TaskbarComponent::registerTaskbarMenuItems (std::vector<std::unique_ptr<MenuItem>>& items)
{
    // Without an instance nothing is registered. The unique_ptrs in `items` keep ownership, so the
    // entries must stay alive as long as the stored raw pointers can be used.
    if (auto* instance = getInstanceWithoutCreating())
    {
        std::vector<MenuItem*> pointers;

        for (auto& item : items)
            pointers.push_back (item.get());

        instance->registerMenuItems (pointers);
    }
}

void TaskbarComponent::registerMenuItems (const std::vector<MenuItem*>& items)
{
    // Duplicates are kept, and registration order becomes menu order.
    menuItems.insert (menuItems.end(), items.begin(), items.end());
}

juce::PopupMenu TaskbarComponent::buildMenu (const std::vector<MenuItem*>& items, std::function<void()> open,
                                             std::function<void()> quit)
{
    juce::PopupMenu menu;
    menu.addItem ("Open", true, false, std::move (open));

    for (auto* item : items)
        item->addToMenu (menu);

    menu.addSeparator();
    menu.addItem ("Quit", true, false, std::move (quit));
    return menu;
}

juce::Image TaskbarComponent::iconFor (bool darkMode)
{
    return darkMode ? juce::ImageCache::getFromMemory (ServiceIcons::Vexawhite32x32_png,
                                                       ServiceIcons::Vexawhite32x32_pngSize)
                    : juce::ImageCache::getFromMemory (ServiceIcons::Vexablack32x32_png,
                                                       ServiceIcons::Vexablack32x32_pngSize);
}

juce::File TaskbarComponent::findClientBundle (const juce::File& serviceFile)
{
    const juce::String clientBundleName ("VEXA Control.app");
    const auto path = serviceFile.getFullPathName();

    // E.g. "/Applications/VEXA Control.app/Contents/Helpers/svc" is cut after the last occurrence
    // of the name, keeping it, giving "/Applications/VEXA Control.app"; the match is
    // case-sensitive.
    if (path.contains (clientBundleName))
        return juce::File (path.upToLastOccurrenceOf (clientBundleName, true, false));

    // The service's bundle is the folder that holds its executable.
    return serviceFile.getParentDirectory().getSiblingFile (clientBundleName);
}

void TaskbarComponent::mouseDown (const juce::MouseEvent&)
{
    juce::Process::makeForegroundProcess();
    foregroundWaits = 0;
    startTimer (50);
}

void TaskbarComponent::timerCallback()
{
    // Stopping first makes each tick a one-shot; the timer is restarted only to wait again.
    stopTimer();

    // The counter grows only while the process is not in front. With a limit of 20 the menu opens
    // after at most 21 ticks, about 1.05 s after the click.
    if (!juce::Process::isForegroundProcess() && ++foregroundWaits <= maximumForegroundWaits)
    {
        juce::Process::makeForegroundProcess();
        startTimer (50);
        return;
    }

    buildMenu (menuItems, openClient,
               []
               {
                   if (auto* application = juce::JUCEApplicationBase::getInstance())
                       application->systemRequestedQuit();
               })
        .showMenuAsync (juce::PopupMenu::Options());
}

void TaskbarComponent::openClient()
{
    const auto client = findClientBundle (juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    if (client.exists())
        Corvane::AppLaunch::AppLauncher::LaunchAppAtURL (client.getFullPathName(), true, {}, false);
}

void TaskbarComponent::darkModeSettingChanged()
{
    iconImage = iconFor (juce::Desktop::getInstance().isDarkModeActive());
    setIconImage (iconImage, iconImage);
}
