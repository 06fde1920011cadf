#pragma once

#include "CopiedState.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "SPEAKER GROUPS" panel: one row of controls per speaker group of the device. */
class GroupsPanel : public juce::GroupComponent
{
public:
    GroupsPanel();
    ~GroupsPanel() override;

    /** Called on every device update with State > RoomCorrection, State > Outputs and the
        content panel's clipboard (not owned, may be null). */
    void setModel (const juce::ValueTree& roomCorrection, juce::ValueTree& outputs,
                   std::shared_ptr<shared::ValueModelService> service, CopiedState* clipboard);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupsPanel)
};
