/*
 * Ties one key to a property of every output in a speaker group. setParam finds each output's
 * param of that name and listens to its value; a press runs invokeGroup on the message thread, and
 * every value change relights the key through updateButtonStatus.
 */
#include "SpeakerGroupSwitch.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

SpeakerGroupSwitch::SpeakerGroupSwitch (tEuString persistenceId, tEuString name, ExProcessor* processorToUse,
                                        int groupNumber, SpeakerGroupHelper& helper, juce::String property)
    : ControlSwitch (persistenceId, name, processorToUse)
    , speakerGroups (helper)
    , group (groupNumber)
{
    ControlSwitch::initialise (2, 2, 0, 1, true);
    // Replacing updateFunction makes a press write the group's params instead of one bound param.
    switchBinding.updateFunction = [this] { invokeGroup(); };
    setParam (property);
}

void SpeakerGroupSwitch::setParam (juce::String property)
{
    // Dropping the old listeners first stops params of the previous property from relighting the
    // key.
    listeners.clear();
    targets.clear();
    targetProperty = property;

    if (const auto* indexes = speakerGroups.getGroup (group))
    {
        auto outputs = speakerGroups.getOutputs();

        for (const auto index : *indexes)
        {
            auto output = outputs.getChildWithProperty (shared::IDs::index, index);
            auto param = shared::ValueTreeHelpers::getChildOfTypeAndProperty (output, shared::IDs::param,
                                                                              shared::IDs::name, property);

            // Outputs without a param of that name are left out of targets.
            if (!param.isValid())
                continue;

            targets.push_back (param);
            listeners.push_back (std::make_unique<shared::PropertyListener> (
                param, shared::IDs::value, [this] (const juce::var&) { updateButtonStatus(); }, true));
        }
    }

    updateButtonStatus();
}

void SpeakerGroupSwitch::invokeGroup()
{
    const auto state = switchBinding.storedValue.load();

    for (auto& target : targets)
        target.setProperty (shared::IDs::value, state, nullptr);
}

void SpeakerGroupSwitch::updateButtonStatus()
{
    for (const auto& target : targets)
    {
        // One target that is off is enough for 0; with no targets the loop is skipped and the key
        // shows 1.
        if (!(bool) target.getProperty (shared::IDs::value))
        {
            showValue (0);
            return;
        }
    }

    showValue (1);
}

void SpeakerGroupSwitch::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == shared::IDs::value && tree.getProperty (shared::IDs::name).toString() == targetProperty)
        updateButtonStatus();
}
