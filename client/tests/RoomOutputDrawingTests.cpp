// How the look-and-feel draws a room output button: disc, ring and halo by its state code.

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"
#include "room/OutputWaveManager.h"
#include "room/RoomPanel.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::PixelProbe;
using State = RoomOutputButton::ButtonState;

TEST (RoomOutputDrawing, DiscRingAndHaloByState)
{
    struct Case
    {
        const char* name;
        bool selected, muted, soloed, mutedBySolo, setup;
        bool ring, discInGroupColour, markedMuted, halo;
    };

    // A muted speaker is a ring in the theme's "off" grey marked with an "M" in its caption's
    // colour, one dimmed by another's solo a bare ring in that grey, so the two read apart and
    // from a playing one's disc; a soloed one a ring around a smaller disc of its colour.
    const Case cases[] = {
        {"0 normal", false, false, false, false, false, false, true, false, false},
        {"0 muted by solo", false, false, false, true, false, true, false, false, false},
        {"1 soloed", false, false, true, false, false, true, true, false, false},
        {"2 muted", false, true, false, false, false, false, false, true, false},
        {"3 selected", true, false, false, false, false, false, true, false, false},
        {"3 selected, muted by solo", true, false, false, true, false, true, false, false, false},
        {"3 selected with halo", true, false, false, false, true, false, true, false, true},
        {"4 selected muted", true, true, false, false, false, false, false, true, false},
        {"5 selected soloed with halo", true, false, true, false, true, true, true, false, true},
    };

    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        corvane::test::ScopedTheme scopedTheme (theme);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (corvane::test::ScopedTheme::getName (theme) + " " + c.name);
            RoomPanel room (juce::ValueTree ("MainWindow"), true, -1, -1);
            room.setupPanelVisiblityChange (c.setup);
            RoomOutputButton button (&room, shared::OutputIds::SIDES, 2, "");
            RoomPanel::setUpButtonStyle (button, VEX::ButtonStyle::roomOutput, VEX::getSpeakerGroupColour (1));
            button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff343434));
            button.updateMutedState (c.muted);
            button.updateSoloState (c.soloed);
            button.setToggleState (c.selected, juce::dontSendNotification);
            button.mutedBySolo = c.mutedBySolo;
            button.setSize (62, 74); // w = 60, h = 72 inside; h2 = 60, s = 60, d = 36
            PixelProbe probe (corvane::test::OffscreenRenderer::render (button));

            const auto group = VEX::getSpeakerGroupColour (1);
            const auto off = scopedTheme.getLookAndFeel().findColour (VEX::roomOutputOffColourId);
            const auto ringColour = c.mutedBySolo ? off : group;
            const juce::Point<int> centre (31, 31);
            const auto discRadius = 18.0f, haloRadius = 30.0f;

            const auto centreColour = probe.at (centre.x, centre.y);
            EXPECT_EQ (PixelProbe::isClose (centreColour, group), c.discInGroupColour) << centreColour.toString();

            // A muted speaker is marked inside its ring, not struck through from its lower left to
            // its upper right (the polarity symbol): the letter's ink in the caption's colour
            // fills the middle, the diagonal beyond it is hollow, the rim is "off" grey.
            const auto caption =
                button.findColour (c.selected ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
            int captionInk = 0;

            for (int y = centre.y - 8; y <= centre.y + 8; ++y)
                for (int x = centre.x - 10; x <= centre.x + 10; ++x)
                    captionInk += PixelProbe::isClose (probe.at (x, y), caption, 40) ? 1 : 0;

            EXPECT_EQ (captionInk > 30, c.markedMuted) << captionInk;

            if (c.markedMuted)
            {
                for (const auto corner : {juce::Point<int> (-9, 9), juce::Point<int> (9, -9)})
                    EXPECT_EQ (probe.at (centre.x + corner.x, centre.y + corner.y).getAlpha(), 0);

                const auto rim = probe.at (centre.x + (int) discRadius - 1, centre.y);
                EXPECT_TRUE (PixelProbe::isClose (rim, off, 60)) << rim.toString();
            }

            if (c.ring)
            {
                // A hollow ring's centre shows the background; its rim is drawn 2 pixels wide, and
                // within it a gap shows the background around a soloed speaker's disc.
                if (!c.discInGroupColour)
                {
                    EXPECT_EQ (centreColour.getAlpha(), 0);
                }

                const auto rim = probe.at (centre.x + (int) discRadius - 1, centre.y);
                EXPECT_TRUE (PixelProbe::isClose (rim, ringColour, 60)) << rim.toString();
                EXPECT_EQ (probe.at (centre.x + (int) discRadius - 4, centre.y).getAlpha(), 0);
            }

            // Between the diameters d and s: the halo at half alpha, or nothing.
            const auto between = probe.at (centre.x + (int) ((discRadius + haloRadius) / 2.0f), centre.y);

            if (c.halo)
            {
                EXPECT_NEAR (between.getAlpha(), 128, 3);
                EXPECT_TRUE (PixelProbe::isClose (between.withAlpha ((juce::uint8) 255), group, 6))
                    << between.toString();
            }
            else
            {
                EXPECT_EQ (between.getAlpha(), 0) << between.toString();
            }
        }
    }
}

