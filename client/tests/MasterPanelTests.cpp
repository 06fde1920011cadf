// The master section and its headphone rows: layout, bindings (and what happens to them when a
// later device update lacks a node), the colour scheme per theme, accessibility and the lines it
// draws.

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "app/VexUndoManager.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "panels/MasterPanel.h"
#include "testing/MessagePump.h"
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

/** A master section at 1000 x 200 bound to a device. */
struct MasterFixture
{
    explicit MasterFixture (DeviceTreeBuilder::Model model = DeviceTreeBuilder::Model::flagship)
        : device (model)
    {
        panel.setSize (1000, 200);
        bind (device);
    }

    void bind (TestDevice& d)
    {
        auto roomCorrection = d.getSection (IDs::RoomCorrection);
        panel.setModel (d.getSection (IDs::Outputs), roomCorrection.getChildWithName (IDs::MasterInput),
                        d.getService());
    }

    juce::ValueTree master (const juce::String& name) const
    {
        return TestDevice::findParam (TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, 0),
                                      name);
    }

    juce::ValueTree input (const juce::String& name) const
    {
        return TestDevice::findParam (device.getSection (IDs::RoomCorrection).getChildWithName (IDs::MasterInput),
                                      name);
    }

    ScopedTheme theme{VEX::ThemeId::dark};
    TestDevice device;
    MasterPanel panel;
};

/** A click as JUCE delivers it to a button, posted and handled on the message thread. */
void click (juce::Button& button)
{
    button.triggerClick();
    EXPECT_TRUE (corvane::test::pumpPosted());
}

TEST (MasterPanel, LaysOutKnobButtonsAndHeadphoneRows)
{
    MasterFixture f;
    auto& p = f.panel;

    EXPECT_FLOAT_EQ (p.getSeparatorX(), 588.0f);

    // The knob column (169, 20, 156, 160): the caption on top, the knob below it.
    const auto label = p.getSpeakerLabel().getBounds();
    const auto knob = p.getSpeakerVolume().getBounds();
    EXPECT_EQ (label.getX(), 169);
    EXPECT_EQ (label.getWidth(), 156);
    EXPECT_EQ (label.getY(), 20);
    EXPECT_EQ (knob.getX(), 169);
    EXPECT_EQ (knob.getWidth(), 156);
    EXPECT_EQ (knob.getY(), label.getBottom() + 8);
    EXPECT_EQ (knob.getBottom(), 180);

    // The 84-pixel button square at (335, 58): mute and mono on top, dim and polarity below.
    EXPECT_EQ (p.getMuteButton().getPosition(), juce::Point<int> (335, 58));
    EXPECT_EQ (p.getPolarityButton().getBounds().getBottomRight(), juce::Point<int> (335 + 84, 58 + 84));
    EXPECT_EQ (p.getMonoButton().getY(), 58);
    EXPECT_GT (p.getMonoButton().getX(), p.getMuteButton().getRight());
    EXPECT_EQ (p.getDimButton().getX(), 335);
    EXPECT_GT (p.getDimButton().getY(), p.getMuteButton().getBottom());
    EXPECT_NEAR (p.getMuteButton().getWidth(), 39, 1);

    // Two headphone rows below their caption in (603, 15, 382, 170).
    ASSERT_EQ (p.getHeadphones().size(), 2u);
    const juce::Rectangle<int> rowsArea (603, 15, 382, 170);
    EXPECT_EQ (p.getHeadphoneLabel().getBounds().withHeight (0), rowsArea.withHeight (0));
    const auto& hp1 = *p.getHeadphones()[0];
    const auto& hp2 = *p.getHeadphones()[1];
    EXPECT_EQ (hp1.getX(), 603);
    EXPECT_EQ (hp1.getWidth(), 382);
    EXPECT_EQ (hp1.getY(), p.getHeadphoneLabel().getBottom() + 8);
    EXPECT_EQ (hp2.getY(), hp1.getBottom());
    EXPECT_EQ (hp2.getBottom(), rowsArea.getBottom());

    // A row of 382 x 75: a 30-pixel button, the row 160 wide and centred: name, knob, mute.
    auto& row = *p.getHeadphones()[0];
    ASSERT_EQ (row.getHeight(), 75);
    EXPECT_EQ (row.getNameLabel().getX(), 111);
    EXPECT_EQ (row.getNameLabel().getWidth(), 35);
    EXPECT_EQ (row.getMuteButton().getBounds(), juce::Rectangle<int> (111 + 160 - 30, (75 - 30) / 2, 30, 30));
    EXPECT_LE (row.getVolumeKnob().getWidth(), 75);
    EXPECT_GT (row.getVolumeKnob().getX(), row.getNameLabel().getRight());
    EXPECT_LT (row.getVolumeKnob().getRight(), row.getMuteButton().getX());
}

