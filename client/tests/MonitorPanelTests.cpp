// The monitor section: its rows on the flagship and the compact device, the routers it binds
// (including routers that are missing, doubled or hold an unknown source) and its lines.

#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "panels/MonitorPanel.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;
using corvane::test::PixelProbe;
using corvane::test::ScopedTheme;
using corvane::test::TestDevice;

// Returns the first child of the routers section whose name property matches, so when two routers
// share a name the earlier one is found. With no match it returns an invalid tree, and the helpers
// below pass that on without checking.
juce::ValueTree findRouter (const juce::ValueTree& routers, const juce::String& name)
{
    for (const auto& child : routers)
        if (child.getProperty (IDs::name).toString() == name)
            return child;

    return {};
}

/** The router's direct "Src" param. */
juce::ValueTree sourceOf (juce::ValueTree router)
{
    return shared::ValueTreeHelpers::getParameter (router, IDs::source, false);
}

/** A monitor section at 400 x 160 bound to a device. */
struct MonitorFixture
{
    explicit MonitorFixture (DeviceTreeBuilder::Model model = DeviceTreeBuilder::Model::flagship)
        : device (model)
    {
        // The panel is sized before binding, so it already has its 400 x 160 bounds when the
        // routers arrive.
        panel.setSize (400, 160);
        bind (device);
    }

    // Hands the panel the device's Routers section together with its service. Calling it again
    // with another TestDevice rebinds the same panel, which is how the later tests swap devices
    // under it.
    void bind (TestDevice& d) { panel.deviceUpdated (d.getSection (IDs::Routers), d.getService()); }

    // Reads from the fixture's own device even after bind has moved the panel to another one, so
    // tests can check that this first device was left alone.
    juce::ValueTree source (const juce::String& router) const
    {
        return sourceOf (findRouter (device.getSection (IDs::Routers), router));
    }

    // Declared first, so it is built before and destroyed after the device and the panel, and the
    // dark theme covers their whole lifetime.
    ScopedTheme theme{VEX::ThemeId::dark};
    TestDevice device;
    MonitorPanel panel;
};

TEST (MonitorPanel, ShowsBothRowsOnTheFlagshipAndTheInputRowOnTheCompactDevice)
{
    MonitorFixture flagship;
    auto& p = flagship.panel;
    EXPECT_EQ (p.getText(), "SPEAKER MONITORING");
    EXPECT_EQ (p.getTitle(), "Monitoring");
    EXPECT_EQ (p.getInputSourceLabel().getText(), "INPUT SRC");
    EXPECT_EQ (p.getOutputSourceLabel().getText(), "OUTPUT");
    EXPECT_EQ (p.getInputSource().getTitle(), "Input Source");
    EXPECT_EQ (p.getOutputSource().getTitle(), "Output Source");
    EXPECT_FALSE (p.getInputSourceLabel().isAccessible());
    EXPECT_TRUE (p.getOutputSource().isVisible());
    EXPECT_TRUE (p.getOutputSourceLabel().isVisible());
    EXPECT_GT (p.getInputSource().getNumItems(), 1);
    EXPECT_GT (p.getOutputSource().getNumItems(), 1);

    // 400 x 160: 360 wide, unit 22, a header of 30: rows at y 44 and 66, labels 40 % and 35 %.
    EXPECT_EQ (p.getInputSourceLabel().getBounds(), juce::Rectangle<int> (20, 44, 144, 22));
    // The label takes 40 % of 360, which is 144, so the box starts at 20 + 144 = 164 and runs 211
    // to 375, five pixels inside the 380 right edge. The output row uses 35 %, which is 126, and
    // its box also ends at 146 + 229 = 375.
    EXPECT_EQ (p.getInputSource().getBounds(), juce::Rectangle<int> (164, 44, 211, 22));
    EXPECT_EQ (p.getOutputSourceLabel().getBounds(), juce::Rectangle<int> (20, 66, 126, 22));
    EXPECT_EQ (p.getOutputSource().getBounds(), juce::Rectangle<int> (146, 66, 229, 22));

    // The compact device keeps the input row and hides the whole output row, label included.
    MonitorFixture compact (DeviceTreeBuilder::Model::compact);
    EXPECT_TRUE (compact.panel.getInputSource().isVisible());
    EXPECT_GT (compact.panel.getInputSource().getNumItems(), 1);
    EXPECT_FALSE (compact.panel.getOutputSource().isVisible());
    EXPECT_FALSE (compact.panel.getOutputSourceLabel().isVisible());

    // Tiny sizes lay out without negative sizes.
    p.setSize (10, 10);
    // Only that no size went negative is checked; the exact bounds at 10 x 10 are left open.
    EXPECT_GE (p.getInputSource().getWidth(), 0);
    EXPECT_GE (p.getOutputSource().getHeight(), 0);
}

