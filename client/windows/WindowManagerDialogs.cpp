// The window manager's dialogs: the SoundID relays (handed to its SoundID dialogues), the
// start-up checks with the installer prompts they call for, and the about box.

#include "WindowManager.h"

#include "app/VexClientApplication.h"
#include "startup/InstallerPrompts.h"

// The context holds lambdas rather than values, so the dialogues read the current device,
// profiles, models and filter each time they need them, even after later device updates.
// alertWindowManager must already exist here.
std::unique_ptr<SoundIdDialogues> WindowManager::makeSoundIdDialogues()
{
    SoundIdDialogues::Context context;
    context.deviceTree = [this] { return deviceTree; };
    context.profilesTree = [this] { return profilesTree; };
    context.valueModelService = [this] { return valueModelService; };
    context.profileNameFilter = [this] { return getProfileNameFilter(); };
    context.mainWindow = [this] { return getWindowWithID (Window::IDs::MainWindow); };
    context.mainWindowState = [this] { return getUiStateForWindow (Window::IDs::MainWindow); };
    return std::make_unique<SoundIdDialogues> (*alertWindowManager, networkController, std::move (context));
}

// Each relay checks that it runs on the message thread and forwards unchanged to the SoundID
// dialogues.
void WindowManager::measurementModeRequestReceived (corvane::network::INode* node)
{
    JUCE_ASSERT_MESSAGE_THREAD

    soundIdDialogues->measurementModeRequestReceived (node);
}

void WindowManager::importProfileRequestReceived (corvane::network::INode* node, const juce::String& profileName)
{
    JUCE_ASSERT_MESSAGE_THREAD

    soundIdDialogues->importProfileRequestReceived (node, profileName);
}

void WindowManager::importProfileStatusReceived (corvane::network::INode* node, const juce::String& status)
{
    JUCE_ASSERT_MESSAGE_THREAD

    soundIdDialogues->importProfileStatusReceived (node, status);
}

void WindowManager::connectedDevicesRequestReceived (corvane::network::INode* node)
{
    JUCE_ASSERT_MESSAGE_THREAD

    soundIdDialogues->connectedDevicesRequestReceived (node);
}

void WindowManager::exportAbortedStatusReceived (corvane::network::INode* node, const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD

    soundIdDialogues->exportAbortedStatusReceived (node, text);
}

void WindowManager::runStartUpChecks()
{
    // Until waitForStartUpChecks runs, every result getter reports false and the plugin version is
    // empty.
    oldApplicationInstalled = streamDeckInstalled = streamDeckPluginInstalled = false;
    installedPluginVersion = {};
    startUpChecks = std::make_unique<StartupChecks>();
}

void WindowManager::waitForStartUpChecks()
{
    // Resetting startUpChecks below makes a second call do nothing.
    if (startUpChecks == nullptr)
        return;

    // Blocks until the checks report. The flags are copied before the prompts, which may read
    // them.
    const auto results = startUpChecks->waitForResults();
    startUpChecks.reset();

    oldApplicationInstalled = results.oldApplicationInstalled;
    streamDeckInstalled = results.streamDeckInstalled;
    streamDeckPluginInstalled = results.streamDeckPluginInstalled;
    installedPluginVersion = results.installedPluginVersion;

    // The prompts' answers act through what they captured, so the prompts object need not stay.
    InstallerPrompts (*alertWindowManager, stateStore.getTree(),
                      [this] { return getWindowWithID (Window::IDs::MainWindow); })
        .showPromptsFor (results);
}

void WindowManager::showAboutWindow()
{
    // The info text is built from the device tree current at the moment the box opens.
    auto about = std::make_unique<AboutComponent> (
        "ABOUT", AboutComponent::buildInfoText (VexClientApplication::applicationVersion, deviceTree));
    // The size comes from aboutWidth and aboutHeight.
    about->setSize (aboutWidth, aboutHeight);

    alertWindowManager->showAlertWindow (
        {}, {}, {}, juce::MessageBoxIconType::NoIcon, getWindowWithID (Window::IDs::MainWindow),
        [] (int, juce::String) {}, {}, about.get());

    // Replaced only now: the request above has closed the box that may still show the old one.
    aboutComponent = std::move (about);
}
