// The output waves: frames drawn once per group colour and display scale, ticks that only swap
// frames, the activity check with its fades, the scale and size rules and the teardown order.

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "room/OutputWaveIndicator.h"
#include "room/OutputWaveManager.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using corvane::test::RepaintCounter;
using Groups = shared::OutputIds::OUTPUT_GROUPS;

/** A manager with the room view's values for a square of the given size, and its indicators. */
struct WaveFixture
{
    explicit WaveFixture (int size = 18, int count = 3)
        : manager (shared::MeterGroupDescription ("Outputs", count, {}, 1), 7001, 1, {0, 0, size, size}, 25, 0.25f)
    {
        for (int i = 0; i < count; ++i)
        {
            indicators.push_back (manager.createNewIndicator());
            indicators.back()->setBounds (20 * i, 0, size, size);
        }

        manager.getFrameClock().stop(); // the tests tick by hand unless they pump the real clock
    }

    void tick (int n)
    {
        for (int i = 0; i < n; ++i)
            manager.timerCallback();
    }

    OutputWaveManager manager;
    std::vector<std::unique_ptr<OutputWaveIndicator>> indicators;
};

TEST (OutputWaveManager, DrawsFortyFramesPerGroupOnceAndTicksOnlySwapThem)
{
    WaveFixture f;
    EXPECT_EQ (f.manager.getFrameCount(), 40); // phase step 1 / (25 * 0.25) = 0.16 over 2 pi
    EXPECT_EQ (f.manager.nodeUid, 7001);
    EXPECT_EQ (f.manager.groupIndex, 1);

    std::vector<const void*> pixels;

    for (int g = 0; g <= 5; ++g)
    {
        ASSERT_EQ (f.manager.getFrames ((Groups) g).size(), 40u) << g;

        for (const auto& frame : f.manager.getFrames ((Groups) g))
            pixels.push_back (frame.getPixelData());
    }

    EXPECT_TRUE (f.manager.getFrames ((Groups) 6).empty());

    f.tick (45);
    EXPECT_EQ (f.manager.getCurrentFrame(), 5);
    size_t i = 0;

    for (int g = 0; g <= 5; ++g)
        for (const auto& frame : f.manager.getFrames ((Groups) g))
            EXPECT_EQ (frame.getPixelData(), pixels[i++]) << "a tick redrew a frame";

    // Every indicator shows the current frame of its group's sequence.
    f.indicators[1]->setGroupType (shared::OutputIds::FRONTS);
    f.tick (1);
    EXPECT_EQ (f.indicators[0]->getCurrentFrame(), f.manager.getFrames (shared::OutputIds::noSpeakerGroup)[6]);
    EXPECT_EQ (f.indicators[1]->getCurrentFrame(), f.manager.getFrames (shared::OutputIds::FRONTS)[6]);

    // A group without a sequence keeps the frame it had.
    f.indicators[2]->setGroupType ((Groups) 9);
    const auto kept = f.indicators[2]->getCurrentFrame();
    f.tick (1);
    EXPECT_EQ (f.indicators[2]->getCurrentFrame(), kept);
}