TEST (MonitorPanel, ChoicesWriteTheRoutersSources)
{
    MonitorFixture f;
    auto& input = f.panel.getInputSource();
    auto& output = f.panel.getOutputSource();

    input.setSelectedItemIndex (2, juce::sendNotificationSync);
    // The value written is the selected id minus one. Item ids sit one above the source values
    // because a ComboBox id of 0 means no selection.
    EXPECT_EQ ((int) f.source (IDs::DspRouter)[IDs::value], input.getSelectedId() - 1);
    // Index 2 is used so the write moves the value off 0, which is what the device is set back to
    // next.
    EXPECT_NE ((int) f.source (IDs::DspRouter)[IDs::value], 0);

    output.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ ((int) f.source (IDs::OutputRouter)[IDs::value], output.getSelectedId() - 1);

    // A change at the device moves the box; a value outside the table selects nothing.
    f.source (IDs::DspRouter).setProperty (IDs::value, 0, nullptr);
    // Value 0 maps back to id 1, the same offset in the other direction.
    EXPECT_EQ (input.getSelectedId(), 1);
    f.source (IDs::DspRouter).setProperty (IDs::value, 999, nullptr);
    // 999 has no item, so the box clears to id 0, and clearing it must not write anything to the
    // router.
    EXPECT_EQ (input.getSelectedId(), 0);
    EXPECT_EQ ((int) f.source (IDs::DspRouter)[IDs::value], 999) << "nothing written back";
}

TEST (MonitorPanel, OddRoutersNeverCrashOrWriteIntoAnEarlierDevice)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> edit;
        // inputItems says whether the input box should list any source at all; outputShown says
        // whether the output box and its label should be visible.
        bool inputItems, outputShown;
    };

    const Case cases[] = {
        {"no DSP Router", [] (juce::ValueTree& r) { r.removeChild (findRouter (r, IDs::DspRouter), nullptr); }, false,
         true},
        {"no Output Router", [] (juce::ValueTree& r) { r.removeChild (findRouter (r, IDs::OutputRouter), nullptr); },
         true, false},
        {"Output Router without Src",
         [] (juce::ValueTree& r)
         {
             auto router = findRouter (r, IDs::OutputRouter);
             router.removeChild (sourceOf (router), nullptr);
         },
         true, false},
        {"no routers at all", [] (juce::ValueTree& r) { r.removeAllChildren (nullptr); }, false, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case binds a new fixture to its own device first, then rebinds it to a second
        // device whose Routers section is edited before the bind, so the panel has to let go of
        // the first device's nodes.
        MonitorFixture f;
        TestDevice second;
        auto routers = second.getSection (IDs::Routers);
        // routers is a handle on the second device's section, so the edit changes that device
        // itself.
        c.edit (routers);
        f.bind (second);

        EXPECT_EQ (f.panel.getInputSource().getNumItems() > 0, c.inputItems);
        EXPECT_EQ (f.panel.getOutputSource().isVisible(), c.outputShown);
        EXPECT_EQ (f.panel.getOutputSourceLabel().isVisible(), c.outputShown);

        // Whatever the boxes are asked now reaches neither the first device nor a missing node.
        f.panel.getInputSource().setSelectedItemIndex (1, juce::sendNotificationSync);
        f.panel.getOutputSource().setSelectedItemIndex (1, juce::sendNotificationSync);
        // Both reads go to the fixture's first device, which must still hold 0. A non-zero value
        // would mean a box kept writing to the router it was bound to before.
        EXPECT_EQ ((int) f.source (IDs::DspRouter)[IDs::value], 0);
        EXPECT_EQ ((int) f.source (IDs::OutputRouter)[IDs::value], 0);
    }

    // Two DSP Routers: the first one is bound.
    MonitorFixture f;
    TestDevice doubled;
    auto routers = doubled.getSection (IDs::Routers);
    auto first = findRouter (routers, IDs::DspRouter);
    // The copy goes to the end, after the original, so the original stays the first DSP Router by
    // position.
    routers.appendChild (first.createCopy(), nullptr);
    f.bind (doubled);
    f.panel.getInputSource().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_NE ((int) sourceOf (first)[IDs::value], 0);
    // The last child is the appended copy, which must not receive the write.
    EXPECT_EQ ((int) sourceOf (routers.getChild (routers.getNumChildren() - 1))[IDs::value], 0);

    // Unbinding everything.
    f.panel.deviceUpdated ({}, {});
    // An invalid section and a default service unbind the panel: the input box empties and the
    // output row hides.
    EXPECT_EQ (f.panel.getInputSource().getNumItems(), 0);
    EXPECT_FALSE (f.panel.getOutputSource().isVisible());
}

