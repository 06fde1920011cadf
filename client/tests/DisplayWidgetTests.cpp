// The banner, the recoloured drawable button, the group box with content and the clock dot,
// probed by shape and colour.

#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "widgets/BannerComponent.h"
#include "widgets/ClockStatusIndicator.h"
#include "widgets/ExtendedDrawableButton.h"
#include "widgets/GroupComponentWithContent.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::OffscreenRenderer;
using corvane::test::PixelProbe;
using corvane::test::TestDevice;

// A single white 10 x 10 rectangle. Because nothing else on these widgets is white, any white
// pixel in a render can be put down to this image.
const juce::String whiteSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                                 R"(<rect x="0" y="0" width="10" height="10" fill="#ffffff"/></svg>)";

/** Left half in the first colour, right half in the second. */
const juce::String twoColourSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                                     R"(<rect x="0" y="0" width="5" height="10" fill="#ffffff"/>)"
                                     R"(<rect x="5" y="0" width="5" height="10" fill="#000000"/></svg>)";

/** One of the drawable button's images, drawn into a square. */
PixelProbe drawImage (juce::Drawable* image)
{
    // The null check is an EXPECT, not an ASSERT, so a missing image gives an empty probe and the
    // test goes on. The image is stretched over 20 x 20, which puts (10, 10) in its middle and,
    // for the two-colour square, x 5 in the left half and x 15 in the right half.
    EXPECT_NE (image, nullptr);
    return PixelProbe (OffscreenRenderer::render (
        20, 20, 1.0f,
        [&] (juce::Graphics& g)
        {
            if (image != nullptr)
                image->drawWithin (g, {0.0f, 0.0f, 20.0f, 20.0f}, juce::RectanglePlacement::stretchToFit, 1.0f);
        }));
}

TEST (DisplayWidgets, BannerFillsItsBackgroundAndPlacesTheIconSquareBesideTheText)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    auto icon = juce::Drawable::createFromSVG (*juce::parseXML (whiteSquare));

    BannerComponent banner;
    banner.withText ("CHANGES APPLY TO THE SELECTED OUTPUT")
        .withTextColour (juce::Colours::yellow)
        .withBackgroundColour (juce::Colours::navy);
    banner.setSize (600, 60);

    // With no icon the corner shows the background and yellow text pixels exist. There is no
    // white, because only the icon is white.
    const PixelProbe plain (OffscreenRenderer::render (banner));
    EXPECT_EQ (plain.at (2, 2), juce::Colours::navy);
    EXPECT_GT (plain.count (juce::Colours::yellow), 0);
    EXPECT_EQ (plain.count (juce::Colours::white), 0);

    // The text's bounds decide where the square goes; it ends left of the first glyph (LEFT) or
    // starts right of the last one (RIGHT), and it is as high as the text less 3 pixels.
    juce::GlyphArrangement glyphs;
    // This rebuilds the banner's own text layout: the same font (18, SemiBold), the same 600 x 60
    // area and at most three lines. It tells the test where the text lies, so it can work out
    // where the icon goes.
    glyphs.addFittedText (juce::Font (18.0f).withTypefaceStyle ("SemiBold"), "CHANGES APPLY TO THE SELECTED OUTPUT",
                          0.0f, 0.0f, 600.0f, 60.0f, juce::Justification::centred, 3, 0.0f);
    const auto text = glyphs.getBoundingBox (0, -1, true);

    for (const auto position : {BannerComponent::LEFT, BannerComponent::RIGHT})
    {
        SCOPED_TRACE (position == BannerComponent::LEFT ? "left" : "right");
        banner.setIcon (icon.get(), position);
        const PixelProbe probe (OffscreenRenderer::render (banner));
        // For LEFT the square's left edge is one text height plus 5 pixels left of the text. For
        // RIGHT it starts 5 pixels past the text's end. The square is inset by 1.5 pixels, so with
        // text 22 high its side would be 19.
        const auto left = position == BannerComponent::LEFT ? (int) (text.getX() - text.getHeight() - 5.0f)
                                                            : (int) (text.getRight() + 5.0f);
        const auto side = text.getHeight() - 3.0f;
        const juce::Rectangle<float> square ((float) left + 1.5f, text.getY() + 1.5f, side, side);

        // The square's centre must be white and a point 2 pixels outside either side must show the
        // background. The white count must be close to side squared, allowing about one perimeter
        // (4 x side) of antialiased pixels.
        EXPECT_EQ (probe.at ((int) square.getCentreX(), (int) square.getCentreY()), juce::Colours::white);
        EXPECT_EQ (probe.at ((int) square.getX() - 2, (int) square.getCentreY()), juce::Colours::navy);
        EXPECT_EQ (probe.at ((int) square.getRight() + 2, (int) square.getCentreY()),
                   position == BannerComponent::LEFT ? juce::Colours::navy : juce::Colours::navy);
        EXPECT_NEAR (probe.count (juce::Colours::white), side * side, side * 4);
    }

    // A null icon changes nothing.
    banner.setIcon (nullptr, BannerComponent::LEFT);
    // The RIGHT icon set in the loop is still drawn, so white pixels remain.
    EXPECT_GT (PixelProbe (OffscreenRenderer::render (banner)).count (juce::Colours::white), 0);
}

