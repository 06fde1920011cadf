/*
 * Builds the separate EQ window around one EqPanel, which is wrapped in a group component the
 * window shows without owning. The panel's output selections are written into the window's saved
 * state. The destructor detaches the content before releasing the panel. setModel and the menu
 * items are forwarded to the panel and to MainWindow.
 */
#include "EqWindow.h"

#include "windows/MainWindow.h"
#include "windows/WindowIDs.h"

EqWindow::EqWindow (const juce::ValueTree& stateTree, juce::ApplicationCommandManager* manager,
                    std::function<void()> onClose)
    : UI::VexWindow ("EQ", minimumWidth, minimumHeight, stateTree, std::move (onClose), manager)
{
    auto panel = std::make_unique<EqPanel> (true, false, this, true);
    panel->outputSelectionCallback = [this] (int output, int group)
    {
        setState (UI::IDs::OutputSelected, output);
        setState (UI::IDs::OutputGroupSelected, group);
    };

    // The raw pointer stays valid while groupPanel holds the panel; the destructor nulls it before
    // the panel goes.
    eqPanel = panel.get();
    groupPanel.addContent (std::move (panel));
    // groupPanel is a member, so the window must not delete it.
    setContentNonOwned (&groupPanel, false);

    // The band commands are known to the command manager even while the main window's content
    // holds no EQ panel; registering them again changes nothing.
    if (manager != nullptr)
        manager->registerAllCommandsForTarget (this);
}

EqWindow::~EqWindow()
{
    // The content is detached first, so the window no longer refers to groupPanel when the panel
    // is removed from it.
    clearContentComponent();
    eqPanel = nullptr;
    groupPanel.addContent (nullptr);
}

void EqWindow::setModel (const juce::ValueTree& deviceState, const juce::ValueTree& outputChannel, int output,
                         std::shared_ptr<shared::ValueModelService> models)
{
    // Null only after destruction has begun.
    if (eqPanel != nullptr)
        eqPanel->setModel (deviceState, outputChannel, output, std::move (models), nullptr);
}

void EqWindow::getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu)
{
    MainWindow::addEqBandItems (getApplicationCommandManager(), menuName, menu);
}
