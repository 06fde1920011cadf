#pragma once

#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The master section of the main window: the speaker volume of the master output with its
    switches, and the headphone rows. */
class MasterPanel : public juce::GroupComponent
{
public:
    MasterPanel();
    ~MasterPanel() override;

    /** Called on every device update with State > Outputs and State > RoomCorrection > MasterInput. */
    void setModel (const juce::ValueTree& outputs, const juce::ValueTree& masterInput,
                   std::shared_ptr<shared::ValueModelService> service);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterPanel)
};