// Text that cannot fit on one line in a 200-pixel width must wrap to two or three lines.
TEST (DisplayWidgets, BannerWrapsLongTextToAtMostThreeLines)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    BannerComponent banner;
    banner.withText ("ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN ELEVEN TWELVE THIRTEEN FOURTEEN");
    banner.setSize (200, 120);
    const PixelProbe probe (OffscreenRenderer::render (banner));

    int bands = 0;
    bool inBand = false;

    for (int y = 0; y < 120; ++y)
    {
        // Pure black is taken as the background here, with zero tolerance. A row holds text when
        // any of its 200 pixels is not black, and a band is counted each time a text row follows a
        // row without text.
        const bool hasText = probe.count ({0, y, 200, 1}, juce::Colours::black, 0) < 200;
        bands += hasText && !inBand ? 1 : 0;
        inBand = hasText;
    }

    EXPECT_GE (bands, 2);
    EXPECT_LE (bands, 3);
}

TEST (DisplayWidgets, DrawableButtonOneColourRecoloursAndFadesTheOverImage)
{
    // The one-colour constructor takes the SVG, the colour in it that is replaced later, and the
    // tooltip. Both background colours are transparent, so only the icon is drawn.
    ExtendedDrawableButton button ("COPY", juce::DrawableButton::ImageFitted, whiteSquare, juce::Colours::white,
                                   "Copy");
    EXPECT_EQ (button.getTooltip(), "Copy");
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundColourId), juce::Colours::transparentWhite);
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundOnColourId), juce::Colours::transparentWhite);
    EXPECT_EQ (drawImage (button.getNormalImage()).at (10, 10), juce::Colours::white);

    button.setIconColours (juce::Colours::red);
    EXPECT_EQ (drawImage (button.getNormalImage()).at (10, 10), juce::Colours::red);
    // The over image carries the same colour at 0.7 alpha. Alpha is reset to 1 before comparing,
    // with a tolerance of 2, because blending at 0.7 alpha shifts the colour channels slightly.
    const auto over = drawImage (button.getOverImage()).at (10, 10);
    EXPECT_NEAR (over.getFloatAlpha(), 0.7f, 0.01f);
    EXPECT_TRUE (PixelProbe::isClose (over.withAlpha (1.0f), juce::Colours::red, 2));

    // Recolouring starts from the current colour.
    button.setIconColours (juce::Colours::blue);
    EXPECT_EQ (drawImage (button.getNormalImage()).at (10, 10), juce::Colours::blue);

    int clicks = 0;
    juce::ModifierKeys seen;
    button.clickCallback = [&] (const juce::ModifierKeys& modifiers)
    {
        ++clicks;
        seen = modifiers;
        return false;
    };
    // triggerClick delivers the click asynchronously, so pumpUntil runs the message loop until the
    // callback has counted it.
    button.triggerClick();
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return clicks == 1; }));
}

TEST (DisplayWidgets, DrawableButtonFourColoursGivesOffAndOnImages)
{
    // The four-colour constructor names two colours found in the SVG (white and black) and the two
    // colours the on state shows.
    ExtendedDrawableButton button ("LOCK", juce::DrawableButton::ImageFitted, twoColourSquare, juce::Colours::white,
                                   juce::Colours::black, juce::Colours::lime, juce::Colours::blue);
    // White maps to the first colour of each pair and black to the second: red and yellow when
    // off, lime and blue when on. That is why x 5 (the white half) and x 15 (the black half)
    // differ below.
    button.setIconColours (juce::Colours::red, juce::Colours::yellow, juce::Colours::lime, juce::Colours::blue);

    const auto normal = drawImage (button.getNormalImage());
    EXPECT_EQ (normal.at (5, 10), juce::Colours::red);
    EXPECT_EQ (normal.at (15, 10), juce::Colours::yellow);

    const auto over = drawImage (button.getOverImage());
    EXPECT_NEAR (over.at (5, 10).getFloatAlpha(), 0.7f, 0.01f);

    // When toggled on, the normal image switches to the on pair, and the over image again fades to
    // 0.7 alpha.
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = drawImage (button.getNormalImage());
    EXPECT_EQ (on.at (5, 10), juce::Colours::lime);
    EXPECT_EQ (on.at (15, 10), juce::Colours::blue);
    EXPECT_NEAR (drawImage (button.getOverImage()).at (15, 10).getFloatAlpha(), 0.7f, 0.01f);
}

