#pragma once

#include "ControlSwitch.h"
#include "SpeakerGroupHelper.h"

#include "parameters/PropertyListener.h"

#include <memory>
#include <vector>

/** A held key that sets one property ("Mute" or "Solo") of every output of a speaker group at once,
    and is lit exactly when that property is on for all of them (also when the group has none).
    Message thread only, except the surface press, which its bank hands over.
*/
class SpeakerGroupSwitch : public ControlSwitch, private juce::ValueTree::Listener
{
public:
    SpeakerGroupSwitch (tEuString persistenceId, tEuString name, ExProcessor* processor, int group,
                        SpeakerGroupHelper& speakerGroups, juce::String property);

    /** Follows `property` of the group's outputs from now on. */
    void setParam (juce::String property);

    /** Writes the key's state into every target param, without a value model. */
    void invokeGroup();

    /** Lights the key when no target is off. */
    void updateButtonStatus();

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    SpeakerGroupHelper& speakerGroups;
    const int group;
    juce::String targetProperty;
    std::vector<juce::ValueTree> targets;
    std::vector<std::unique_ptr<shared::PropertyListener>> listeners;
};
