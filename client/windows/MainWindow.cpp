/*
 * Builds the main window around a MainComponent that it owns but shows without handing over
 * ownership. The light/dark toggle resets this window's look-and-feel and then asks the
 * application's window manager to switch theme. Both the application and the window manager are
 * looked up when the toggle fires, not when it is built, so a missing one skips the switch.
 */
#include "MainWindow.h"

#include "WindowManager.h"
#include "app/VexClientApplication.h"

MainWindow::MainWindow (const juce::String& title, shared::NetworkDeviceClient& deviceClient,
                        corvane::network::NetworkController& networkController, shared::MeterClient& meterClient,
                        juce::ValueTree& stateTree, std::function<void()> onClose,
                        juce::ApplicationCommandManager* manager)
    : UI::VexWindow (title, minimumWidth, minimumHeight, stateTree, std::move (onClose), manager)
{
    jassert (manager != nullptr);

    mainComponent = std::make_unique<MainComponent> (deviceClient, networkController, meterClient, stateTree, this);
    mainComponent->setLightDarkModeToggler (
        [this]
        {
            // Cleared before the switch, so the window falls back to the default look-and-feel
            // rather than keeping one that was set on it.
            setLookAndFeel (nullptr);

            if (auto* application = VexClientApplication::getInstance())
                if (auto* windows = application->getWindowManager())
                    windows->switchTheme();
        });
    setContentNonOwned (mainComponent.get(), false);

    // The panels of the content enter their commands into this window's map; the command
    // manager learns them here.
    if (manager != nullptr)
        manager->registerAllCommandsForTarget (this);
}

MainWindow::~MainWindow()
{
    // The content is detached from the window before mainComponent is freed, because
    // setContentNonOwned left ownership with this class.
    setLookAndFeel (nullptr);
    clearContentComponent();
    mainComponent.reset();
}

void MainWindow::deviceUpdate (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService> models)
{
    juce::Logger::writeToLog ("MainWindow::deviceUpdate " +
                              (device.isValid() ? device.getType().toString() : juce::String ("invalid")));
    mainComponent->deviceUpdate (device, std::move (models));
}

void MainWindow::getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu)
{
    addEqBandItems (getApplicationCommandManager(), menuName, menu);
}

void MainWindow::addEqBandItems (juce::ApplicationCommandManager* manager, const juce::String& menuName,
                                 juce::PopupMenu& menu)
{
    // A null manager, or any menu name other than Navigation, adds nothing; "navigation" matches
    // as well.
    if (manager == nullptr || !menuName.equalsIgnoreCase ("Navigation"))
        return;

    menu.addCommandItem (manager, 5);
    menu.addCommandItem (manager, 6);
}