TEST (MasterPanel, HeadphoneRowButtonSizeFollowsItsWidth)
{
    // {row width, row height, button size, row width used}
    const int cases[][4] = {{382, 75, 30, 160}, {160, 60, 27, 142}, {100, 60, 25, 100}, {60, 40, 25, 60}};

    TestDevice device;
    auto hp = TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, 17);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c[0]);
        HeadphoneSection row (hp, device.getService());
        row.setSize (c[0], c[1]);
        EXPECT_EQ (row.getMuteButton().getWidth(), c[2]);
        EXPECT_EQ (row.getNameLabel().getX(), (c[0] - c[3]) / 2);
        EXPECT_EQ (row.getMuteButton().getRight(), (c[0] - c[3]) / 2 + c[3]);
    }
}

TEST (MasterPanel, BindsTheMasterOutputAndOneRowPerHeadphone)
{
    MasterFixture flagship;
    auto& p = flagship.panel;

    EXPECT_TRUE (p.getSpeakerVolume().isBound());
    EXPECT_TRUE (p.getHeadphoneLabel().isVisible());
    EXPECT_EQ (p.getHeadphoneLabel().getText(), "HEADPHONE VOLUME");
    ASSERT_EQ (p.getHeadphones().size(), 2u);
    EXPECT_EQ (p.getHeadphones()[0]->getNameLabel().getText(), "HP1");
    EXPECT_EQ (p.getHeadphones()[1]->getTitle(), "HP2");

    // The knob, mute and dim write the master's params; mono and polarity the DSP input's.
    p.getSpeakerVolume().setValue (-30.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) flagship.master (IDs::volume)[IDs::value], -30.0);

    const std::pair<juce::Button*, juce::ValueTree> buttons[] = {
        {&p.getMuteButton(), flagship.master (IDs::mute)},
        {&p.getDimButton(), flagship.master (IDs::dim)},
        {&p.getMonoButton(), flagship.input (IDs::mono)},
        {&p.getPolarityButton(), flagship.input (IDs::polarity)},
    };

    for (auto& [button, node] : buttons)
    {
        SCOPED_TRACE (button->getTitle());
        click (*button);
        EXPECT_TRUE ((bool) node[IDs::value]);
        EXPECT_TRUE (button->getToggleState());
    }

    EXPECT_EQ (p.getMuteButton().getButtonText(), "M");
    EXPECT_EQ (p.getDimButton().getButtonText(), "DIM");

    // The headphone knob has the headphone taper: its middle is not the range's middle.
    auto& hpKnob = p.getHeadphones()[0]->getVolumeKnob();
    ASSERT_TRUE (hpKnob.isBound());
    EXPECT_GT (std::abs (hpKnob.proportionOfLengthToValue (0.5) + 50.0), 5.0);
    hpKnob.setValue (-40.0, juce::sendNotificationSync);
    auto hp1 = TestDevice::findIndexed (flagship.device.getSection (IDs::Outputs), IDs::Channel, 17);
    EXPECT_DOUBLE_EQ ((double) TestDevice::findParam (hp1, IDs::volume)[IDs::value], -40.0);
    click (p.getHeadphones()[0]->getMuteButton());
    EXPECT_TRUE ((bool) TestDevice::findParam (hp1, IDs::mute)[IDs::value]);

    // The compact device has no headphone output: no rows, no caption.
    MasterFixture compact (DeviceTreeBuilder::Model::compact);
    EXPECT_TRUE (compact.panel.getSpeakerVolume().isBound());
    EXPECT_TRUE (compact.panel.getHeadphones().empty());
    EXPECT_FALSE (compact.panel.getHeadphoneLabel().isVisible());

    // Rebinding the flagship after the compact device brings the rows back, never doubled.
    compact.bind (flagship.device);
    EXPECT_EQ (compact.panel.getHeadphones().size(), 2u);
    compact.bind (flagship.device);
    EXPECT_EQ (compact.panel.getHeadphones().size(), 2u);
}