TEST (MonitorPanel, DrawsTheRowLineOnlyWhileTheOutputRowShows)
{
    // Four runs, each theme against each device model, with a new themed panel each time so no
    // colours carry over.
    for (auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        for (auto model : {DeviceTreeBuilder::Model::flagship, DeviceTreeBuilder::Model::compact})
        {
            const bool outputRow = model == DeviceTreeBuilder::Model::flagship;
            SCOPED_TRACE (ScopedTheme::getName (theme) + (outputRow ? " flagship" : " compact"));
            // Declared inside the loop so the theme ends with each iteration.
            ScopedTheme scoped (theme);
            TestDevice device (model);
            MonitorPanel panel;
            panel.setSize (400, 160);
            panel.deviceUpdated (device.getSection (IDs::Routers), device.getService());
            PixelProbe probe (corvane::test::OffscreenRenderer::render (panel));

            // The top pixel row, sampled at mid-width, carries the outline colour.
            EXPECT_TRUE (PixelProbe::isClose (probe.at (200, 0), panel.findColour (VEX::outlineColourId)));

            // The line at the output label's top edge, left of its text.
            const auto secondary = panel.findColour (VEX::secondaryColourId);
            // A half-pixel line at y 66 covers rows 65 and 66 in part.
            EXPECT_EQ (probe.countVisible ({21, 65, 2, 2}) > 0, outputRow);
            // Rows 60 to 63 above stay blank, so the line is thin and not a band.
            EXPECT_EQ (probe.countVisible ({21, 60, 2, 4}), 0);

            if (outputRow)
            {
                // Alpha is forced to 1 because the half-covered pixel is partly transparent; the
                // tolerance of 24 absorbs the blending.
                EXPECT_TRUE (PixelProbe::isClose (probe.at (22, 66).withAlpha (1.0f), secondary, 24))
                    << probe.at (22, 66).toDisplayString (true);
            }

            // The labels caption their rows: the secondary tone of the text order, whose thin
            // strokes still read as drawn.
            const auto background = panel.findColour (juce::ResizableWindow::backgroundColourId);
            const auto text = panel.getInputSourceLabel().findColour (juce::Label::textColourId);
            // 4.5 is the contrast ratio the caption must reach against the panel background.
            EXPECT_GE (PixelProbe::contrastRatio (text, background), 4.5);
            // The caption colour is the one getRowCaptionColourOn picks for that background, not
            // one set by hand.
            EXPECT_EQ (text, VEX::getRowCaptionColourOn (background));
        }
    }
}
} // namespace
