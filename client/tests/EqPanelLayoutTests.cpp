// The EQ editor's areas and placement at several sizes, in both variants and both looks, the knob
// captions that follow their knobs, and its painting: the output's colour in the header and behind
// the knobs, the banner with its lock left of the text.

#include "EqPanelFixture.h"

#include "lookandfeel/VexPalette.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

using EqPanelLayout = EqPanelFixture;

// For each size, the header, curve and bottom strips stack from the top. In coefficient mode the
// banner, at most 65 high, replaces the bottom strip at the foot.
TEST_F (EqPanelLayout, AreasAndKnobSpacingBySize)
{
    struct Case
    {
        int width, height;
        bool banner;
        int header, bottom, curve, spacing;
    };

    // Worked cases: at 1000 x 600 the curve gets 600 - 65 - 120 = 415. With the banner it gets 600
    // - 65 - 65 = 470. At 700 x 300 these are 145 and 170. At 712 x 120 the bottom strip shrinks
    // to 36 and the curve keeps 120 - 65 - 36 = 19.
    const Case cases[] = {
        {1000, 600, false, 65, 120, 415, 46},
        {1000, 600, true, 65, 120, 470, 46},
        {800, 600, false, 65, 120, 415, 28},
        {700, 300, false, 65, 90, 145, 20},
        {700, 300, true, 65, 90, 170, 20},
        {712, 120, false, 65, 36, 19, 20},
        // Smaller than the header: every area stays within the panel and nothing is negative.
        {300, 40, false, 40, 0, 0, 20},
        {300, 40, true, 40, 0, 0, 20},
        {0, 0, false, 0, 0, 0, 20},
    };

    makePanel();
    show (5);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.banner ? " banner" : ""));
        // The mode is written straight to the parameter. The banner then shows and the gain knob
        // hides, as checked below.
        set (roomCorrection (5), IDs::coefficientMode, c.banner ? 1 : 0);
        panel->setSize (c.width, c.height);
        // setSize does not call resized when the size is unchanged, as between the two 1000 x 600
        // cases, so the layout is forced here to pick up the new mode.
        panel->resized();

        EXPECT_EQ (panel->getHeaderArea(), juce::Rectangle<int> (0, 0, c.width, c.header));
        EXPECT_EQ (panel->getBottomArea(), juce::Rectangle<int> (0, c.height - c.bottom, c.width, c.bottom));
        EXPECT_EQ (panel->getCurveArea(), juce::Rectangle<int> (0, c.header, c.width, c.curve));
        EXPECT_EQ (panel->getCurve().getBounds(), panel->getCurveArea());
        EXPECT_EQ (panel->getBannerArea().getBottom(), c.height);
        // The banner never runs past the space under the header: at 300 x 40 this gives min(65, 40
        // - 40) = 0.
        EXPECT_EQ (panel->getBannerArea().getHeight(), juce::jmin (65, c.height - c.header));
        // Spacing falls with width, from 46 at 1000 to 28 at 800, and stays at 20 for the narrow
        // cases, zero width included.
        EXPECT_EQ (panel->getKnobSpacing(), c.spacing);
        EXPECT_EQ (panel->getBanner().isVisible(), c.banner);
        EXPECT_EQ (panel->getGainKnob().isVisible(), !c.banner);

        // No child may be left with a negative width when fixed pieces do not fit in a small
        // panel.
        for (auto* child : panel->getChildren())
            EXPECT_GE (child->getWidth(), 0) << child->getName();
    }
}

