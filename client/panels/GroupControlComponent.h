#pragma once

#include "SpeakerSetup.h"
#include "dspmodels/CopiedState.h"
#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/AccessibleTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class DspParameterModel;
class OutputParameterModel;

/** One row of the speaker-groups panel: the group's name, and M and S buttons that mute or solo
    every member output at once and show whether all of them are. It also pastes the output
    clipboard into every member, one undo step on each member's own history. Message thread
    only. */
class GroupControlComponent : public juce::Component, private juce::ValueTree::Listener
{
public:
    /** `members` are the "index" values of the member outputs; the clipboard is not owned and may
        be null. */
    GroupControlComponent (juce::String label, int groupIndex, juce::ValueTree& outputs,
                           const juce::ValueTree& roomCorrection, std::shared_ptr<shared::ValueModelService> service,
                           const std::vector<int>& members, CopiedState* clipboard);
    ~GroupControlComponent() override;

    /** Mutes every member unless all are muted, in which case it unmutes them; no undo. */
    void muteGroup();
    /** The same for solo. */
    void soloGroup();

    /** The button is on exactly when every param's "value" is true (an empty list counts). */
    static void updateButtonStatus (const std::vector<juce::ValueTree>& params, juce::TextButton& button);
    void updateMuteStatus();
    void updateSoloStatus();

    /** Pastes that section of the clipboard into every member. */
    void applyCopiedState (const SpeakerSetup::SETUP_SECTIONS& section);

    int getGroupIndex() const noexcept { return groupIndex; }

    juce::Label& getLabel() noexcept { return label; }
    AccessibleTextButton& getMuteButton() noexcept { return muteButton; }
    AccessibleTextButton& getSoloButton() noexcept { return soloButton; }
    const std::vector<int>& getMembers() const noexcept { return members; }

    void lookAndFeelChanged() override;
    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    static void writeAll (std::vector<juce::ValueTree>& params, bool value);

    juce::Label label{"Group Label"};
    AccessibleTextButton muteButton{"M"};
    AccessibleTextButton soloButton{"S"};
    int groupIndex;
    std::vector<int> members;
    std::vector<std::unique_ptr<shared::PropertyListener>> muteListeners;
    std::vector<std::unique_ptr<shared::PropertyListener>> soloListeners;
    CopiedState* clipboard;
    std::vector<juce::ValueTree> muteParams;
    std::vector<juce::ValueTree> soloParams;
    std::vector<std::unique_ptr<DspParameterModel>> dspModels;
    std::vector<std::unique_ptr<OutputParameterModel>> outputModels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupControlComponent)
};
