/*
 * Registers the panel with the hosting window's command manager for the two band commands, and
 * unregisters it on destruction. setModel finds the chosen output under Outputs, works out its
 * speaker group and reports both through outputSelectionCallback. setHidden switches whether the
 * commands are active and asks the application command manager to re-query them.
 */
#include "EqPanel.h"

#include "PanelPlaceholder.h"
#include "model/IDs.h"

namespace
{
/** The speaker group of an output channel: its "groupIndex", or the first element when that is
    an array, 2 (the fronts) for an empty array. */
int getGroupOfOutput (const juce::ValueTree& outputChannel)
{
    const auto& group = outputChannel[shared::IDs::groupIndex];

    // For example [4, 1] gives 4 and [] gives 2; an output that is not found yields a void var,
    // which reads as 0.
    if (const auto* elements = group.getArray())
        return elements->isEmpty() ? 2 : (int) elements->getFirst();

    return (int) group;
}
} // namespace

EqPanel::EqPanel (bool, bool, ComponentCommandManager* manager, bool)
    : juce::Component ("EqPanel")
    , commandManager (manager)
{
    jassert (commandManager != nullptr);

    // The assertion stops only debug builds; a release build accepts a null manager and then
    // neither registers nor unregisters.
    if (commandManager != nullptr)
    {
        commandManager->addTarget (nextBand, this);
        commandManager->addTarget (previousBand, this);
    }
}

EqPanel::~EqPanel()
{
    if (commandManager != nullptr)
        commandManager->removeTarget (this);
}

void EqPanel::setModel (const juce::ValueTree& state, const juce::ValueTree&, int output,
                        std::shared_ptr<shared::ValueModelService>, CopiedState*)
{
    const auto outputChannel =
        state.getChildWithName (shared::IDs::Outputs).getChildWithProperty (shared::IDs::index, output);
    const auto group = getGroupOfOutput (outputChannel);
    PanelPlaceholder::log ("EqPanel::setModel", juce::String (output) + " " + juce::String (group));

    if (outputSelectionCallback)
        outputSelectionCallback (output, group);
}

void EqPanel::setHidden (bool shouldBeHidden)
{
    PanelPlaceholder::log ("EqPanel::setHidden", shouldBeHidden ? "true" : "false");

    if (shouldBeHidden == hidden)
        return;

    hidden = shouldBeHidden;

    // commandStatusChanged makes the manager call getCommandInfo again, so the active flag set
    // there follows the new hidden value; a repeated value returns early without this broadcast.
    if (commandManager != nullptr)
        if (auto* applicationCommands = commandManager->getApplicationCommandManager())
            applicationCommands->commandStatusChanged();
}

juce::ApplicationCommandTarget* EqPanel::getNextCommandTarget()
{
    // Commands the panel does not handle pass to the nearest enclosing component that is itself a
    // command target.
    return findFirstTargetParentComponent();
}

void EqPanel::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (nextBand);
    commands.add (previousBand);
}

void EqPanel::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID == nextBand)
    {
        result.setInfo (TRANS ("Next EQ band"), TRANS ("Move to next EQ band"), "Gui", 0);
        // The default key is the command modifier plus the right arrow: Cmd on macOS, Ctrl
        // elsewhere.
        result.addDefaultKeypress (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier);
    }
    else if (commandID == previousBand)
    {
        result.setInfo (TRANS ("Previous EQ band"), TRANS ("Move to previous EQ band"), "Gui", 0);
        result.addDefaultKeypress (juce::KeyPress::leftKey, juce::ModifierKeys::commandModifier);
    }
    else
    {
        // An unknown command leaves result untouched, active flag included.
        return;
    }

    result.setActive (!hidden);
}

bool EqPanel::perform (const InvocationInfo& info)
{
    if (info.commandID != nextBand && info.commandID != previousBand)
        return false;

    PanelPlaceholder::log ("EqPanel::perform", juce::String (info.commandID));
    // Returning true tells the manager the command was consumed, so it is not passed further.
    return true;
}

void EqPanel::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, "EQ");
}
