#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>

/** The "History Meter" of a mix's master section: one bar per 160 ms showing the highest level of
    that period, the newest at the right. Message thread only. */
class MeterTimeLineComponent : public juce::Component, private juce::Timer
{
public:
    MeterTimeLineComponent();
    ~MeterTimeLineComponent() override;

    /** Raises the period's peak with one raw meter value (0..65535, linear). */
    void addMeterValue (float rawValue);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Ends the period: its peak becomes the newest point. Public, so that a tick can be stepped
        without the timer. */
    void timerCallback() override;

    /** What the bars stand on: the face the history is drawn on, or where the bars would not
        stand out there, the meters' dark background. */
    juce::Colour getTrackColour() const;

    int getMaximumNumberOfPoints() const noexcept { return maximumPoints; }
    const std::deque<float>& getPoints() const noexcept { return points; }

    static constexpr int periodMs = 160;

private:
    int maximumPoints = 30;
    float periodPeak = -128.0f;
    std::deque<float> points;
    std::unique_ptr<juce::ColourGradient> gradient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterTimeLineComponent)
};
