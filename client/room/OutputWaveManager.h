#pragma once

#include "OutputWaveIndicator.h"
#include "meters/MeterClient.h"
#include "meters/MeterGroupDescription.h"
#include "model/OutputIds.h"
#include "widgets/VBlankFrameClock.h"
#include "windows/ScalingWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

/** Drives the wave indicators of the room view: takes the output meter group's values, decides
    about every half second which outputs carry signal and fades their waves in or out, and steps
    every wave through frames drawn once per group colour and display scale, so that a tick only
    hands each indicator a shared image handle. The ticks ride on the refresh of the window that
    shows the indicators (see VBlankFrameClock). */
class OutputWaveManager : public shared::MeterClient::Listener,
                          public ScalingWatcher::Listener,
                          public juce::ComponentListener
{
public:
    /** Only the size of `indicatorBounds` is used. Follows the scale of the running application's
        main window when there is one. */
    OutputWaveManager (const shared::MeterGroupDescription& group, long long nodeUid, int deviceKey,
                       juce::Rectangle<int> indicatorBounds, int timerHz, float speed);
    ~OutputWaveManager() override;

    /** A new indicator fed by this manager; starts the animation. */
    std::unique_ptr<OutputWaveIndicator> createNewIndicator();

    void addIndicator (OutputWaveIndicator*);
    void removeIndicator (OutputWaveIndicator*);
    void clearIndicators();
    const std::vector<OutputWaveIndicator*>& getIndicators() const noexcept { return indicators; }

    /** Takes the size and rebuilds the frames when it changed or when forced. */
    void updateIndicatorsSizeAndRecalculate (const juce::Rectangle<int>& bounds, bool force);

    /** Draws every frame of every group colour at the scaled size (nothing under 8 pixels). */
    void calculateCachedAnimationData();

    /** Hands every indicator the current frame of its group's sequence. */
    void updateChildIndicatorsFrames();

    /** Follows another scaling watcher (null: none); the watcher may go before this manager. */
    void setScalingWatcher (ScalingWatcher*);

    void meterGroupData (const juce::Array<juce::var>& values) override;

    /** One tick: the next frame, and every half second the activity check. Public, so that ticks
        can be stepped without the clock. */
    void timerCallback();

    /** The clock of the ticks: it starts with the first indicator. */
    VBlankFrameClock& getFrameClock() noexcept { return frameClock; }
    void scalingChanged (juce::Component*, const float& scale) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    int getFrameCount() const noexcept { return frameCount; }
    int getCurrentFrame() const noexcept { return currentFrame; }
    float getScale() const noexcept { return scale; }
    juce::Point<int> getScaledSize() const noexcept { return {scaledWidth, scaledHeight}; }
    /** The cached frames of a group, empty when there are none. */
    const std::vector<juce::Image>& getFrames (shared::OutputIds::OUTPUT_GROUPS group) const;

    /** The cached frames of the waves that run inside a bare ring, in the ring's colour. */
    const std::vector<juce::Image>& getRingFrames() const noexcept { return ringFrames; }

    /** The colour of the bare ring of a speaker dimmed by another's solo, which its wave takes:
        the theme's, so that the wave stands out from the room inside the ring as the ring does.
        A new colour redraws the frames. */
    void setRingColour (juce::Colour);
    juce::Colour getRingColour() const noexcept { return ringColour; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }

    /** The x positions of the five bars in a frame of the given pixel width and display scale. */
    static std::array<float, 5> getBarPositions (int width, float scale);

    /** How long a fade restarted at this alpha takes to reach its target. */
    static int getRestartFadeMs (float currentAlpha, bool targetOn);

    /** The colour of a group's wave over a disc of the group's colour: white or black,
        whichever stands out more from it (the light grey of group 5 and any other value too). */
    static juce::Colour getWaveColour (int group);

    /** A raw meter value (0 to 65535 full scale) that marks its output as carrying signal. */
    static bool isActiveLevel (int rawValue);

    static constexpr int minimumFramePixels = 8;
    static constexpr int fadeMs = 220;
    static constexpr int checkIntervalMs = 500;

    /** The width of the bars, in logical pixels, on a disc and inside a bare ring. */
    static constexpr float discBarWidth = 1.5f, ringBarWidth = 2.0f;

private:
    void updateScaledSize();
    void fadeTo (OutputWaveIndicator&, int durationMs);
    std::vector<juce::Image> drawSequence (juce::Colour, float barWidth) const;

    std::vector<OutputWaveIndicator*> indicators;
    int timerRate;
    VBlankFrameClock frameClock;
    float speed;
    std::map<shared::OutputIds::OUTPUT_GROUPS, std::vector<juce::Image>> frameCache;
    std::vector<juce::Image> ringFrames;
    juce::Colour ringColour{0xff808080};
    int frameCount = 0;
    int currentFrame = 0;
    int indicatorWidth = 0, indicatorHeight = 0;
    int scaledWidth = 0, scaledHeight = 0;
    float scale = 1.0f;
    juce::WeakReference<ScalingWatcher> scalingWatcher;
    juce::ComponentAnimator animator;
    int elapsed = 0;
    bool rebuilding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputWaveManager)
};
