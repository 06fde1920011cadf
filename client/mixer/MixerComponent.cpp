#include "MixerComponent.h"

#include "panels/PanelPlaceholder.h"

MixerComponent::MixerComponent (shared::MeterClient&, ComponentCommandManager* manager)
    : juce::Component ("MixerComponent")
    , commandManager (manager)
{
    if (commandManager != nullptr)
        commandManager->addTarget (toggleInputControlsCommand, this);
}

MixerComponent::~MixerComponent()
{
    if (commandManager != nullptr)
        commandManager->removeTarget (this);
}

void MixerComponent::setMixer (const juce::ValueTree& mixer, const juce::ValueTree& inputs,
                               std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("MixerComponent::setMixer",
                           PanelPlaceholder::describe (mixer) + " " + PanelPlaceholder::describe (inputs));

    if (commandManager != nullptr)
        if (auto* applicationCommands = commandManager->getApplicationCommandManager())
            applicationCommands->commandStatusChanged();
}

void MixerComponent::setOutputs (juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("MixerComponent::setOutputs", PanelPlaceholder::describe (outputs));
}

void MixerComponent::setMonitorInput (juce::ValueTree& masterInput, std::shared_ptr<shared::ValueModelService>)
{
    PanelPlaceholder::log ("MixerComponent::setMonitorInput", PanelPlaceholder::describe (masterInput));
}

void MixerComponent::toggleInputControlsVisibility()
{
    PanelPlaceholder::log ("MixerComponent::toggleInputControlsVisibility", {});
}

void MixerComponent::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, "MIXER");
}

juce::ApplicationCommandTarget* MixerComponent::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void MixerComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (toggleInputControlsCommand);
}

void MixerComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID != toggleInputControlsCommand)
        return;

    result.setInfo (TRANS ("Show/Hide channel input controls"), TRANS ("Show/Hide channel input controls."), "Gui", 0);
    result.addDefaultKeypress ('5', juce::ModifierKeys::commandModifier);
    result.setActive (true);
}

bool MixerComponent::perform (const InvocationInfo& info)
{
    if (info.commandID != toggleInputControlsCommand)
        return false;

    toggleInputControlsVisibility();
    return true;
}