TEST (OutputWaveManager, FramesDrawFiveBarsInAColourThatReadsOnTheSoloedDisc)
{
    WaveFixture f (40);
    const auto bars = OutputWaveManager::getBarPositions (40, 1.0f);
    EXPECT_FLOAT_EQ (bars[0], 0.75f);
    EXPECT_FLOAT_EQ (bars[4], 38.25f); // W - 1 - inset: the outer bars touch the edges
    EXPECT_FLOAT_EQ (bars[2], 19.5f);

    // A playing speaker's wave runs over its disc of the group's colour (the fronts' lightened on
    // the dark background), soloed or not: it is drawn white or black, whichever stands out from
    // that disc; over the light grey of speakers outside the groups it is black. The wave of a
    // speaker that a solo dims runs inside its bare ring, in the ring's colour.
    const auto darkRoom = juce::Colour (0xff1b1b19);

    for (const auto group : {shared::OutputIds::HEIGHTS, shared::OutputIds::SIDES, shared::OutputIds::FRONTS,
                             shared::OutputIds::SUBS, shared::OutputIds::STEREO, shared::OutputIds::noSpeakerGroup})
    {
        SCOPED_TRACE ((int) group);
        corvane::test::PixelProbe frame (f.manager.getFrames (group)[0]);
        const auto colour = OutputWaveManager::getWaveColour (group);
        const auto disc = VEX::getSpeakerGroupColour (group).withAlpha (1.0f);
        EXPECT_GE (ColourContrast::ratio (colour, disc), 4.0);
        EXPECT_GE (ColourContrast::ratio (colour, VEX::getIndicatorColourOn (disc, darkRoom)), 3.0);

        // The middle of every bar is covered (its half-length is at least 0.2 H), the space
        // halfway between two bars is transparent.
        EXPECT_TRUE (corvane::test::PixelProbe::isClose (frame.at ((int) bars[2], 20), colour, 40))
            << frame.at ((int) bars[2], 20).toString();
        EXPECT_EQ (frame.at ((int) ((bars[1] + bars[2]) / 2.0f), 20).getAlpha(), 0);
        EXPECT_EQ (frame.at ((int) ((bars[2] + bars[3]) / 2.0f), 20).getAlpha(), 0);
    }

    const juce::Colour ring (0xff6b6b6a);
    f.manager.setRingColour (ring);
    ASSERT_EQ (f.manager.getRingFrames().size(), 40u);
    EXPECT_TRUE (corvane::test::PixelProbe::isClose (
        corvane::test::PixelProbe (f.manager.getRingFrames()[0]).at ((int) bars[2], 20), ring, 40));
    f.indicators[0]->setOnRing (true);
    f.tick (1);
    EXPECT_EQ (f.indicators[0]->getCurrentFrame(), f.manager.getRingFrames()[(size_t) f.manager.getCurrentFrame()]);
}

TEST (OutputWaveManager, SmallIndicatorsGetNoFramesAndTheIndexStaysInRange)
{
    WaveFixture f (6);
    EXPECT_EQ (f.manager.getFrameCount(), 0);
    EXPECT_TRUE (f.manager.getFrames (shared::OutputIds::noSpeakerGroup).empty());
    f.tick (100);
    EXPECT_EQ (f.manager.getCurrentFrame(), 0);
    EXPECT_FALSE (f.indicators[0]->getCurrentFrame().isValid());

    // The next size that fits builds the frames and hands out a valid one.
    f.manager.updateIndicatorsSizeAndRecalculate ({0, 0, 18, 18}, false);
    ASSERT_EQ (f.manager.getFrameCount(), 40);
    f.tick (3);
    EXPECT_TRUE (f.indicators[0]->getCurrentFrame().isValid());
    EXPECT_EQ (f.indicators[0]->getCurrentFrame(), f.manager.getFrames (shared::OutputIds::noSpeakerGroup)[3]);

    // Shrinking under 8 pixels keeps the old frames.
    f.manager.updateIndicatorsSizeAndRecalculate ({0, 0, 7, 7}, false);
    EXPECT_EQ (f.manager.getFrameCount(), 40);
}

TEST (OutputWaveManager, MeterValuesAboveMinus66DbLightTheWaveAtTheNextCheck)
{
    struct Case
    {
        const char* name;
        juce::Array<juce::var> values;
        bool first, second, third;
    };

    const Case cases[] = {
        {"33 active, 32 not", {33, 32, 0}, true, false, false},
        {"full scale and beyond", {65535, 70000, 1}, true, true, false},
        {"negative and text", {-5, "loud", juce::var()}, false, false, false},
        {"short list", {1000}, true, false, false},
        {"long list", {0, 0, 1000, 1000, 1000}, false, false, true},
        {"fractions", {33.9, 32.9, 0.5}, true, false, false},
    };

    EXPECT_TRUE (OutputWaveManager::isActiveLevel (33));
    EXPECT_FALSE (OutputWaveManager::isActiveLevel (32));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WaveFixture f;
        f.manager.meterGroupData (c.values);
        f.tick (12); // 480 ms: no check yet
        EXPECT_FALSE (f.indicators[0]->getTargetAlpha() || f.indicators[1]->getTargetAlpha());
        f.tick (1); // 520 ms: the 13th tick checks
        EXPECT_EQ (f.indicators[0]->getTargetAlpha(), c.first);
        EXPECT_EQ (f.indicators[1]->getTargetAlpha(), c.second);
        EXPECT_EQ (f.indicators[2]->getTargetAlpha(), c.third);

        for (auto& indicator : f.indicators)
            EXPECT_EQ (indicator->getMaxMeterValue(), 0) << "the maximum is reset at the check";
    }
}