TEST (MasterPanel, SpeakerVolumeWritesWithoutUndo)
{
    MasterFixture f;
    struct History
    {
        ~History() { VexUndoManager::deleteInstance(); }
    } history;
    VexUndoManager::getInstance()->deviceUpdate (f.device.getDevice());
    auto* undo = VexUndoManager::getOutputUndoManager (0);
    ASSERT_NE (undo, nullptr);
    undo->clearUndoHistory();

    auto& knob = f.panel.getSpeakerVolume();
    ASSERT_TRUE (knob.onDragStart != nullptr);
    knob.onDragStart();
    knob.setValue (-12.0, juce::sendNotificationSync);
    knob.setValue (-11.0, juce::sendNotificationSync);

    EXPECT_DOUBLE_EQ ((double) f.master (IDs::volume)[IDs::value], -11.0);
    EXPECT_FALSE (undo->canUndo());
}

TEST (MasterPanel, ALaterUpdateWithoutANodeUnbindsAndDisablesItsControl)
{
    struct Case
    {
        const char* what;
        std::function<void (TestDevice&)> remove;
        std::function<juce::Component&(MasterPanel&)> control;
        juce::String param; // the param of the first device the control showed
        bool onMasterInput;
    };

    auto removeMaster = [] (const juce::String& name)
    {
        return [name] (TestDevice& d)
        {
            auto master = TestDevice::findIndexed (d.getSection (IDs::Outputs), IDs::Channel, 0);
            auto node = TestDevice::findParam (master, name);
            node.getParent().removeChild (node, nullptr);
        };
    };
    auto removeInput = [] (TestDevice& d)
    {
        auto roomCorrection = d.getSection (IDs::RoomCorrection);
        roomCorrection.removeChild (roomCorrection.getChildWithName (IDs::MasterInput), nullptr);
    };

    const Case cases[] = {
        {"no Dim", removeMaster (IDs::dim), [] (MasterPanel& p) -> juce::Component& { return p.getDimButton(); },
         IDs::dim, false},
        {"no Mute", removeMaster (IDs::mute), [] (MasterPanel& p) -> juce::Component& { return p.getMuteButton(); },
         IDs::mute, false},
        {"no MasterInput: mono", removeInput, [] (MasterPanel& p) -> juce::Component& { return p.getMonoButton(); },
         IDs::mono, true},
        {"no MasterInput: polarity", removeInput,
         [] (MasterPanel& p) -> juce::Component& { return p.getPolarityButton(); }, IDs::polarity, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MasterFixture f;
        auto first = c.onMasterInput ? f.input (c.param) : f.master (c.param);
        ASSERT_TRUE (first.isValid());

        TestDevice second;
        c.remove (second);
        f.bind (second);

        auto& control = c.control (f.panel);
        EXPECT_FALSE (control.isEnabled());

        // Even when enabled by force, a click writes into neither tree.
        control.setEnabled (true);
        click (dynamic_cast<juce::Button&> (control));
        EXPECT_FALSE ((bool) first[IDs::value]);

        // A later update that has the node brings the control back.
        TestDevice third;
        f.bind (third);
        EXPECT_TRUE (control.isEnabled());
    }

    // Without the master output the knob is unbound and disabled, and a change writes nothing.
    MasterFixture f;
    TestDevice noMaster;
    auto outputs = noMaster.getSection (IDs::Outputs);
    outputs.removeChild (TestDevice::findIndexed (outputs, IDs::Channel, 0), nullptr);
    f.bind (noMaster);
    auto& knob = f.panel.getSpeakerVolume();
    EXPECT_FALSE (knob.isBound());
    EXPECT_FALSE (knob.isEnabled());
    knob.setValue (-5.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) f.master (IDs::volume)[IDs::value], 0.0);
    f.bind (f.device);
    EXPECT_TRUE (knob.isEnabled());
}

