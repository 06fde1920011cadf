#pragma once

#include "BaseMeterComponent.h"
#include "meters/MeterClient.h"
#include "meters/MeterGroupDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** One meter group of a device shown as a row of meters, and the meter client's listener that
    feeds them. Its owner registers it with the meter client and removes it before destroying it.
    Message thread only. */
class MeterGroupComponent : public juce::GroupComponent, public shared::MeterClient::Listener
{
public:
    /** Where the group is shown: the main window's meter bridge (plain bars) or the metering
        window (meters with names, values and a scale). */
    enum STYLE
    {
        MAIN_WINDOW = 0,
        METERING_WINDOW = 1
    };

    /** One meter per meter of the description, listening for the description's group of that
        device of that service. */
    MeterGroupComponent (const shared::MeterGroupDescription& description, long long nodeUid, int deviceKey,
                         STYLE style);
    ~MeterGroupComponent() override;

    void lookAndFeelChanged() override;

    /** Draws nothing: the meters paint themselves. */
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Writes the levels into the meters, in order, as far as both lists go. */
    void meterGroupData (const juce::Array<juce::var>& values) override;

    /** Gives the meter at that position the colour as its lower segment, every other meter the
        normal one; a position outside the group highlights none. */
    void setSelectedOutput (int position, juce::Colour colour);

    int getNumMeters() const noexcept { return (int) meters.size(); }
    BaseMeterComponent* getMeter (int index) const;

    /** The lower-segment colour of a meter that is not highlighted. */
    static const juce::Colour normalLevelColour;

private:
    std::vector<std::unique_ptr<BaseMeterComponent>> meters;
    juce::FlexBox layout;
    STYLE style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterGroupComponent)
};
