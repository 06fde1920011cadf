/*
 * Lays out the strip viewport, the mix list and the monitoring section, and passes events between
 * them. The mix list's selection goes to the container's mixSelected. Monitoring's group eye
 * changes go through groupVisibilityChanged to the container and then up as a width request.
 * Command 7 toggles the strips' input controls. The viewport shows the container without owning
 * it.
 */
#include "MixerComponent.h"

#include "lookandfeel/VexPalette.h"

MixerComponent::MixerComponent (shared::MeterClient& client, ComponentCommandManager* manager)
    : juce::Component ("MixerComponent")
    , container (client)
    , mixList (client, [this] (int index) { container.mixSelected (index); })
    , commandManager (manager)
{
    viewport.setTitle ("Channels");
    viewport.setFocusContainerType (FocusContainerType::focusContainer);
    monitoring.onGroupVisibilityChanged = [this] (int group, bool visible) { groupVisibilityChanged (group, visible); };
    viewport.setViewedComponent (&container, false);
    // Only a horizontal scroll bar is shown, because the container always takes the full height.
    viewport.setScrollBarsShown (false, true, false, false);
    viewport.setScrollBarThickness (14);

    addAndMakeVisible (viewport);
    addAndMakeVisible (mixList);
    addAndMakeVisible (monitoring);

    if (commandManager != nullptr)
        commandManager->addTarget (toggleInputControlsCommand, this);
}

MixerComponent::~MixerComponent()
{
    if (commandManager != nullptr)
        commandManager->removeTarget (this);
}

void MixerComponent::setMixer (const juce::ValueTree& mixer, const juce::ValueTree& inputs,
                               std::shared_ptr<shared::ValueModelService> models)
{
    // The strips must know the mixes before the list reports its first selection.
    container.setMixer (mixer, inputs, models);
    mixList.setModel (mixer, models);
    resized();

    // Lets the command manager query getCommandInfo again now that the strips have changed.
    if (commandManager != nullptr)
        if (auto* applicationCommands = commandManager->getApplicationCommandManager())
            applicationCommands->commandStatusChanged();
}

void MixerComponent::setOutputs (juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> models)
{
    monitoring.setOutputs (outputs, std::move (models));
}

void MixerComponent::setMonitorInput (juce::ValueTree& masterInput, std::shared_ptr<shared::ValueModelService> models)
{
    monitoring.setMasterInput (masterInput, std::move (models));
}

void MixerComponent::toggleInputControlsVisibility()
{
    container.toggleInputControlsVisibility();
}

void MixerComponent::groupVisibilityChanged (int group, bool visible)
{
    const int viewWidth = viewport.getWidth();
    const int widthBefore = container.getWidth();
    // widthBefore is taken before the change. With a view 800 wide: 700 before is animated, 1200
    // before and 900 after is not, and 1200 before and 600 after is.
    container.groupVisibilityChanged (group, visible);

    // Animated when every slot fitted before, or fits now; a row that scrolls before and after
    // only changes the window's maximum.
    const bool animate = widthBefore <= viewWidth || container.getTotalWidth() < viewWidth;
    resized();

    // Two columns of 385 are added, so 1000 pixels of strips ask for 1770.
    if (onWidthRequest)
        onWidthRequest (container.getTotalWidth() + 2 * columnWidth, animate);
}

void MixerComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VEX::mixerBackgroundColourId));
}

void MixerComponent::resized()
{
    auto bounds = getLocalBounds();
    // Each column takes up to 385 from the right. At width 500 the monitoring section gets 385,
    // the mix list 115 and the viewport nothing.
    monitoring.setBounds (bounds.removeFromRight (juce::jmin (bounds.getWidth(), columnWidth)));
    mixList.setBounds (bounds.removeFromRight (juce::jmin (bounds.getWidth(), columnWidth)));
    // The container is as wide as its strips, so the viewport scrolls whenever they exceed its
    // width.
    container.setBounds (0, 0, juce::jmax (container.getTotalWidth(), 0), getHeight());
    viewport.setBounds (bounds);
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
    // Returning false for other commands lets the manager try the next target.
    if (info.commandID != toggleInputControlsCommand)
        return false;

    toggleInputControlsVisibility();
    return true;
}
