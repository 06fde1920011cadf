#pragma once

#include "model/OutputIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class OutputWaveManager;

/** The small animated wave over one output button: paints the frame its manager hands it, scaled
    back from display pixels to its logical bounds, while its output counts as active. */
class OutputWaveIndicator : public juce::Component
{
public:
    /** Registers itself with the manager when there is one. */
    explicit OutputWaveIndicator (OutputWaveManager* manager);
    ~OutputWaveIndicator() override;

    void paint (juce::Graphics&) override;
    void moved() override;
    void resized() override;

    /** Forgets the manager (called by the manager as it goes). */
    void removeManager() noexcept { manager = nullptr; }
    OutputWaveManager* getManager() const noexcept { return manager; }

    /** Shows this frame of the manager's cache, rendered at the given display scale. The
        indicator shares the frame's pixels, so a rebuild of the cache never takes them away
        from under a paint; it repaints only while the wave can be seen. */
    void updateAnimationFrameAndRepaint (const juce::Image& frame, const float& scale);
    const juce::Image& getCurrentFrame() const noexcept { return currentFrame; }

    /** Keeps the highest qualifying raw meter value until the next activity check. */
    void updateMaxMeterValue (const int& value);
    int resetAndGetMaxValue();
    int getMaxMeterValue() const noexcept { return maxMeterValue; }

    bool getTargetAlpha() const noexcept { return targetAlpha != 0.0f; }
    void setTargetAlpha (float alpha) noexcept { targetAlpha = alpha; }

    /** The circle, in the parent's coordinates, within which the wave shows (its output
        button's disc); an empty one hides the wave. Unset, the wave shows whole. */
    void setWindow (juce::Rectangle<float> circleInParent);
    const std::optional<juce::Rectangle<float>>& getWindow() const noexcept { return window; }

    /** Whether the paint clips the wave to its window: only where the window does not hold the
        whole square of the wave (a soloed speaker's smaller disc). */
    bool isClipped() const noexcept { return clipped; }

    /** The frame sequence (colour) to show: the group of the disc the wave runs on. */
    void setGroupType (const shared::OutputIds::OUTPUT_GROUPS& group) noexcept { groupType = group; }
    shared::OutputIds::OUTPUT_GROUPS getGroupType() const noexcept { return groupType; }

    /** Whether the wave runs inside a bare ring (a speaker dimmed by another's solo) rather than on
        a disc: it then takes the ring's colour. */
    void setOnRing (bool shouldBeOnRing) noexcept { onRing = shouldBeOnRing; }
    bool isOnRing() const noexcept { return onRing; }

private:
    void updateClip();

    juce::Image currentFrame;
    float scale = 1.0f;
    float inverseScale = 1.0f;
    int maxMeterValue = 0;
    shared::OutputIds::OUTPUT_GROUPS groupType = shared::OutputIds::noSpeakerGroup;
    float targetAlpha = 0.0f;
    bool onRing = false;
    std::optional<juce::Rectangle<float>> window;
    bool clipped = false;
    juce::Path clipCircle; ///< the window in this component's coordinates, while clipped
    OutputWaveManager* manager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputWaveIndicator)
};
