#pragma once

#include "MeterGroupComponent.h"
#include "meters/MeterClient.h"
#include "meters/MeterGroupDescription.h"
#include "values/ValueModelService.h"
#include "widgets/AccessibleTextButton.h"
#include "widgets/ExtendedDrawableButton.h"
#include "widgets/ParameterLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The live level display of the device's output monitoring: the PRE or the POST meter group,
    switched by two buttons, with the renderer's monitoring format and, in the main window, a
    button that opens the metering window. The format comes and goes as the service adds and
    removes it under the kept `Renderers` tree. Message thread only. */
class MeterBridge : public juce::Component, private juce::ValueTree::Listener
{
public:
    /** The client's meter client, which feeds the groups, and where the bridge is shown. */
    MeterBridge (shared::MeterClient& client, MeterGroupComponent::STYLE style);

    /** Takes the groups off the meter client before they go. */
    ~MeterBridge() override;

    /** Keeps the device's `Meters` tree and shows the selected group of it. */
    void setMeterDescriptions (juce::ValueTree& meters);

    /** Replaces the shown group by the selected one of the kept `Meters` tree. */
    void rebuildMeterComponents();

    /** Keeps the `Renderers` tree and shows its renderer's monitoring format, read-only; hides
        the format and status labels while there is none. */
    void setRendererFormat (juce::ValueTree renderers, std::shared_ptr<shared::ValueModelService> service);

    /** Highlights the meter at that 0-based position in that colour; −1 highlights none. */
    void setSelectedOutput (int position, juce::Colour colour);

    /** The number of meters shown; 0 without a group. */
    int getNumMeters() const;

    /** Finds what a listener of child `index` of a `Meters` tree needs: the group's description,
        the `uid` of the enclosing `Node` and the `key` of the enclosing `Device`. False when any
        of them is missing; the values found before that are already written. */
    static bool createMeterClientListenerParams (juce::ValueTree meters, shared::MeterGroupDescription& description,
                                                 long long& nodeUid, int& deviceKey, int index);

    /** Shades the status and format texts for the theme's background. */
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** What the metering-window button does: by default it asks the running client's window
        manager to show the metering window. */
    std::function<void()> onOpenMeteringWindow;

    /** The shown group, or null. */
    MeterGroupComponent* getGroup() const;

    AccessibleTextButton& getPreButton() noexcept { return preButton; }
    AccessibleTextButton& getPostButton() noexcept { return postButton; }
    ExtendedDrawableButton& getMeteringWindowButton() noexcept { return meteringWindowButton; }
    const juce::Label& getStatusLabel() const noexcept { return statusLabel; }
    ParameterLabel* getFormatLabel() const noexcept { return formatLabel.get(); }

    /** The line written when no group can be built from the kept tree. */
    static constexpr const char* groupFailureLine = "failed meter group creation: ";

private:
    void select (int selection);
    void showRendererFormat();
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void followFormatChange (const juce::ValueTree& parent, const juce::ValueTree& child);
    void removeGroups();
    juce::Colour getBackground() const;
    juce::Colour getGreyText() const;

    std::vector<std::unique_ptr<MeterGroupComponent>> groups;
    AccessibleTextButton preButton{"PRE"};
    AccessibleTextButton postButton{"POST"};
    ExtendedDrawableButton meteringWindowButton;
    juce::FlexBox layout;
    shared::MeterClient& meterClient;
    juce::ValueTree meters, renderers;
    int selection = 0;
    MeterGroupComponent::STYLE style;
    int selectedOutput = -1;
    juce::Colour selectedColour{MeterGroupComponent::normalLevelColour};
    juce::Label statusLabel{"Renderer Status", "RENDERER\nSTATUS:"};
    std::unique_ptr<ParameterLabel> formatLabel;
    std::shared_ptr<shared::ValueModelService> formatService;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBridge)
};
