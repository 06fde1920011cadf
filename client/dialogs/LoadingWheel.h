#pragma once

#include "widgets/ShowingTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A waiting text under a spinning three-quarter arc: the content of the box the client shows
    while the SoundID program connects. It turns 4 degrees per tick at 60 ticks a second while it
    shows on screen, and stands still otherwise (its box closed, or not yet open); it takes no
    mouse clicks. Message thread. */
class LoadingWheel : public juce::Component
{
public:
    explicit LoadingWheel (const juce::String& text);

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** One tick: turns the wheel by one step. */
    void timerCallback();

    /** Whether the wheel's timer runs, which it does only while the wheel shows. */
    bool isTurning() const noexcept { return timer.isRunning(); }

    /** Draws the arc into a fresh 50 x 50 image. */
    void generateArcImage();

    /** The wheel's turn in radians, from 0 up to 2 pi. */
    float getAngle() const noexcept { return angle; }

    static constexpr float step = 0.06981317f; // 4 degrees
    static constexpr float fullTurn = 6.2831855f;
    static constexpr int wheelSize = 50;

private:
    juce::Label label;
    float angle = 0.0f;
    juce::Image arcImage;
    ShowingTimer timer{*this, 1000 / 60, [this] { timerCallback(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingWheel)
};
