/*
 * Loads the state tree once at construction, hands each window the child of Windows named by its
 * identifier, and writes Windows and AlertSuppression back through one locked modification of the
 * state file. Whether the start-up read succeeded decides what save() overwrites: the stored
 * Windows child only after a read, and the suppression is either replaced or merged.
 */
#include "WindowStateStore.h"

#include "WindowDisplays.h"
#include "WindowIDs.h"
#include "state/FileManager.h"

WindowStateStore::WindowStateStore()
{
    if (auto stored = shared::FileManager::readStateFile (lockWaitMs))
    {
        tree = *stored;
        stateFileWasRead = true;
        return;
    }

    juce::Logger::writeToLog ("WindowManager: the state file could not be read; the windows start with their "
                              "defaults");
    // The root starts with no children, and getWindows() adds the Windows child on first use.
    tree = juce::ValueTree (juce::Identifier (shared::FileManager::_appName));
}

juce::ValueTree WindowStateStore::getWindows()
{
    return tree.getOrCreateChildWithName (UI::IDs::Windows, nullptr);
}

VEX::ThemeId WindowStateStore::getStoredTheme()
{
    // A missing theme property reads as "Dark".
    return getWindows().getProperty (Window::IDs::theme, "Dark").toString().equalsIgnoreCase ("light")
               ? VEX::ThemeId::light
               : VEX::ThemeId::dark;
}

WindowStateStore::WindowState WindowStateStore::getWindowState (const juce::Identifier& id, int defaultWidth,
                                                                int defaultHeight)
{
    WindowState state{getWindows().getOrCreateChildWithName (id, nullptr), false};

    if (state.tree.hasProperty (Window::IDs::windowWidth))
        return state;

    juce::Rectangle<int> display;
    const auto displays = WindowDisplays::get().getDisplays();

    if (const auto* primary = WindowDisplays::getPrimaryDisplay (displays))
        display = primary->totalArea;

    state.hasDefaultBounds = true;
    state.tree.setProperty (Window::IDs::windowWidth, defaultWidth, nullptr);
    state.tree.setProperty (Window::IDs::windowHeight, defaultHeight, nullptr);
    // Centres the window on the primary display: for a 1920 x 1080 area at (0, 0) and an 800 x 600
    // default, x = (1920 - 800) / 2 + 0 = 560 and y = (1080 - 600) / 2 + 0 = 240.
    state.tree.setProperty (Window::IDs::windowX, (display.getWidth() - defaultWidth) / 2 + display.getX(), nullptr);
    state.tree.setProperty (Window::IDs::windowY, (display.getHeight() - defaultHeight) / 2 + display.getY(), nullptr);
    return state;
}

juce::Array<juce::Identifier> WindowStateStore::getWindowsToReopen() const
{
    juce::Array<juce::Identifier> reopen;

    // getWindows() is not const, so the child is only looked up here. With no Windows child there
    // is nothing to iterate and the result is empty.
    for (const auto& child : tree.getChildWithName (UI::IDs::Windows))
        if ((bool) child.getProperty (UI::IDs::windowOpen, false))
            reopen.addIfNotAlreadyThere (child.getType());

    return reopen;
}

void WindowStateStore::save (VEX::ThemeId theme)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto windows = getWindows();
    windows.setProperty (Window::IDs::theme, theme == VEX::ThemeId::light ? "light" : "dark", nullptr);

    // After a failed read the tree holds defaults, not the user's windows and theme, and only the
    // alerts suppressed in this run.
    if (!stateFileWasRead)
        juce::Logger::writeToLog ("WindowManager: the state file was not read at start; the stored window state "
                                  "is left as it is");

    const auto suppression = tree.getChildWithName (UI::IDs::AlertSuppression);

    // After a failed read with nothing suppressed there is nothing to write, so the file is left
    // untouched.
    if (!stateFileWasRead && !suppression.isValid())
        return;

    const auto written = shared::FileManager::modifyStateFile (
        [&] (juce::ValueTree& root)
        {
            if (stateFileWasRead)
                shared::FileManager::replaceChild (root, windows);

            // After a failed read the tree does not know the file's own suppressions, so the ones
            // from this run are merged into them instead of replacing them.
            if (suppression.isValid() && stateFileWasRead)
                shared::FileManager::replaceChild (root, suppression);
            else if (suppression.isValid())
                addSuppressions (root, suppression);

            return true;
        },
        saveLockWaitMs);

    if (!written)
        juce::Logger::writeToLog ("WindowManager: the window state and the alert suppression could not be written "
                                  "to the state file");
}

void WindowStateStore::addSuppressions (juce::ValueTree& root, const juce::ValueTree& suppression)
{
    auto stored = root.getOrCreateChildWithName (UI::IDs::AlertSuppression, nullptr);

    for (const auto& alert : suppression)
    {
        // Alerts are matched by Name. With no match the invalid tree fails hasType and a copy is
        // appended, as happens when the match has another type.
        auto same = stored.getChildWithProperty (UI::IDs::Name, alert[UI::IDs::Name]);

        if (same.hasType (alert.getType()))
            same.copyPropertiesFrom (alert, nullptr);
        else
            stored.appendChild (alert.createCopy(), nullptr);
    }
}