/** A speaker with its wave over it, placed as the room view places them, on the room's
    background. */
struct SpeakerWithWave : juce::Component
{
    SpeakerWithWave()
        : manager (shared::MeterGroupDescription ("Outputs", 1, {}, 1), 7001, 1, {0, 0, 18, 18}, 25, 0.25f)
        , button (nullptr, shared::OutputIds::SIDES, 5, "LS")
        , wave (manager.createNewIndicator())
    {
        manager.getFrameClock().stop();
        RoomPanel::setUpButtonStyle (button, VEX::ButtonStyle::roomOutput, VEX::getSpeakerGroupColour (1));
        addAndMakeVisible (button);
        addAndMakeVisible (*wave);
        button.setBounds (10, 6, 60, 72);
        wave->setBounds (10 + (60 - 18) / 2, 6 + (72 - RoomPanel::captionHeight - 18) / 2, 18, 18);
        button.setIndicator (wave.get());
        manager.setRingColour (findColour (VEX::roomOutputOffColourId));
        wave->setTargetAlpha (1.0f);
        wave->setAlpha (1.0f);
        setSize (80, 90);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (VEX::panelBackgroundColourId)); }

    OutputWaveManager manager;
    RoomOutputButton button;
    std::unique_ptr<OutputWaveIndicator> wave;
};