TEST_F (EqPanelLayout, KnobsAndNavigationAt1000By600)
{
    makePanel();
    show (5);

    // Spacing 46, scale 1: GAIN 96 (80 % of the 120 strip), FREQ and Q 86 (72 %).
    EXPECT_EQ (panel->getGainKnob().getBounds(), juce::Rectangle<int> (452, 497, 96, 96));
    // FREQ and Q share GAIN's vertical centre (497 + 48 = 502 + 43 = 545) and sit symmetrically
    // about it: 452 - 401 = 599 - 548 = 51.
    EXPECT_EQ (panel->getFrequencyKnob().getBounds(), juce::Rectangle<int> (315, 502, 86, 86));
    EXPECT_EQ (panel->getQualityKnob().getBounds(), juce::Rectangle<int> (599, 502, 86, 86));

    // The band label centred left of FREQ with its arrows; remove and add below it.
    EXPECT_EQ (panel->getBandLabel().getBounds(), juce::Rectangle<int> (125, 519, 65, 13));
    // The arrows flank the label, and the remove and add pair sits under it; both pairs centre
    // near x 157, the label's own centre (125 + 65 / 2).
    EXPECT_EQ (panel->getPreviousBandButton().getBounds(), juce::Rectangle<int> (111, 511, 22, 29));
    EXPECT_EQ (panel->getNextBandButton().getBounds(), juce::Rectangle<int> (182, 511, 22, 29));
    EXPECT_EQ (panel->getRemoveBandButton().getBounds(), juce::Rectangle<int> (131, 542, 23, 18));
    EXPECT_EQ (panel->getAddBandButton().getBounds(), juce::Rectangle<int> (160, 542, 23, 18));

    // The block right of Q: BYPASS EQ below, undo and redo above.
    const auto eqBypass = panel->getEqBypassButton().getBounds();
    // BYPASS EQ ends 58 pixels below the top of the undo button, which keeps undo and redo above
    // it within the block.
    EXPECT_EQ (eqBypass.getBottom(), panel->getUndoButton().getY() + 58);
    EXPECT_GE (eqBypass.getWidth(), 90);
    EXPECT_LE (eqBypass.getWidth(), 120);
    EXPECT_LT (panel->getUndoButton().getRight(), panel->getRedoButton().getX());
    // The whole block, bypass included, lies right of the Q knob.
    EXPECT_GT (eqBypass.getX(), panel->getQualityKnob().getRight());

    // The knob captions ride 10 pixels above their knobs, as wide as them.
    for (int i = 0; i < 3; ++i)
    {
        auto& label = panel->getKnobLabel (i);
        auto* knob = label.getAttachedComponent();
        ASSERT_NE (knob, nullptr);
        // Captions are placed by their attachment, not by the panel's layout: 10 pixels up, the
        // knob's width, and a height taken from SliderLabel's rule for that knob height.
        EXPECT_EQ (label.getPosition(), knob->getPosition().translated (0, -10));
        EXPECT_EQ (label.getWidth(), knob->getWidth());
        EXPECT_EQ (label.getHeight(), juce::roundToInt (SliderLabel::getTextHeightForKnob (knob->getHeight())));
        bool clicks = true, childClicks = true;
        label.getInterceptsMouseClicks (clicks, childClicks);
        // The caption does not take clicks itself, so a click on it reaches what lies underneath;
        // only the label's own flag is asserted.
        EXPECT_FALSE (clicks);
    }
}

// Font height follows knob height, sampled at 20, 100, 150 and 400. The label's height is that
// font height rounded, and it sits 10 above the knob, so a knob at y 200 puts it at 190.
TEST (SliderLabel, TextHeightFollowsTheKnobWithinLimits)
{
    juce::Component parent;
    juce::Slider knob;
    SliderLabel label ("GainLabel", "GAIN");
    parent.addAndMakeVisible (knob);
    // Attached on top rather than on the left, so every setBounds on the knob moves and resizes
    // the label with no layout call.
    label.attachToComponent (&knob, false);

    for (const auto& [height, text] : {std::pair<int, float>{20, 8.0f}, {100, 12.0f}, {150, 18.0f}, {400, 26.0f}})
    {
        knob.setBounds (30, 200, 70, height);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), text) << height;
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (30, 190, 70, juce::roundToInt (text))) << height;
    }

    // A move that keeps the size still re-places the label: y 15 gives 5.
    knob.setTopLeftPosition (5, 15);
    EXPECT_EQ (label.getPosition(), juce::Point<int> (5, 5));
}