TEST (MasterPanel, OddOutputsNeverCrashOrWrite)
{
    MasterFixture f;
    TestDevice odd;
    auto outputs = odd.getSection (IDs::Outputs);

    // A second output that claims index 0, after the real master: the first one is the master.
    auto impostor = TestDevice::findIndexed (outputs, IDs::Channel, 1);
    impostor.setProperty (IDs::index, 0, nullptr);
    // "outputType" as text: "1" reads as a headphone output, "headphone" does not.
    TestDevice::findIndexed (outputs, IDs::Channel, 17).setProperty (IDs::outputType, "1", nullptr);
    TestDevice::findIndexed (outputs, IDs::Channel, 18).setProperty (IDs::outputType, "headphone", nullptr);
    f.bind (odd);

    f.panel.getSpeakerVolume().setValue (-7.0, juce::sendNotificationSync);
    auto master = TestDevice::findIndexed (outputs, IDs::Channel, 0);
    EXPECT_DOUBLE_EQ ((double) TestDevice::findParam (master, IDs::volume)[IDs::value], -7.0);
    EXPECT_EQ (f.panel.getHeadphones().size(), 1u);

    // Nothing at all.
    f.panel.setModel ({}, {}, {});
    EXPECT_TRUE (f.panel.getHeadphones().empty());
    EXPECT_FALSE (f.panel.getSpeakerVolume().isEnabled());
    EXPECT_FALSE (f.panel.getMuteButton().isEnabled());
}

TEST (MasterPanel, ButtonColoursFollowTheTheme)
{
    struct Scheme
    {
        juce::uint32 button, buttonOn, textOff, textOn;
    };

    // The captions of the small round buttons take the theme's darkest text where they are dark.
    const Scheme dark{0xff0e0e0e, 0xffeaeaea, 0xfff0f0f0, 0xff0c0c0c};
    const Scheme light{0xffeaeaea, 0xff343434, 0xff0c0c0c, 0xfff0f0f0};

    auto expectScheme = [] (MasterPanel& p, const Scheme& s)
    {
        std::vector<juce::TextButton*> buttons{&p.getMuteButton(), &p.getDimButton(), &p.getMonoButton(),
                                               &p.getPolarityButton()};

        for (auto& row : p.getHeadphones())
            buttons.push_back (&row->getMuteButton());

        EXPECT_EQ (buttons.size(), 6u);

        for (auto* b : buttons)
        {
            EXPECT_EQ (b->findColour (juce::TextButton::buttonColourId), juce::Colour (s.button));
            EXPECT_EQ (b->findColour (juce::TextButton::buttonOnColourId), juce::Colour (s.buttonOn));
            EXPECT_EQ (b->findColour (juce::TextButton::textColourOffId), juce::Colour (s.textOff));
            EXPECT_EQ (b->findColour (juce::TextButton::textColourOnId), juce::Colour (s.textOn));
        }
    };

    // The icon in the off text colour, as many pixels of it as the icon has.
    auto iconPixels = [] (juce::Button& b, juce::uint32 colour)
    { return PixelProbe (corvane::test::OffscreenRenderer::render (b)).count (juce::Colour (colour), 3); };

    MasterFixture f;
    expectScheme (f.panel, dark);
    const auto darkIcon = iconPixels (f.panel.getMonoButton(), dark.textOff);
    EXPECT_GT (darkIcon, 10);
    EXPECT_GT (iconPixels (f.panel.getPolarityButton(), dark.textOff), 10);

    {
        ScopedTheme lightTheme (VEX::ThemeId::light);
        f.panel.sendLookAndFeelChange();
        expectScheme (f.panel, light);

        // The icons take the new colours at once.
        EXPECT_GT (iconPixels (f.panel.getMonoButton(), light.textOff), 10);
        EXPECT_EQ (iconPixels (f.panel.getMonoButton(), dark.textOff), 0);
        EXPECT_GT (iconPixels (f.panel.getPolarityButton(), light.textOff), 10);

        // A panel made in the light theme starts with its scheme.
        MasterPanel fresh;
        EXPECT_EQ (fresh.getMuteButton().findColour (juce::TextButton::buttonColourId), juce::Colour (light.button));
    }

    f.panel.sendLookAndFeelChange();
    expectScheme (f.panel, dark);
    EXPECT_EQ (iconPixels (f.panel.getMonoButton(), dark.textOff), darkIcon);
}