TEST (OutputWaveManager, ABurstIsHeldUntilTheCheckAndSilenceFadesOut)
{
    WaveFixture f;
    f.manager.meterGroupData ({5000, 0, 0}); // one burst in the first tick
    f.tick (1);
    f.manager.meterGroupData ({0, 0, 0});
    f.tick (12);
    ASSERT_TRUE (f.indicators[0]->getTargetAlpha());
    auto& animator = f.manager.getAnimator();
    EXPECT_TRUE (animator.isAnimating (f.indicators[0].get()));
    EXPECT_EQ (animator.getComponentDestination (f.indicators[0].get()), f.indicators[0]->getBounds());
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return f.indicators[0]->getAlpha() == 1.0f; }));

    f.tick (13); // a silent interval
    EXPECT_FALSE (f.indicators[0]->getTargetAlpha());
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return f.indicators[0]->getAlpha() == 0.0f; }));
}

TEST (OutputWaveManager, OnlyAWaveThatShowsAsksForARepaintEachTick)
{
    // A silent output's wave is fully transparent: repainting it 25 times a second would redraw
    // only its button and the room beneath it.
    WaveFixture f;
    std::vector<RepaintCounter*> counters;

    for (auto& indicator : f.indicators)
    {
        indicator->setVisible (true);
        counters.push_back (new RepaintCounter (*indicator));
        indicator->setCachedComponentImage (counters.back()); // owned by the indicator
        counters.back()->clear();                             // the installation's own repaint
    }

    f.tick (13);
    for (auto* counter : counters)
        EXPECT_EQ (counter->requests, 0);

    // Output 0 carries signal: its wave fades in and then repaints with every tick, alone.
    f.manager.meterGroupData ({5000, 0, 0});
    f.tick (13);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return f.indicators[0]->getAlpha() == 1.0f; }));

    for (auto* counter : counters)
        counter->clear();

    f.tick (3);
    EXPECT_EQ (counters[0]->requests, 3);
    EXPECT_EQ (counters[1]->requests, 0);
    EXPECT_EQ (counters[2]->requests, 0);
}

TEST (OutputWaveManager, TheRealTimerStepsTheFrames)
{
    WaveFixture f;
    f.manager.getFrameClock().start();
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return f.manager.getCurrentFrame() >= 3; }));
}

// Indicators on a shown window step on the window's refresh, with no timer of the manager's own.
TEST (OutputWaveManager, IndicatorsOnAShownWindowStepOnItsRefresh)
{
    corvane::test::tolerateXErrors();
    WaveFixture f;
    juce::Component window;
    window.setBounds (100, 100, 80, 40);

    for (auto& indicator : f.indicators)
        window.addAndMakeVisible (*indicator);

    window.addToDesktop (0);
    window.setVisible (true);
    f.manager.getFrameClock().start();
    EXPECT_TRUE (f.manager.getFrameClock().isOnWindowRefresh());
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return f.manager.getCurrentFrame() >= 3; }));
}

TEST (OutputWaveManager, ResizeRestartsTheFadeFromTheCurrentAlpha)
{
    struct Case
    {
        float alpha;
        bool target;
        int ms;
    };

    const Case cases[] = {{0.0f, true, 220},  {0.25f, true, 165}, {1.0f, true, 0},
                          {1.0f, false, 220}, {0.25f, false, 55}, {0.0f, false, 0}};

    for (const auto& c : cases)
        EXPECT_EQ (OutputWaveManager::getRestartFadeMs (c.alpha, c.target), c.ms) << c.alpha << " " << c.target;

    // A resize of the indicators rebuilds the frames at the new size, once.
    WaveFixture f;
    f.indicators[0]->setTargetAlpha (1.0f);
    f.indicators[0]->setBounds (0, 0, 24, 24);
    EXPECT_EQ (f.manager.getScaledSize(), juce::Point<int> (24, 24));
    EXPECT_EQ (f.manager.getFrames (shared::OutputIds::STEREO)[0].getWidth(), 24);
    EXPECT_TRUE (f.manager.getAnimator().isAnimating (f.indicators[0].get()));
    EXPECT_EQ (f.manager.getAnimator().getComponentDestination (f.indicators[0].get()),
               juce::Rectangle<int> (0, 0, 24, 24));

    const auto* first = f.manager.getFrames (shared::OutputIds::STEREO)[0].getPixelData();
    f.indicators[1]->setBounds (20, 0, 24, 24);
    EXPECT_EQ (f.manager.getFrames (shared::OutputIds::STEREO)[0].getPixelData(), first) << "rebuilt twice";
}

