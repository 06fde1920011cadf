#pragma once

#include "CopiedState.h"
#include "EqPanel.h"
#include "values/ValueModelService.h"
#include "windows/ComponentCommandManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The setup side panel of the main window: the selected output's settings with its embedded
    EQ editor, and the current speaker profile. */
class SetupPanel : public juce::Component
{
public:
    /** The main window's UI-state tree and its command manager, which the embedded EQ editor
        receives for its band commands. */
    SetupPanel (juce::ValueTree& uiState, ComponentCommandManager* manager);
    ~SetupPanel() override;

    /** Called on every device update with the device's State tree and the content panel's
        clipboard (not owned, may be null). */
    void setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service,
                   CopiedState* clipboard);

    /** Records whether the panel is hidden and, on a change, passes it to the EQ editor. */
    void setHidden (bool hidden);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    static constexpr int headingHeight = 40;

    juce::ValueTree uiState;
    bool hidden = false;
    EqPanel eqPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupPanel)
};