// The window variant hides bypass, copy, paste and reset. The button size k shrinks when the
// header's free width is small.
TEST_F (EqPanelLayout, HeaderButtonsOfBothVariants)
{
    struct Case
    {
        bool window;
        int width, buttonSize;
    };

    // The free header width is the panel's less 54 and the chooser's 280.
    const Case cases[] = {
        {false, 450, 8},  // 7.5 % of 116
        {true, 450, 15},  // 13 % of 116
        {true, 1000, 25}, // the header's inner height
        {false, 1000, 25},
    };

    // Worked: at 450 the free width is 450 - 54 - 280 = 116. 7.5 % of that is 8.7, truncated to 8,
    // and 13 % is 15.08, truncated to 15. At 1000 both variants stop at 25.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.window ? "window " : "setup ") + juce::String (c.width));
        makePanel (c.window);
        show (5);
        panel->setSize (c.width, 600);

        EXPECT_EQ (panel->getBypassButton().isVisible(), !c.window);

        for (juce::Component* full :
             {(juce::Component*) &panel->getCopyButton(), (juce::Component*) &panel->getPasteButton(),
              (juce::Component*) &panel->getResetButton()})
            EXPECT_EQ (full->isVisible(), !c.window) << full->getName();

        // The gap is 49 % of k, truncated: 25 gives 12, 15 gives 7 and 8 gives 3.
        const auto k = c.buttonSize, g = (int) (0.49 * k);
        // The header's right end is 27 in from the edge, matching the chooser's 27 from the left.
        const auto right = c.width - 27;
        EXPECT_EQ (panel->getMuteButton().getWidth(), k);
        EXPECT_EQ (panel->getSoloButton().getWidth(), k);
        // Solo keeps the row's y of 20 and height of 25 even when k narrows it to 8 or 15.
        EXPECT_EQ (panel->getSoloButton().getY(), 20);
        EXPECT_EQ (panel->getSoloButton().getHeight(), 25);
        EXPECT_EQ (panel->getMuteButton().getRight(), panel->getSoloButton().getX() - g);

        if (c.window)
        {
            // With bypass, copy, paste and reset hidden, solo ends one button width before the
            // right end.
            EXPECT_EQ (panel->getSoloButton().getRight(), right - k);
        }
        else
        {
            // The bypass piece is 3.5 k, capped at the free width: 28 at width 450 and 87 at width
            // 1000, both under the cap.
            const auto bypassPiece = juce::jmin ((int) (3.5 * k), c.width - 54 - 280);
            // The chain runs right to left: bypass piece, one k, reset, then paste and copy at gap
            // g, then one k before solo.
            EXPECT_EQ (panel->getResetButton().getRight(), right - bypassPiece - k);
            EXPECT_EQ (panel->getPasteButton().getRight(), panel->getResetButton().getX() - g);
            EXPECT_EQ (panel->getCopyButton().getRight(), panel->getPasteButton().getX() - g);
            EXPECT_EQ (panel->getSoloButton().getRight(), panel->getCopyButton().getX() - k);
            EXPECT_EQ (panel->getBypassButton().getHeight(), k);
            EXPECT_EQ (panel->getBypassButton().getWidth(), (int) (3.5 * k));
        }

        // The chooser keeps 280 x 25 at (27, 20) in both variants and at both widths.
        EXPECT_EQ (panel->getChooserArea(), juce::Rectangle<int> (27, 20, 280, 25));
        EXPECT_EQ (panel->getChooser().getPosition(), juce::Point<int> (27, 20));
    }
}

// Mode changes run an animation whose end state must equal the layout that resized gives directly
// for the same mode.
TEST_F (EqPanelLayout, ModeChangesAnimateToTheirEndStates)
{
    makePanel();
    show (5);
    panel->resized();
    auto coefficients = param (roomCorrection (5), IDs::coefficientMode);

    // Only the parameter is written, with no resized call, so the animation has to be started by
    // the panel's reaction to the model change.
    coefficients.setProperty (IDs::value, 1, nullptr);
    EXPECT_TRUE (panel->isAnimating());
    EXPECT_EQ (panel->getBanner().getHeight(), 0) << "the banner starts collapsed";
    finishAnimation();
    // 470 = 600 - 65 - 65, the same curve height as the 1000 x 600 banner case in the size test.
    EXPECT_EQ (panel->getCurve().getBounds(), juce::Rectangle<int> (0, 65, 1000, 470));
    EXPECT_EQ (panel->getBanner().getBounds(), juce::Rectangle<int> (0, 535, 1000, 65));
    EXPECT_TRUE (panel->getBanner().isVisible());

    for (juce::Component* away :
         {(juce::Component*) &panel->getGainKnob(), (juce::Component*) &panel->getUndoButton(),
          (juce::Component*) &panel->getBandLabel(), (juce::Component*) &panel->getBypassButton(),
          (juce::Component*) &panel->getKnobLabel (1)})
        EXPECT_FALSE (away->isVisible()) << away->getName();

    // Controls hidden in coefficient mode must come back fully opaque, so an animation that
    // stopped part-way faded would fail the alpha check.
    coefficients.setProperty (IDs::value, 0, nullptr);
    finishAnimation();
    EXPECT_EQ (panel->getCurve().getBounds(), juce::Rectangle<int> (0, 65, 1000, 415));
    EXPECT_FALSE (panel->getBanner().isVisible());

    for (juce::Component* back :
         {(juce::Component*) &panel->getGainKnob(), (juce::Component*) &panel->getEqBypassButton(),
          (juce::Component*) &panel->getKnobLabel (1)})
    {
        EXPECT_TRUE (back->isVisible()) << back->getName();
        EXPECT_FLOAT_EQ (back->getAlpha(), 1.0f) << back->getName();
    }
}