TEST (DisplayWidgets, DrawableButtonWithBrokenSvgDrawsNothing)
{
    // These are an empty string, an unterminated tag and text that is not XML. Both constructors
    // and both kinds of recolouring must cope with each of them, and the one-colour button must
    // render no visible pixel.
    for (const auto& svg : {juce::String(), juce::String ("<svg"), juce::String ("plain text")})
    {
        ExtendedDrawableButton one ("A", juce::DrawableButton::ImageFitted, svg, juce::Colours::white, {});
        ExtendedDrawableButton four ("B", juce::DrawableButton::ImageFitted, svg, juce::Colours::white,
                                     juce::Colours::black, juce::Colours::red, juce::Colours::blue);
        one.setIconColours (juce::Colours::red);
        four.setIconColours (juce::Colours::red, juce::Colours::red, juce::Colours::red, juce::Colours::red);
        one.setSize (20, 20);
        EXPECT_EQ (PixelProbe (OffscreenRenderer::render (one)).countVisible(), 0);
    }
}

TEST (DisplayWidgets, GroupBoxOwnsOneContentAndPaintsOnlyThroughItsFunction)
{
    GroupComponentWithContent group ("EQ");
    group.setSize (100, 80);
    // The constructor's argument does not become the group's text.
    EXPECT_EQ (group.getText(), "");
    EXPECT_EQ (group.getContent(), nullptr);
    EXPECT_EQ (group.getNumChildComponents(), 0);
    EXPECT_EQ (PixelProbe (OffscreenRenderer::render (group)).countVisible(), 0);

    // The SafePointer tracks the first content so the test can see when it is deleted. Ownership
    // passes to the group through the unique_ptr.
    juce::Component::SafePointer<juce::Component> first = new juce::Component();
    group.addContent (std::unique_ptr<juce::Component> (first.getComponent()));
    EXPECT_EQ (first->getBounds(), group.getLocalBounds());
    EXPECT_TRUE (first->isVisible());

    group.addContent (std::make_unique<juce::Component>());
    // Adding a second content deletes the first, which clears the SafePointer. The group keeps one
    // content at a time, and it follows the group's size.
    EXPECT_EQ (first.getComponent(), nullptr);
    group.setSize (50, 40);
    EXPECT_EQ (group.getContent()->getBounds(), juce::Rectangle<int> (0, 0, 50, 40));

    group.onPaint = [] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colours::red);
        g.fillRect (area);
    };
    // onPaint gets the group's whole local area, so the red count is 50 x 40 = 2000 pixels.
    EXPECT_EQ (PixelProbe (OffscreenRenderer::render (group)).count (juce::Colours::red), 50 * 40);
}

TEST (DisplayWidgets, ClockDotIsGreenOnlyForStatusTwo)
{
    TestDevice device;
    auto sources = device.getSection (IDs::System).getChildWithName (IDs::ClockSources);
    // This is the status parameter of clock source 0 in the test device's System section.
    auto status = TestDevice::findParam (TestDevice::findIndexed (sources, IDs::ClockSource, 0), IDs::clockStatus);

    ClockStatusIndicator dot ("clock");
    dot.setSize (20, 20);
    const auto centre = [&] { return PixelProbe (OffscreenRenderer::render (dot)).at (10, 10); };
    // Before any parameter is bound, the dot shows the unlocked colour.
    EXPECT_EQ (centre(), juce::Colour (ClockStatusIndicator::unlockedColour));

    dot.setParameter (status, device.getService());
    // The test device's starting clockStatus gives the locked colour. The dot is round, so its
    // corner pixel stays transparent.
    EXPECT_EQ (centre(), juce::Colour (ClockStatusIndicator::lockedColour));
    EXPECT_EQ (PixelProbe (OffscreenRenderer::render (dot)).at (0, 0), juce::Colours::transparentBlack);

    // Only a status of 2 locks, whether it is the number or the string "2". The numbers 0, 1 and
    // 7, NaN, and text that is not a number all give the unlocked colour.
    const std::pair<juce::var, juce::uint32> cases[] = {
        {0, ClockStatusIndicator::unlockedColour},       {1, ClockStatusIndicator::unlockedColour},
        {2, ClockStatusIndicator::lockedColour},         {"2", ClockStatusIndicator::lockedColour},
        {7, ClockStatusIndicator::unlockedColour},       {std::nan (""), ClockStatusIndicator::unlockedColour},
        {"locked", ClockStatusIndicator::unlockedColour}};

    for (const auto& [value, colour] : cases)
    {
        // Only the value property in the tree is changed, with no call on the dot. The dot still
        // updates, so it follows changes to its bound parameter.
        status.setProperty (IDs::value, value, nullptr);
        EXPECT_EQ (centre(), juce::Colour (colour)) << value.toString();
    }

    // A value change request also moves the dot straight to the colour for that value.
    dot.valueChangeRequest (2);
    EXPECT_EQ (centre(), juce::Colour (ClockStatusIndicator::lockedColour));
}
} // namespace
