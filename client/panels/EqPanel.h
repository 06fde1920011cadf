#pragma once

#include "CopiedState.h"
#include "values/ValueModelService.h"
#include "windows/ComponentCommandManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The EQ editor of one output. It handles the keyboard commands "Next EQ band" (5) and
    "Previous EQ band" (6) of the window that hosts it, through that window's command map; the
    commands are inactive while the panel is hidden. */
class EqPanel : public juce::Component, public juce::ApplicationCommandTarget
{
public:
    enum CommandIDs
    {
        nextBand = 5,
        previousBand = 6
    };

    /** The flags choose the large labelled curve, the full set of controls and an operable
        channel chooser; the manager (the hosting window) receives the panel as the target of
        commands 5 and 6. */
    EqPanel (bool labelledCurve, bool fullControls, ComponentCommandManager* manager, bool chooserEnabled);

    /** Erases the panel's entries from the manager's map. */
    ~EqPanel() override;

    /** Binds the panel to a device (its State tree and master output) and shows `output`; the
        clipboard may be null. Calls outputSelectionCallback with the output and its group. */
    void setModel (const juce::ValueTree& state, const juce::ValueTree& masterOutput, int output,
                   std::shared_ptr<shared::ValueModelService> service, CopiedState* clipboard);

    /** Records whether the panel is hidden; commands 5 and 6 are inactive while it is. */
    void setHidden (bool hidden);
    bool isHidden() const noexcept { return hidden; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    void paint (juce::Graphics&) override;

    /** Called with (output index, group index) after an output has been bound. */
    std::function<void (int, int)> outputSelectionCallback;

private:
    ComponentCommandManager* commandManager;
    bool hidden = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqPanel)
};