TEST_F (EqPanelLayout, OutputColourFillsTheHeaderAndTheBannerWithItsLockLeftOfTheText)
{
    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (theme));
        ScopedTheme scopedTheme (theme);
        makePanel();
        show (5); // the sides: azure
        set (roomCorrection (5), IDs::coefficientMode, 1);
        finishAnimation();

        // The same colour is expected under both themes, so the output's colour does not depend on
        // the theme.
        const auto colour = juce::Colour (0xff2d82d7);
        const PixelProbe picture (OffscreenRenderer::render (*panel));
        // One point near the header's top-left corner and one near its bottom-right, at y 60 of
        // 65.
        EXPECT_EQ (picture.at (5, 5), colour);
        EXPECT_EQ (picture.at (990, 60), colour);
        // More than half of the banner's 65000 pixels must carry the fill, which leaves room for
        // text and icon.
        EXPECT_GT (picture.count ({0, 535, 1000, 65}, colour), 1000 * 65 / 2) << "the banner";

        // Without its icon the banner differs only left of the text.
        BannerComponent plain;
        // The plain banner copies the text and both colours but has no icon, so pixels where the
        // two renders differ mark the icon.
        plain.withText (panel->getBannerText())
            .withBackgroundColour (colour)
            .withTextColour (panel->getBanner().findColour (VEX::bannerTextColourId));
        plain.setSize (1000, 65);
        const PixelProbe withIcon (OffscreenRenderer::render (panel->getBanner()));
        const PixelProbe without (OffscreenRenderer::render (plain));
        // textLeft starts at the width and iconRight at -1, so the assertions below can tell when
        // nothing was found.
        int textLeft = 1000, iconLeft = 1000, iconRight = -1, iconInCaptionColour = 0;
        const auto caption = panel->getBanner().findColour (VEX::bannerTextColourId);

        for (int y = 0; y < 65; ++y)
        {
            for (int x = 0; x < 1000; ++x)
            {
                // Any pixel of the plain banner that is not within 8 of the fill counts as text;
                // its leftmost x is where the text starts.
                if (!PixelProbe::isClose (without.at (x, y), colour, 8))
                    textLeft = juce::jmin (textLeft, x);

                // Pixels that differ between the renders belong to the icon; their outermost
                // columns bound it, and those in the caption colour are counted.
                if (!PixelProbe::isClose (withIcon.at (x, y), without.at (x, y), 8))
                {
                    iconLeft = juce::jmin (iconLeft, x);
                    iconRight = juce::jmax (iconRight, x);
                    iconInCaptionColour += PixelProbe::isClose (withIcon.at (x, y), caption, 8) ? 1 : 0;
                }
            }
        }

        ASSERT_LT (textLeft, 1000) << "the banner shows its text";
        ASSERT_GE (iconRight, 0) << "the banner shows its icon";
        // The icon lies wholly left of the text and starts less than 40 pixels before it.
        EXPECT_LT (iconRight, textLeft);
        EXPECT_GT (iconLeft, textLeft - 40);
        // More than 20 icon pixels must match the caption colour within 8.
        EXPECT_GT (iconInCaptionColour, 20) << "the lock is drawn in the caption's colour";

        // The caption on the azure fill reads at 4.5:1 at least.
        EXPECT_GE (PixelProbe::contrastRatio (caption, colour), 4.5);
    }
}
} // namespace
} // namespace corvane::test
