#pragma once

#include "meters/MeterDescription.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

/** The animated bar that every meter shares: the meter's name and position in its group, the bar
    height of a level, and the fall-back ballistics (the bar rises at once and falls 1 dB per frame
    at 25 frames a second). Owners set the target level; the meter animates on the frame clock that
    all meters share and repaints only when its lit height changes. Message thread only. */
class BaseMeterComponent : public juce::AnimatedAppComponent
{
public:
    /** Tells a screen reader the meter's current value when it presses the meter. */
    class ValueAccessibilityAnnouncer : public juce::AccessibilityHandler
    {
    public:
        explicit ValueAccessibilityAnnouncer (BaseMeterComponent& meter);
        ~ValueAccessibilityAnnouncer() override;

        juce::String getHelp() const override;

        /** Where announcements go: JUCE's screen-reader announcement unless replaced. */
        using Sink = std::function<void (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority)>;
        static Sink& getSink();

        static constexpr const char* helpText = "Select this component to get the current meter value";
    };

    BaseMeterComponent (shared::MeterDescription description, int index);
    ~BaseMeterComponent() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** One frame of ballistics. */
    void update() override;

    /** Counts the frame and runs it; repaints only through `update`. Public, so that a frame can
        be stepped without the clock. */
    void timerCallback() override;

    /** Whether the frame clock that all meters share runs, and how many meters it steps: one
        clock for every meter of the client, however many windows show meters. It runs while a
        meter has not reached its target (and a value label's refresh after that). */
    static bool isFrameClockRunning();
    static int getNumMetersOnFrameClock();

    /** Whether the frame clock rides on the refresh of a window that shows a meter, with no timer
        of its own. */
    static bool isFrameClockOnWindowRefresh();

    static constexpr int framesPerSecond = 25;

    /** Frames between two writes of a meter's value text. */
    static constexpr int framesPerValueLabelRefresh = 12;

    /** The newest level in dB; the next frame picks it up. Not a number counts as silence. */
    void setTargetLevel (double level);
    double getTargetLevel() const noexcept { return targetLevel; }

    /** Whether the bar shows its target: frames change nothing more until the target changes. */
    bool isSettled() const noexcept;

    double getDisplayLevel() const noexcept { return displayLevel; }
    int getLitHeight() const noexcept { return litHeight; }
    int getIndex() const noexcept { return index; }
    int getFrameNumber() const noexcept { return frameCounter; }
    const shared::MeterDescription& getDescription() const noexcept { return description; }
    juce::Rectangle<int> getBarArea() const noexcept { return barArea; }

protected:
    /** Sets the rectangle of the bar, and the lit height for it at once. */
    void setBarArea (juce::Rectangle<int> area);

    /** Runs after the lit height changed, before the repaint. */
    virtual void litHeightChanged() {}

    /** The rectangle the bar is drawn in, the only part of the meter a new lit height changes: a
        frame repaints just that, not the labels and scale around it. The bar area unless a
        variant draws a narrower bar. */
    virtual juce::Rectangle<int> getLevelBounds() const { return barArea; }

    /** Writes the display level into the label on the first frame and on every 12th. */
    void refreshValueLabel (juce::Label& label) const;

    /** True while the bar reaches into its upper segment. */
    bool reachesUpperSegment() const;

    shared::MeterDescription description;
    int index;

private:
    class FrameClock;

    /** The level the display comes to rest at: the target, at least silence. */
    double getSettledLevel() const noexcept;

    double targetLevel = -128.0;
    juce::Rectangle<int> barArea;
    double displayLevel = -128.0;
    int litHeight = 0;
    int frameCounter = 0;
    std::shared_ptr<FrameClock> frameClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseMeterComponent)
};
