#pragma once

#include "meters/MeterClient.h"
#include "values/ValueModelService.h"
#include "windows/ComponentCommandManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The mixer window's content: the channel strips of the selected mix, the mix list and the
    monitoring section. Until those are built it shows its heading and logs each call. It handles
    the window's command 7, "Show/Hide channel input controls". */
class MixerComponent : public juce::Component, public juce::ApplicationCommandTarget
{
public:
    static constexpr juce::CommandID toggleInputControlsCommand = 7;

    /** Enters itself into the manager's map under command 7. */
    MixerComponent (shared::MeterClient& client, ComponentCommandManager* manager);

    /** Erases its entries from the manager's map. */
    ~MixerComponent() override;

    void setMixer (const juce::ValueTree& mixer, const juce::ValueTree& inputs,
                   std::shared_ptr<shared::ValueModelService> models);
    void setOutputs (juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> models);
    void setMonitorInput (juce::ValueTree& masterInput, std::shared_ptr<shared::ValueModelService> models);

    /** Shows or hides the input controls of every strip. */
    void toggleInputControlsVisibility();

    void paint (juce::Graphics&) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

private:
    ComponentCommandManager* commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerComponent)
};
