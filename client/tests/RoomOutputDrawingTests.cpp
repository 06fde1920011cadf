// How the look-and-feel draws a room output button: disc, ring and halo by its state code.

#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"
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
        bool ring, discInGroupColour, discInOffColour, halo;
    };

    // A muted speaker is a disc in the theme's "off" grey, one dimmed by another's solo a ring
    // in it, so the two read apart; a soloed one a ring around a smaller disc of its colour.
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
            EXPECT_EQ (PixelProbe::isClose (centreColour, off), c.discInOffColour) << centreColour.toString();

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
} // namespace
