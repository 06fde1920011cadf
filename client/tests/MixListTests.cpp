// The mixer's mix list: the concertina's layout before and after a header click (the slide
// pumped to its end), a list lower than its panels, the faces of a mix (labels, colours, layout,
// controls only where the mix has them), the meter values per mix and the screen reader's view.

#include "MixerPartFixture.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "mixer/MasterComponent.h"
#include "mixer/MixContentComponent.h"
#include "mixer/MixHeaderComponent.h"
#include "mixer/MonitoringComponent.h"
#include "mixer/TabAccessibilityHandler.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/MessagePump.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::clickNow;
using corvane::test::ScopedTheme;
using corvane::test::TestDevice;
using Rect = juce::Rectangle<int>;

struct MixListFixture : corvane::test::MeteredMixerPartFixture
{
    MixListFixture()
        : MeteredMixerPartFixture ("mixes")
    {
    }

    MixContentComponent& content (int index) { return *dynamic_cast<MixContentComponent*> (list.getPanel (index)); }

    juce::ValueTree mixer = device.getSection (IDs::Mixer);
    std::vector<int> selections;
    MasterComponent list{meterClient, [this] (int index) { selections.push_back (index); }};
};

TEST_F (MixListFixture, MixZeroExpandsFirstAndAHeaderClickSlidesItsMixOpen)
{
    list.setSize (385, 600);
    list.setModel (mixer, device.getService());
    ASSERT_EQ (list.getNumPanels(), 3);
    EXPECT_EQ (selections, std::vector<int> ({0}));
    EXPECT_EQ (list.getPanel (0)->getBounds(), Rect (0, 0, 385, 540));
    EXPECT_FALSE (list.getHeader (0)->isVisible());
    EXPECT_EQ (list.getHeader (1)->getBounds(), Rect (0, 540, 385, 30));
    EXPECT_EQ (list.getHeader (2)->getBounds(), Rect (0, 570, 385, 30));
    EXPECT_EQ (list.getPanelsTotalHeight(), 600);
    EXPECT_EQ (meterClient.getNumListeners(), 1);
    EXPECT_EQ (list.groupIndex, 3);

    // A drag is no click; a click on the name label counts for its header.
    auto& header2 = *dynamic_cast<MixHeaderComponent*> (list.getHeader (2));
    const auto time = juce::Time::getCurrentTime();
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent click (mouse, {10.0f, 10.0f}, {}, 1.0f, 0, 0, 0, 0, &header2, &header2, time, {10.0f, 10.0f},
                                  time, 1, false);
    list.mouseUp (click);
    EXPECT_TRUE (list.isAnimating());
    EXPECT_EQ (selections, std::vector<int> ({0, 2}));
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !list.isAnimating(); }));

    EXPECT_EQ (list.getHeader (0)->getBounds(), Rect (0, 0, 385, 30));
    EXPECT_EQ (list.getHeader (1)->getBounds(), Rect (0, 30, 385, 30));
    EXPECT_EQ (list.getPanel (2)->getBounds(), Rect (0, 60, 385, 540));
    EXPECT_FALSE (list.getPanel (0)->isVisible());
    EXPECT_FALSE (header2.isVisible());
    EXPECT_FLOAT_EQ (list.getPanel (2)->getAlpha(), 1.0f);

    // The hidden header of the expanded mix cannot expand it again.
    list.expandPanelFully (2, true);
    EXPECT_EQ (selections.size(), 2u);
}

TEST_F (MixListFixture, AListLowerThanOnePanelGivesHeadersNoNegativeSize)
{
    list.setModel (mixer, device.getService());

    for (const int height : {540, 400, 0})
    {
        SCOPED_TRACE (height);
        list.setSize (385, height);
        EXPECT_EQ (list.getPanel (0)->getHeight(), juce::jmin (height, 540));
        EXPECT_EQ (list.getHeader (1)->getHeight(), 0);
        EXPECT_EQ (list.getHeader (2)->getHeight(), 0);
        EXPECT_GE (list.getHeader (2)->getY(), 0);
    }

    // One panel keeps the full header height.
    juce::ValueTree single (IDs::Mixer);
    single.appendChild (TestDevice::findIndexed (mixer, IDs::Mix, 1).createCopy(), nullptr);
    list.setModel (single, device.getService());
    EXPECT_EQ (list.getNumPanels(), 1);
    EXPECT_EQ (list.getPanel (0)->getHeight(), 0);
}

