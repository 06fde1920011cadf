/*
 * Animates the room view's wave indicators. For each output group it draws one cycle of bar-wave
 * frames, plus a second cycle in the ring colour, at the indicator size times the display scale.
 * Each frame-clock tick advances one shared frame index and hands every listed indicator the image
 * at that index. Meter values feed each indicator's maximum. After each `checkIntervalMs` of ticks
 * that maximum decides whether the indicator fades in or out through the component animator. A
 * scale change from the ScalingWatcher, or a resize reported through the component-listener
 * callback, rebuilds the whole cache. Indicators are not owned, and the list that ticks and meter
 * values use is filled only by `addIndicator`.
 */
#include "OutputWaveManager.h"

#include "app/VexClientApplication.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "windows/WindowIDs.h"
#include "windows/WindowManager.h"

#include <cmath>

namespace
{
/** A display scale that can size a frame: anything not positive or not finite counts as 1. */
float usableScale (float scale)
{
    // `isfinite` also rejects +infinity, which would pass `scale > 0`. So NaN, 0, -2 and infinity
    // all give 1, while 1.5 stays 1.5.
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

// Returns null when there is no application instance or no window manager; the constructor then
// keeps a scale of 1.
ScalingWatcher* findMainWindowScalingWatcher()
{
    if (auto* application = VexClientApplication::getInstance())
        if (auto* windowManager = application->getWindowManager())
            return windowManager->getScalingWatcherOfWindow (Window::IDs::MainWindow);

    return nullptr;
}
} // namespace

// `timerRate` is clamped to at least 1 so that `drawSequence` and `timerCallback` never divide by
// zero. It is declared before `frameClock`, which is built from it.
OutputWaveManager::OutputWaveManager (const shared::MeterGroupDescription& group, long long uid, int key,
                                      juce::Rectangle<int> indicatorBounds, int timerHz, float animationSpeed)
    : timerRate (juce::jmax (1, timerHz))
    , frameClock (timerRate, [this] { timerCallback(); })
    , speed (animationSpeed)
    , indicatorWidth (indicatorBounds.getWidth())
    , indicatorHeight (indicatorBounds.getHeight())
{
    nodeUid = uid;
    deviceKey = key;
    groupIndex = group.key;

    // Takes the scale directly rather than through `scalingChanged`, because the cache is built
    // just below in any case.
    if (auto* watcher = findMainWindowScalingWatcher())
    {
        scalingWatcher = watcher;
        watcher->addListener (this);
        scale = usableScale (watcher->currentScale);
    }

    // The scaled size must exist before the cache, which reads it. For an 18 by 18 indicator at
    // scale 2, frames are 36 by 36.
    updateScaledSize();
    calculateCachedAnimationData();
}

OutputWaveManager::~OutputWaveManager()
{
    // Stopping the clock first keeps a tick from running `timerCallback` on a half-destroyed
    // manager.
    frameClock.stop();

    // The weak reference is null if the watcher was destroyed first, and then there is nothing to
    // unhook.
    if (auto* watcher = scalingWatcher.get())
        watcher->removeListener (this);

    // Only indicators still in the list are unhooked from this manager here.
    for (auto* indicator : indicators)
    {
        indicator->removeManager();
        indicator->removeComponentListener (this);
    }
}

std::unique_ptr<OutputWaveIndicator> OutputWaveManager::createNewIndicator()
{
    auto indicator = std::make_unique<OutputWaveIndicator> (this);
    // A new wave starts invisible; it fades in only once an activity check finds signal on its
    // output.
    indicator->setAlpha (0.0f);
    indicator->addComponentListener (this);
    frameClock.start();

    return indicator;
}

void OutputWaveManager::addIndicator (OutputWaveIndicator* indicator)
{
    if (indicator != nullptr)
    {
        // No duplicate check is made. The list's order matters, because `meterGroupData` gives
        // value i to the indicator at position i.
        indicators.push_back (indicator);
        frameClock.attach (*indicator);
    }
}

void OutputWaveManager::removeIndicator (OutputWaveIndicator* indicator)
{
    if (indicator != nullptr)
        frameClock.detach (*indicator);

    // Erase-remove drops every copy of the pointer, including a null one, which is never detached
    // from the clock.
    indicators.erase (std::remove (indicators.begin(), indicators.end(), indicator), indicators.end());
}

void OutputWaveManager::clearIndicators()
{
    for (auto* indicator : indicators)
        frameClock.detach (*indicator);

    indicators.clear();
}

// The old watcher is unhooked before the new one is taken, so at most one watcher calls back at a
// time.
void OutputWaveManager::setScalingWatcher (ScalingWatcher* watcher)
{
    if (auto* old = scalingWatcher.get())
        old->removeListener (this);

    scalingWatcher = watcher;

    if (watcher != nullptr)
    {
        watcher->addListener (this);
        // Applies the new watcher's scale at once; if it equals the current scale, nothing is
        // redrawn.
        scalingChanged (nullptr, watcher->currentScale);
    }
}

void OutputWaveManager::updateScaledSize()
{
    // Truncates: an 18-pixel indicator at scale 1.25 is 22.5, so 22 pixels.
    scaledWidth = (int) ((float) indicatorWidth * scale);
    scaledHeight = (int) ((float) indicatorHeight * scale);
}

void OutputWaveManager::updateIndicatorsSizeAndRecalculate (const juce::Rectangle<int>& bounds, bool force)
{
    // The same size without `force` changes nothing, so repeated layout passes do not redraw every
    // frame.
    if (!force && bounds.getWidth() == indicatorWidth && bounds.getHeight() == indicatorHeight)
        return;

    indicatorWidth = bounds.getWidth();
    indicatorHeight = bounds.getHeight();
    updateScaledSize();
    calculateCachedAnimationData();
}

std::array<float, 5> OutputWaveManager::getBarPositions (int width, float displayScale)
{
    // The five bars are spread evenly between `inset` and `width - 1 - inset`. For width 18 at
    // scale 1 the span is 15.5, giving x = 0.75, 4.625, 8.5, 12.375 and 16.25.
    const auto inset = 0.75f * displayScale;
    std::array<float, 5> positions{};

    for (size_t k = 0; k < positions.size(); ++k)
        positions[k] = inset + (float) k * ((float) width - 1.0f - 2.0f * inset) / 4.0f;

    return positions;
}

void OutputWaveManager::calculateCachedAnimationData()
{
    // Below the minimum the old cache, `frameCount` and `currentFrame` stay as they were; nothing
    // is cleared.
    if (scaledWidth < minimumFramePixels || scaledHeight < minimumFramePixels)
        return;

    // While this flag is set, `timerCallback` does not hand frames to indicators.
    rebuilding = true;
    frameCache.clear();

    // Every group id from HEIGHTS to HEADPHONES inclusive gets a sequence, in the white or black
    // that reads on its disc.
    for (int g = shared::OutputIds::HEIGHTS; g <= shared::OutputIds::HEADPHONES; ++g)
        frameCache[(shared::OutputIds::OUTPUT_GROUPS) g] = drawSequence (getWaveColour (g), discBarWidth);

    // Inside a bare ring the wave is in the ring's grey, which stands out from the room far less
    // than white or black from a disc: its bars are bolder, so that whole pixels of them show
    // that grey and they stand apart from the mark of a muted speaker in the same ring.
    ringFrames = drawSequence (ringColour, ringBarWidth);
    // All sequences have the same length, because the loop in `drawSequence` depends only on
    // `timerRate` and `speed`. So the ring count serves for every group.
    frameCount = (int) ringFrames.size();

    // Keeps the shared index inside the new sequences when a rebuild shortens them.
    if (currentFrame < 0 || currentFrame >= frameCount)
        currentFrame = 0;

    // Hands out the new frames at once instead of waiting for the next tick.
    updateChildIndicatorsFrames();
    rebuilding = false;
}

std::vector<juce::Image> OutputWaveManager::drawSequence (juce::Colour colour, float barWidth) const
{
    const auto w = scaledWidth, h = scaledHeight;
    // At 25 Hz and speed 0.25 the step is 0.16 rad. The phase then runs 0, 0.16, … up to 6.24,
    // which is 40 frames, a 1.6 s cycle.
    const auto phaseStep = 1.0f / ((float) timerRate * speed);
    // One sine period spans the frame width, so the five bars sit at different points of the wave.
    const auto waveNumber = juce::MathConstants<float>::twoPi / (float) w;
    const auto centre = 0.5f * (float) h;
    // Half-lengths swing between 0.2h and 0.5h. For h = 18 that is 3.6 to 9 pixels, so at its peak
    // a bar fills the frame's height.
    const auto baseHalf = 0.35f * (float) h;
    const auto swing = 0.15f * (float) h;
    const auto thickness = barWidth * scale;
    const auto bars = getBarPositions (w, scale);
    std::vector<juce::Image> sequence;

    // A step that is not positive would never reach the end of the cycle: one frame then.
    for (float phase = 0.0f; phase <= juce::MathConstants<float>::twoPi;
         phase = phaseStep > 0.0f ? phase + phaseStep : juce::MathConstants<float>::twoPi + 1.0f)
    {
        // The `true` argument clears the image, so everything but the bars is transparent.
        juce::Image frame (juce::Image::ARGB, w, h, true);
        {
            // The inner block ends the Graphics context before the image is stored.
            juce::Graphics graphics (frame);
            graphics.setColour (colour);

            for (const auto x : bars)
            {
                const auto half = baseHalf + swing * std::sin (waveNumber * x - phase);
                graphics.drawLine (x, centre - half, x, centre + half, thickness);
            }
        }
        // A juce::Image copy shares its pixels, so every indicator given this frame draws the same
        // bitmap.
        sequence.push_back (frame);
    }

    return sequence;
}

void OutputWaveManager::setRingColour (juce::Colour colour)
{
    // An unchanged colour redraws nothing.
    if (colour == ringColour)
        return;

    ringColour = colour;

    // Only the ring's sequence changes; one drawn at a size too small keeps none.
    if (scaledWidth < minimumFramePixels || scaledHeight < minimumFramePixels)
        return;

    // Only the ring sequence changes length-free: `frameCount` and the group frames are left as
    // they are.
    ringFrames = drawSequence (ringColour, ringBarWidth);
    updateChildIndicatorsFrames();
}

juce::Colour OutputWaveManager::getWaveColour (int group)
{
    // The wave runs on the disc of every speaker that plays, soloed or not: it takes the plain
    // colour that reads best on the group's. The fronts' disc, lightened on the dark background,
    // still reads white best; group 5's translucent light grey is taken as drawn opaque.
    const auto disc = VEX::getSpeakerGroupColour (group).withAlpha (1.0f);
    const auto white = juce::Colours::white, black = juce::Colours::black;
    // Ties go to white, because the comparison is `>=`.
    return ColourContrast::ratio (white, disc) >= ColourContrast::ratio (black, disc) ? white : black;
}

const std::vector<juce::Image>& OutputWaveManager::getFrames (shared::OutputIds::OUTPUT_GROUPS group) const
{
    // A static empty vector lets a missing group return a reference that stays valid.
    static const std::vector<juce::Image> none;
    const auto found = frameCache.find (group);
    return found != frameCache.end() ? found->second : none;
}

void OutputWaveManager::updateChildIndicatorsFrames()
{
    // An empty cache means the size was always below the minimum, so there is nothing to hand out.
    if (indicators.empty() || frameCache.empty())
        return;

    for (auto* indicator : indicators)
    {
        // An indicator whose group has no cached sequence is skipped, even if it sits on a ring.
        const auto found = frameCache.find (indicator->getGroupType());

        if (found == frameCache.end())
            continue;

        const auto& sequence = indicator->isOnRing() ? ringFrames : found->second;

        // The range check covers an index left over from a longer sequence.
        if (currentFrame >= 0 && currentFrame < (int) sequence.size())
            indicator->updateAnimationFrameAndRepaint (sequence[(size_t) currentFrame], scale);
    }
}

bool OutputWaveManager::isActiveLevel (int rawValue)
{
    // Zero and negative values are rejected before `log10`, which would give minus infinity for 0.
    if (rawValue <= 0)
        return false;

    // The level is in dB below full scale, and -66 dB is the threshold. Raw 33 gives about -65.96
    // dB and counts as active; raw 32 gives about -66.2 dB and does not.
    const auto level = juce::jmax (-128.0, 20.0 * std::log10 ((double) rawValue / 65535.0));
    return level > -66.0;
}

void OutputWaveManager::meterGroupData (const juce::Array<juce::var>& values)
{
    // Values and indicators are paired by position; whichever list is longer has its extra entries
    // ignored.
    const auto count = juce::jmin ((int) indicators.size(), values.size());

    for (int i = 0; i < count; ++i)
    {
        const auto value = (int) values.getReference (i);

        // Quiet values are not passed on, so they never lower the maximum gathered since the last
        // check.
        if (isActiveLevel (value))
            indicators[(size_t) i]->updateMaxMeterValue (value);
    }
}

void OutputWaveManager::fadeTo (OutputWaveIndicator& indicator, int durationMs)
{
    // The bounds passed are the current ones, so only alpha animates. `getTargetAlpha` true means
    // a fade to 1, and false a fade to 0.
    animator.animateComponent (&indicator, indicator.getBounds(), indicator.getTargetAlpha() ? 1.0f : 0.0f, durationMs,
                               false, 0.0, 0.0);
}

void OutputWaveManager::timerCallback()
{
    // At 25 Hz each tick adds 40 ms, so the check runs on every 13th tick (520 > 500). The sum is
    // truncated on each tick.
    elapsed = (int) ((float) elapsed + 1000.0f / (float) timerRate);

    // Wraps on an empty cache too, so that the next rebuild finds the index inside its sequence.
    if (++currentFrame >= frameCount)
        currentFrame = 0;

    if (elapsed > checkIntervalMs)
    {
        for (auto* indicator : indicators)
        {
            // A positive value from the indicator since the last check turns its target on;
            // otherwise its target is off.
            const auto target = indicator->resetAndGetMaxValue() > 0 ? 1.0f : 0.0f;

            // A fade starts only when the target flips, so a steady output keeps its running fade.
            if ((target != 0.0f) != indicator->getTargetAlpha())
            {
                indicator->setTargetAlpha (target);
                fadeTo (*indicator, fadeMs);
            }
        }

        // Any overshoot past the interval is dropped rather than carried over.
        elapsed = 0;
    }

    // Skipped during a rebuild, which hands out frames itself once it is done.
    if (!rebuilding)
        updateChildIndicatorsFrames();
}

void OutputWaveManager::scalingChanged (juce::Component*, const float& newScale)
{
    const auto usable = usableScale (newScale);

    // Invalid scales map to 1 first, so a NaN report after a scale of 1 redraws nothing.
    if (usable == scale)
        return;

    scale = usable;
    updateScaledSize();
    calculateCachedAnimationData();
}

int OutputWaveManager::getRestartFadeMs (float currentAlpha, bool targetOn)
{
    // With `fadeMs` 220 and alpha 0.25, a fade towards on takes 165 ms and a fade towards off
    // takes 55 ms. Out-of-range alphas are clamped first.
    const auto alpha = juce::jlimit (0.0f, 1.0f, currentAlpha);
    return (int) ((float) fadeMs * (targetOn ? 1.0f - alpha : alpha));
}

void OutputWaveManager::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    auto* indicator = dynamic_cast<OutputWaveIndicator*> (&component);

    // Components that are not listed indicators of this manager are ignored.
    if (indicator == nullptr || std::find (indicators.begin(), indicators.end(), indicator) == indicators.end())
        return;

    // The animator also drives bounds. A fade started before the move would pull the indicator
    // back to its old place, so the fade is cancelled where it stands and restarted from the new
    // bounds for the remaining time.
    const auto duration = getRestartFadeMs (indicator->getAlpha(), indicator->getTargetAlpha());
    animator.cancelAnimation (indicator, false);
    fadeTo (*indicator, duration);

    // A new size on one indicator redraws the shared frames for all of them.
    if (wasResized && (indicator->getWidth() != indicatorWidth || indicator->getHeight() != indicatorHeight))
        updateIndicatorsSizeAndRecalculate (indicator->getBounds(), false);
}
