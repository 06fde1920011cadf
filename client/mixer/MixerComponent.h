#pragma once

#include "ChannelStripContainer.h"
#include "MasterComponent.h"
#include "MonitoringComponent.h"
#include "meters/MeterClient.h"
#include "values/ValueModelService.h"
#include "windows/ComponentCommandManager.h"

#include <functional>

/** The mixer window's content, three columns from left to right: the channel strips of the
    selected mix in a horizontally scrolling viewport, the mix list and the monitoring section. A
    click on a mix shows that mix's strips; the MIC, OPT and DAW eyes show or hide groups of strips
    and ask the window for the width that fits them; command 7 shows or hides the input controls of
    every strip. Message thread. */
class MixerComponent : public juce::Component, public juce::ApplicationCommandTarget
{
public:
    static constexpr juce::CommandID toggleInputControlsCommand = 7;

    /** The width of the mix list and of the monitoring section. */
    static constexpr int columnWidth = 385;

    /** Enters itself into the manager's map under command 7. */
    MixerComponent (shared::MeterClient& client, ComponentCommandManager* manager);

    /** Erases its entries from the manager's map. */
    ~MixerComponent() override;

    /** The content width wanted and whether to animate to it; set by the window. */
    std::function<void (int, bool)> onWidthRequest;

    /** Hands the mixes to the strips first, then to the mix list, which selects mix 0 and so fills
        the strips. An invalid tree empties both. */
    void setMixer (const juce::ValueTree& mixer, const juce::ValueTree& inputs,
                   std::shared_ptr<shared::ValueModelService> models);
    void setOutputs (juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> models);
    void setMonitorInput (juce::ValueTree& masterInput, std::shared_ptr<shared::ValueModelService> models);

    /** Shows or hides the input controls of every strip. */
    void toggleInputControlsVisibility();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    ChannelStripContainer& getContainer() noexcept { return container; }
    MasterComponent& getMixList() noexcept { return mixList; }
    MonitoringComponent& getMonitoring() noexcept { return monitoring; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    void groupVisibilityChanged (int groupIndex, bool visible);

    ChannelStripContainer container;
    MasterComponent mixList;
    MonitoringComponent monitoring;
    juce::Viewport viewport;
    ComponentCommandManager* commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerComponent)
};
