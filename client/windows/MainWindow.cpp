#include "MainWindow.h"

#include "panels/PanelPlaceholder.h"

MainWindow::MainWindow (const juce::String& title, shared::NetworkDeviceClient&, corvane::network::NetworkController&,
                        shared::MeterClient&, juce::ValueTree& stateTree, std::function<void()> onClose,
                        juce::ApplicationCommandManager* manager)
    : UI::VexWindow (title, minimumWidth, minimumHeight, stateTree, std::move (onClose), manager)
{
    jassert (manager != nullptr);

    // The panels of the content enter their commands into this window's map; the command
    // manager learns them here.
    if (manager != nullptr)
        manager->registerAllCommandsForTarget (this);
}

MainWindow::~MainWindow()
{
    setLookAndFeel (nullptr);
}

void MainWindow::deviceUpdate (const juce::ValueTree& device, std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("MainWindow::deviceUpdate", PanelPlaceholder::describe (device));
}

void MainWindow::getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu)
{
    addEqBandItems (getApplicationCommandManager(), menuName, menu);
}

void MainWindow::addEqBandItems (juce::ApplicationCommandManager* manager, const juce::String& menuName,
                                 juce::PopupMenu& menu)
{
    if (manager == nullptr || !menuName.equalsIgnoreCase ("Navigation"))
        return;

    menu.addCommandItem (manager, 5);
    menu.addCommandItem (manager, 6);
}