TEST (MasterPanel, TitlesFocusOrderAndAnnouncerLinks)
{
    MasterFixture f;
    AccessibilityModelAnnouncer::deviceUpdate (f.device.getDevice(), f.device.getService());
    f.bind (f.device);
    auto& p = f.panel;

    EXPECT_EQ (p.getTitle(), "Master");
    EXPECT_TRUE (p.isFocusContainer());

    const std::tuple<juce::Component*, const char*, int, juce::String> controls[] = {
        {&p.getSpeakerVolume(), "Volume", 1, IDs::volume},
        {&p.getMuteButton(), "Mute", 2, IDs::mute},
        {&p.getDimButton(), "Dim", 3, IDs::dim},
        {&p.getMonoButton(), "Mono", 4, IDs::mono},
        {&p.getPolarityButton(), "Polarity", 5, IDs::polarity},
    };

    for (const auto& [control, title, order, param] : controls)
    {
        SCOPED_TRACE (title);
        EXPECT_EQ (control->getTitle(), title);
        EXPECT_EQ (control->getExplicitFocusOrder(), order);
        EXPECT_EQ (AccessibilityModelAnnouncer::getLinkedComponent (param, 0), control);
    }

    // The captions read on the window's background in both themes.
    for (auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        ScopedTheme scoped (theme);
        p.sendLookAndFeelChange();
        const auto background = p.findColour (juce::ResizableWindow::backgroundColourId);

        for (auto* label : {&p.getSpeakerLabel(), &p.getHeadphoneLabel(), &p.getHeadphones()[1]->getNameLabel()})
            EXPECT_GE (PixelProbe::contrastRatio (label->findColour (juce::Label::textColourId), background), 4.5)
                << ScopedTheme::getName (theme);
    }

    EXPECT_FALSE (p.getSpeakerLabel().isAccessible());
    EXPECT_FALSE (p.getHeadphoneLabel().isAccessible());
    auto& row = *p.getHeadphones()[0];
    EXPECT_EQ (row.getTitle(), "HP1");
    EXPECT_TRUE (row.isFocusContainer());
    EXPECT_EQ (row.getMuteButton().getTitle(), "Mute");
    EXPECT_EQ (row.getVolumeKnob().getTitle(), "Volume");
    EXPECT_FALSE (row.getNameLabel().isAccessible());

    AccessibilityModelAnnouncer::deviceUpdate ({}, {});
}

TEST (MasterPanel, DrawsItsLinesAndTheSeparatorOnlyWithHeadphoneRows)
{
    for (auto model : {DeviceTreeBuilder::Model::flagship, DeviceTreeBuilder::Model::compact})
    {
        const bool rows = model == DeviceTreeBuilder::Model::flagship;
        SCOPED_TRACE (rows ? "flagship" : "compact");
        MasterFixture f (model);
        PixelProbe probe (corvane::test::OffscreenRenderer::render (f.panel));
        const auto outline = f.panel.findColour (VEX::outlineColourId);

        // The top line and the left line over the middle third (200 / 3.5 = 57 to 143).
        EXPECT_TRUE (PixelProbe::isClose (probe.at (500, 0), outline));
        EXPECT_TRUE (PixelProbe::isClose (probe.at (999, 0), outline));
        EXPECT_TRUE (PixelProbe::isClose (probe.at (0, 100), outline));
        EXPECT_TRUE (PixelProbe::isClose (probe.at (0, 60), outline));
        EXPECT_EQ (probe.countVisible ({0, 2, 1, 50}), 0);
        EXPECT_EQ (probe.countVisible ({0, 150, 1, 50}), 0);

        // The half-pixel separator at x 588.
        EXPECT_EQ (probe.countVisible ({587, 60, 3, 80}) > 0, rows);
        EXPECT_EQ (probe.countVisible ({587, 2, 3, 50}), 0);
    }
}
} // namespace
