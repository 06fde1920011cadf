#include "MixerWindow.h"

#include "panels/PanelPlaceholder.h"

MixerWindow::MixerWindow (const juce::ValueTree& stateTree, std::function<void()> onClose,
                          juce::ApplicationCommandManager* manager, shared::MeterClient& client)
    : UI::VexWindow ("MIXER", minimumWidth, minimumHeight, stateTree, std::move (onClose), manager)
    , mixerComponent (std::make_unique<MixerComponent> (client, this))
{
    setContentNonOwned (mixerComponent.get(), false);

    if (manager != nullptr)
        manager->registerAllCommandsForTarget (this);
}

MixerWindow::~MixerWindow()
{
    clearContentComponent();
    mixerComponent.reset();
}

void MixerWindow::setMixer (const juce::ValueTree& mixer, const juce::ValueTree& inputs,
                            std::shared_ptr<shared::ValueModelService> models)
{
    mixerComponent->setMixer (mixer, inputs, std::move (models));
}

void MixerWindow::setOutputs (juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> models)
{
    mixerComponent->setOutputs (outputs, std::move (models));
}

void MixerWindow::setMonitorInput (juce::ValueTree& masterInput, std::shared_ptr<shared::ValueModelService> models)
{
    mixerComponent->setMonitorInput (masterInput, std::move (models));
}

void MixerWindow::getMenuBarItems (const juce::String& menuName, juce::PopupMenu& menu)
{
    if (menuName.equalsIgnoreCase ("Navigation"))
        if (auto* manager = getApplicationCommandManager())
            menu.addCommandItem (manager, MixerComponent::toggleInputControlsCommand);
}