TEST (OutputWaveManager, ScaleChangesRebuildAtThePixelSizeAndBadScalesCountAsOne)
{
    struct Case
    {
        float scale;
        int pixels;
    };

    const Case cases[] = {{2.0f, 36},  {1.5f, 27},           {0.0f, 18},
                          {-2.0f, 18}, {std::nanf (""), 18}, {std::numeric_limits<float>::infinity(), 18}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        WaveFixture f;
        f.manager.scalingChanged (nullptr, c.scale);
        EXPECT_EQ (f.manager.getScaledSize(), juce::Point<int> (c.pixels, c.pixels));
        EXPECT_EQ (f.manager.getFrames (shared::OutputIds::SIDES)[0].getWidth(), c.pixels);
        EXPECT_FALSE (std::isnan (f.manager.getScale()));
        EXPECT_EQ (f.manager.getFrameCount(), 40);
    }
}

TEST (OutputWaveManager, TeardownInEitherOrderLeavesNoDanglingLinks)
{
    // The manager goes first: its indicators forget it.
    auto f = std::make_unique<WaveFixture>();
    auto indicators = std::move (f->indicators);
    f.reset();

    for (auto& indicator : indicators)
        EXPECT_EQ (indicator->getManager(), nullptr);

    indicators.clear();

    // The indicators go first: the manager forgets them.
    WaveFixture g;
    g.indicators.erase (g.indicators.begin());
    EXPECT_EQ (g.manager.getIndicators().size(), 2u);
    g.manager.meterGroupData ({1000, 1000, 1000});
    g.tick (13);

    // The scaling watcher goes first: the manager never touches it again.
    juce::Component window;
    auto watcher = std::make_unique<ScalingWatcher> (&window, nullptr);
    auto manager = std::make_unique<OutputWaveManager> (shared::MeterGroupDescription ("Outputs", 1, {}, 1), 1, 1,
                                                        juce::Rectangle<int> (0, 0, 18, 18), 25, 0.25f);
    manager->setScalingWatcher (watcher.get());
    watcher->listeners.call ([] (ScalingWatcher::Listener& l) { l.scalingChanged (nullptr, 2.0f); });
    EXPECT_EQ (manager->getScaledSize(), juce::Point<int> (36, 36));
    watcher.reset();
    manager.reset();
}

TEST (OutputWaveManager, AWaveOutsideTheGroupsKeepsPaintingItsFrameAfterARebuild)
{
    // A soloed output whose group has no sequence keeps the frame it had; rebuilding the cache
    // must leave that frame whole for the indicator's next paint.
    struct Case
    {
        const char* rebuild;
        std::function<void (OutputWaveManager&)> run;
    };

    const Case cases[] = {
        {"new size",
         [] (OutputWaveManager& m) {
             m.updateIndicatorsSizeAndRecalculate ({0, 0, 20, 20}, false);
         }},
        {"forced",
         [] (OutputWaveManager& m) {
             m.updateIndicatorsSizeAndRecalculate ({0, 0, 18, 18}, true);
         }},
        {"display scale", [] (OutputWaveManager& m) { m.scalingChanged (nullptr, 2.0f); }},
    };

    const auto paint = [] (OutputWaveIndicator& indicator)
    {
        juce::Image canvas (juce::Image::ARGB, 18, 18, true);
        {
            juce::Graphics g (canvas);
            indicator.paint (g);
        }
        return canvas;
    };

    // The middle bar of a frame crosses the centre.
    const auto middle = (int) OutputWaveManager::getBarPositions (18, 1.0f)[2];

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rebuild);
        WaveFixture f;
        auto& indicator = *f.indicators[0];
        indicator.setTargetAlpha (1.0f);
        indicator.setVisible (true);
        f.tick (1);
        const auto before = corvane::test::PixelProbe (paint (indicator)).at (middle, 9);
        ASSERT_GT (before.getAlpha(), 0);

        indicator.setGroupType ((Groups) 9);
        c.run (f.manager);
        f.tick (1);
        EXPECT_EQ (corvane::test::PixelProbe (paint (indicator)).at (middle, 9), before);
    }
}
} // namespace