TEST_F (MixListFixture, FacesShowNameTypeColourAndOnlyTheControlsTheMixHas)
{
    list.setSize (385, 600);
    list.setModel (mixer, device.getService());
    const int nameColours[] = {VEX::channelDawColourId, VEX::channelMicColourId, VEX::channelOptColourId};

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto& face = content (i);
        auto mix = TestDevice::findIndexed (mixer, IDs::Mix, i);
        EXPECT_EQ (face.getMixLabel().getText(), mix[IDs::name].toString());
        EXPECT_EQ (face.getTypeLabel().getText(), i == 0 ? "MIX MASTER" : "CUE MASTER");
        // The strips' colour line of that mix, shaded where it would not read as a title, above
        // the captions' tone.
        EXPECT_EQ (face.getMixLabel().findColour (juce::Label::textColourId),
                   ColourContrast::readableOn (face.findColour (nameColours[i]),
                                               face.findColour (VEX::meterTimeLineBackgroundColourId), 11.0));
        // Mix 0, the main mix, has neither volume nor mute of its own.
        EXPECT_EQ (face.getMuteButton().getParentComponent() != nullptr, i != 0);
        EXPECT_EQ (face.getVolumeKnob().isBound(), i != 0);
        EXPECT_EQ (dynamic_cast<MixHeaderComponent*> (list.getHeader (i))->getIndex(), i);
    }

    EXPECT_TRUE (content (1).getVolumeLabel().getText().startsWith ("VOLUME ("));

    // Mute on the header of mix 1 writes the mix's own "Mute".
    auto mix1 = TestDevice::findIndexed (mixer, IDs::Mix, 1);
    auto mute = shared::ValueTreeHelpers::getParameter (mix1, IDs::mute, false);
    mute.setProperty (IDs::value, 0, nullptr);
    clickNow (dynamic_cast<MixHeaderComponent*> (list.getHeader (1))->getMuteButton());
    EXPECT_EQ ((int) mute[IDs::value], 1);
    EXPECT_TRUE (content (1).getMuteButton().getToggleState());
}

TEST_F (MixListFixture, AMuteShowsItsDiscOnEitherFaceLitOrNotInBothThemes)
{
    // An M that is off looks as the monitoring section's buttons do when off; lit or not, it
    // stands out from either face in both themes, by its fill or else by a ring, which is added
    // where a fill is lost on the face.
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (themeId));
        useTheme (themeId);
        auto mix = TestDevice::findIndexed (mixer, IDs::Mix, 1);
        MixHeaderComponent header (mix, device.getService());
        MixContentComponent content (mix, device.getService());
        header.setSize (385, 90);
        content.setSize (385, 540);
        MonitoringComponent section;
        auto& sectionButton = section.getMuteButton();

        const std::tuple<juce::Component&, juce::Button&, int> faces[] = {
            {header, header.getMuteButton(), VEX::mixHeaderBackgroundColourId},
            {content, content.getMuteButton(), VEX::meterTimeLineBackgroundColourId}};

        for (const auto& [face, button, faceColourId] : faces)
        {
            SCOPED_TRACE (faceColourId == VEX::mixHeaderBackgroundColourId ? "header" : "open face");

            for (const auto id : {juce::TextButton::buttonColourId, juce::TextButton::textColourOffId})
                EXPECT_EQ (button.findColour (id), sectionButton.findColour (id));

            const auto background = face.findColour (faceColourId);
            const auto lost = [&, &b = button] (int id)
            { return ColourContrast::ratio (b.findColour (id), background) < ColourContrast::visible; };
            EXPECT_EQ (button.isColourSpecified (VEX::outlineColourId),
                       lost (juce::TextButton::buttonColourId) || lost (juce::TextButton::buttonOnColourId));

            for (const auto lit : {true, false})
            {
                SCOPED_TRACE (lit ? "lit" : "off");
                button.setToggleState (lit, juce::dontSendNotification);

                // Into the disc from the left along its middle row: of the first pixels off the
                // face (the disc's edge, its smoothed fringe included) one must stand out.
                const corvane::test::PixelProbe probe (corvane::test::OffscreenRenderer::render (face));
                const auto bounds = button.getBounds();
                double edge = 1.0;

                for (int x = bounds.getX(), seen = 0; x < bounds.getCentreX() && seen < 3; ++x)
                    if (const auto pixel = probe.at (x, bounds.getCentreY()); pixel != background)
                    {
                        edge = juce::jmax (edge, ColourContrast::ratio (pixel, background));
                        ++seen;
                    }

                EXPECT_GE (edge, ColourContrast::visible);
            }
        }
    }
}

