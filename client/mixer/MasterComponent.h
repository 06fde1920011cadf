#pragma once

#include "MasterConcertinaPanel.h"
#include "meters/MeterClient.h"
#include "values/ValueModelService.h"

#include <functional>

/** The mix list of the mixer window: one concertina panel per `Mix` of the device's mixer, mix 0
    expanded at first; a click on another mix's header expands it and reports its index. It feeds
    the mixes' level meters from the device's "Mixer Outputs" group (meter group 3).
    Message thread. */
class MasterComponent : public MasterConcertinaPanel, public shared::MeterClient::Listener
{
public:
    static constexpr int meterGroup = 3;
    static constexpr int mixHeaderHeight = 190;
    static constexpr int mixPanelHeight = 540;

    MasterComponent (shared::MeterClient& client, std::function<void (int)> onMixSelected);
    ~MasterComponent() override;

    /** Rebuilds the list from the mixer's mixes and expands mix 0 without animation. An invalid
        tree or a mixer without mixes leaves the list empty. */
    void setModel (const juce::ValueTree& mixer, std::shared_ptr<shared::ValueModelService> service);

    void addMixComponent (juce::ValueTree& mix, std::shared_ptr<shared::ValueModelService> service);

    /** Mix i gets values 2i and 2i + 1. */
    void meterGroupData (const juce::Array<juce::var>& values) override;

    void paint (juce::Graphics&) override;

protected:
    void panelSelected (int index) override;

private:
    int addMixes (juce::ValueTree tree, const std::shared_ptr<shared::ValueModelService>& service);

    std::function<void (int)> selectionCallback;
    shared::MeterClient& meterClient;
    juce::ValueTree mixer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterComponent)
};