// The wave of a playing speaker runs on its disc; a soloed speaker's inside the smaller disc
// within its ring; a speaker dimmed by a solo keeps its wave inside its ring. In every frame the
// wave stands out at 3:1 from what it runs on. A muted speaker plays nothing and shows none.
TEST (RoomOutputDrawing, TheWaveRunsInsideItsSpeakersDiscAndNotOverAMutedOne)
{
    enum class Shown
    {
        playing,
        soloed,
        muted,
        dimmed
    };

    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        corvane::test::ScopedTheme scopedTheme (theme);

        for (const auto shown : {Shown::playing, Shown::soloed, Shown::muted, Shown::dimmed})
        {
            SCOPED_TRACE (corvane::test::ScopedTheme::getName (theme) + " " + juce::String ((int) shown));
            SpeakerWithWave speaker;
            auto& button = speaker.button;
            button.updateSoloState (shown == Shown::soloed);
            button.updateMutedState (shown == Shown::muted);
            button.setMutedBySolo (shown == Shown::dimmed);
            const auto geometry = RoomOutputButton::getGeometry (button.getWidth(), button.getHeight());
            const auto window = shown == Shown::soloed ? geometry.soloDisc : geometry.disc;
            EXPECT_EQ (button.getWaveWindow(), shown == Shown::muted ? juce::Rectangle<float>() : window);
            EXPECT_EQ (speaker.wave->getGroupType(), shared::OutputIds::SIDES);
            EXPECT_EQ (speaker.wave->isOnRing(), shown == Shown::dimmed);
            const auto inParent = window + button.getPosition().toFloat();
            int drawn = 0;

            for (int frame = 0; frame < speaker.manager.getFrameCount(); ++frame)
            {
                speaker.wave->updateMaxMeterValue (1000); // the output keeps its signal
                speaker.manager.timerCallback();
                PixelProbe with (corvane::test::OffscreenRenderer::render (speaker));
                speaker.wave->setVisible (false);
                PixelProbe without (corvane::test::OffscreenRenderer::render (speaker));
                speaker.wave->setVisible (true);
                double strongest = 1.0;

                for (int y = 0; y < speaker.getHeight(); ++y)
                {
                    for (int x = 0; x < speaker.getWidth(); ++x)
                    {
                        if (PixelProbe::isClose (with.at (x, y), without.at (x, y), 2))
                            continue;

                        ++drawn;
                        const auto centre = inParent.getCentre();
                        const auto distance =
                            juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom (centre);
                        EXPECT_LE (distance, inParent.getWidth() / 2.0f + 0.75f)
                            << x << ", " << y << " frame " << frame;

                        strongest = std::max (strongest, ColourContrast::ratio (with.at (x, y), without.at (x, y)));
                    }
                }

                if (shown != Shown::muted)
                {
                    EXPECT_GE (strongest, 3.0) << "frame " << frame;
                }
            }

            EXPECT_EQ (drawn > 0, shown != Shown::muted) << drawn;
        }
    }
}

/** Counts the paths that a paint clips to. */
struct ClipCountingRenderer : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void clipToPath (const juce::Path& path, const juce::AffineTransform& transform) override
    {
        ++clips;
        juce::LowLevelGraphicsSoftwareRenderer::clipToPath (path, transform);
    }

    int clips = 0;
};

// The waves repaint 25 times a second: a paint clips the wave to its circle only where the circle
// does not hold the wave's square (a soloed speaker's smaller disc); on a disc or inside a ring it
// draws the frame as it is. Either way the frame shows.
TEST (RoomOutputDrawing, AWaveClipsOnlyWhereItsDiscIsSmallerThanTheWave)
{
    corvane::test::ScopedTheme scopedTheme (VEX::ThemeId::dark);

    struct Case
    {
        const char* name;
        bool soloed, dimmed, clipped;
    };

    const Case cases[] = {
        {"playing", false, false, false}, {"dimmed", false, true, false}, {"soloed", true, false, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SpeakerWithWave speaker;
        speaker.button.updateSoloState (c.soloed);
        speaker.button.setMutedBySolo (c.dimmed);
        speaker.wave->updateMaxMeterValue (1000);
        speaker.manager.timerCallback();
        EXPECT_EQ (speaker.wave->isClipped(), c.clipped);

        juce::Image image (juce::Image::ARGB, speaker.wave->getWidth(), speaker.wave->getHeight(), true);

        for (int paint = 0; paint < 3; ++paint)
        {
            ClipCountingRenderer renderer (image);
            juce::Graphics g (renderer);
            speaker.wave->paint (g);
            EXPECT_EQ (renderer.clips, c.clipped ? 1 : 0) << "paint " << paint;
        }

        EXPECT_TRUE (PixelProbe (image).differsFrom (
            juce::Image (juce::Image::ARGB, image.getWidth(), image.getHeight(), true)));
    }

    // Moved under a window that no longer holds it, the wave clips; back, it stops.
    SpeakerWithWave speaker;
    ASSERT_FALSE (speaker.wave->isClipped());
    speaker.wave->setTopLeftPosition (speaker.wave->getPosition() + juce::Point<int> (12, 0));
    EXPECT_TRUE (speaker.wave->isClipped());
    speaker.wave->setTopLeftPosition (speaker.wave->getPosition() - juce::Point<int> (12, 0));
    EXPECT_FALSE (speaker.wave->isClipped());
}
} // namespace