TEST_F (MixListFixture, ContentLayoutAt385By540)
{
    list.setModel (mixer, device.getService());
    auto& face = content (1);
    face.setBounds (0, 0, 385, 540);
    EXPECT_EQ (face.getHistory().getBounds(), Rect (2, 491, 381, 48));
    EXPECT_EQ (face.getMixLabel().getBounds(), Rect (90, 40, 180, 38));
    EXPECT_EQ (face.getTypeLabel().getBounds(), Rect (90, 78, 180, 12));
    EXPECT_EQ (face.getMuteButton().getBounds(), Rect (292, 37, 45, 45));
    EXPECT_EQ (face.getLeftMeter().getBounds(), Rect (275, 115, 40, 340));
    EXPECT_EQ (face.getRightMeter().getBounds(), Rect (315, 115, 40, 340));
    EXPECT_EQ (face.getVolumeKnob().getBounds(), Rect (90, 207, 95, 146));
    EXPECT_EQ (face.getVolumeLabel().getBounds(), Rect (90, 348, 95, 18));

    // Too small for its margins: nothing negative.
    face.setBounds (0, 0, 20, 30);
    for (auto* child : face.getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << child->getName();
}

TEST_F (MixListFixture, MeterValuesTwoPerMixAndTheHistorysMean)
{
    list.setSize (385, 600);
    list.setModel (mixer, device.getService());
    content (0).getHistory().setSize (300, 48);

    list.meterGroupData ({65535, 0, 6554, 6554, 0, 65535});
    EXPECT_DOUBLE_EQ (content (0).getLeftMeter().getTargetLevel(), 0.0);
    EXPECT_DOUBLE_EQ (content (0).getRightMeter().getTargetLevel(), -128.0);
    EXPECT_NEAR (content (1).getLeftMeter().getTargetLevel(), -20.0, 0.01);
    EXPECT_DOUBLE_EQ (content (2).getRightMeter().getTargetLevel(), 0.0);

    // The period's peak is the mean of the raw values: half of full scale, about -6 dB.
    content (0).getHistory().timerCallback();
    ASSERT_FALSE (content (0).getHistory().getPoints().empty());
    EXPECT_NEAR (content (0).getHistory().getPoints().front(), (20.0 * std::log10 (0.5) + 66.0) / 66.0, 0.001);

    // Five values leave mix 2 alone; text counts as silence.
    list.meterGroupData ({0, 0, "loud", 0, 0});
    EXPECT_DOUBLE_EQ (content (0).getLeftMeter().getTargetLevel(), -128.0);
    EXPECT_DOUBLE_EQ (content (1).getLeftMeter().getTargetLevel(), -128.0);
    EXPECT_DOUBLE_EQ (content (2).getRightMeter().getTargetLevel(), 0.0);
}

TEST_F (MixListFixture, BadMixersGiveAnEmptyOrPartialListAndNoRegistration)
{
    // No Mix at all, and an invalid tree: empty, nothing expanded or reported.
    for (const auto& bad : {juce::ValueTree (IDs::Mixer), juce::ValueTree()})
    {
        list.setModel (mixer, device.getService());
        selections.clear();
        list.setModel (bad, device.getService());
        EXPECT_EQ (list.getNumPanels(), 0);
        EXPECT_EQ (list.getExpandedIndex(), -1);
        EXPECT_TRUE (selections.empty());
        EXPECT_EQ (meterClient.getNumListeners(), 0);
    }

    // Mixes without "Vol", "Mute", "name" or "index", two with one index.
    juce::ValueTree odd (IDs::Mixer);
    odd.appendChild (juce::ValueTree (IDs::Mix), nullptr);
    odd.appendChild (juce::ValueTree (IDs::Mix).setProperty (IDs::index, 1, nullptr), nullptr);
    odd.appendChild (juce::ValueTree (IDs::Mix).setProperty (IDs::index, 1, nullptr), nullptr);
    list.setSize (385, 600);
    list.setModel (odd, device.getService());
    EXPECT_EQ (list.getNumPanels(), 3);
    EXPECT_EQ (content (0).getTypeLabel().getText(), "MIX MASTER");
    EXPECT_EQ (content (2).getTypeLabel().getText(), "CUE MASTER");
    EXPECT_FALSE (content (1).getVolumeKnob().isBound());
    list.expandPanelFully (2, false);
    EXPECT_EQ (list.getPanel (2)->getBounds(), Rect (0, 60, 385, 540));
}

TEST_F (MixListFixture, ScreenReadersHearWhichFaceIsExpanded)
{
    list.setModel (mixer, device.getService());
    auto contentHandler = content (0).createAccessibilityHandler();
    auto headerHandler = dynamic_cast<MixHeaderComponent*> (list.getHeader (1))->createAccessibilityHandler();
    ASSERT_TRUE (contentHandler != nullptr && headerHandler != nullptr);

    EXPECT_EQ (contentHandler->getRole(), juce::AccessibilityRole::group);
    EXPECT_TRUE (contentHandler->getCurrentState().isExpandable());
    EXPECT_TRUE (contentHandler->getCurrentState().isExpanded());
    EXPECT_FALSE (contentHandler->getCurrentState().isCollapsed());
    EXPECT_TRUE (headerHandler->getCurrentState().isExpandable());
    EXPECT_TRUE (headerHandler->getCurrentState().isCollapsed());
    EXPECT_FALSE (headerHandler->getCurrentState().isExpanded());
}
} // namespace
