// Meter groups and the meter bridge: groups from a description, values to meters, the highlight,
// PRE and POST, the layout of both styles, the renderer's format, bad trees, and the meter client's
// listeners. The metering window's minimum size and its group's listener.

#include "controller/NetworkController.h"
#include "meters/ExtendedMeterComponent.h"
#include "meters/MeterBridge.h"
#include "meters/MeterComponent.h"
#include "meters/MeterWindow.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/DeviceTreeBuilder.h"
#include "testing/gui/MeterFeeder.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/ValueModelHelpers.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;
using corvane::test::MeterFeeder;
using corvane::test::OffscreenRenderer;
using corvane::test::PixelProbe;
using corvane::test::ScopedTheme;

const juce::Colour normal (0xfff2f2f2), highlight (0xff2a9df4);

// Every group made here is named "Post PPM" whatever its key. The key becomes the component's
// groupIndex, which is 1 by default. makeGroup (16, 0) stands for a group keyed 0, which the PRE
// selection finds.
shared::MeterGroupDescription makeGroup (int count, int key = 1)
{
    std::vector<shared::MeterDescription> meters;

    for (int i = 0; i < count; ++i)
        meters.emplace_back ("M" + juce::String (i + 1));

    return shared::MeterGroupDescription ("Post PPM", count, std::move (meters), key);
}

/** A meter client without a network, the flagship's tree and a feeder of frames. */
struct MeterFixture : ::testing::Test
{
    // Reads the Meters node of the first device in the flagship tree. ValueTree copies share their
    // data, so tests that edit the returned tree change node itself.
    juce::ValueTree getMeters()
    {
        return node.getChildWithName (IDs::Devices).getChild (0).getChildWithName (IDs::Meters);
    }

    /** One frame: group 0 and group 1 filled with their own level lists. */
    void send (const juce::Array<juce::var>& pre, const juce::Array<juce::var>& post)
    {
        // The first two arguments must match the tree's uid (7001) and the 1 the bridge listens
        // on, or the frame is dropped, as the bridge test shows with 7002 and 2. Only the first
        // two group slots carry levels; the last two are empty arrays.
        feeder.send (7001, 1,
                     {juce::var (pre), juce::var (post), juce::var (juce::Array<juce::var>()),
                      juce::var (juce::Array<juce::var>())});
    }

    // Members are built in declaration order and destroyed in reverse. The theme is set before
    // anything is made, meterClient and feeder are built after the controller they take, and they
    // go before it on teardown.
    ScopedTheme theme{VEX::ThemeId::dark};
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {1, corvane::network::NodeType::ControlClient, "meters", false, 0}};
    shared::MeterClient meterClient{controller};
    MeterFeeder feeder{controller};
    juce::ValueTree node = DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship);
};

/** Captures what JUCE's debug output writes to standard error while it lives. */
struct StandardErrorCapture
{
    // The captured stream is declared before previous, so it exists when its buffer replaces
    // std::cerr's. The destructor puts the old buffer back before captured is destroyed.
    StandardErrorCapture()
        : previous (std::cerr.rdbuf (captured.rdbuf()))
    {
    }
    ~StandardErrorCapture() { std::cerr.rdbuf (previous); }
    juce::String text() const { return captured.str(); }

    std::stringstream captured;
    std::streambuf* previous;
};

TEST (MeterGroupComponent, BothStylesFromADescription)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    MeterGroupComponent plain (makeGroup (16), 7001, 3, MeterGroupComponent::MAIN_WINDOW);
    EXPECT_EQ (plain.getName(), "Meter Group Component");
    EXPECT_EQ (plain.getText(), "Post PPM");
    EXPECT_EQ (plain.nodeUid, 7001);
    EXPECT_EQ (plain.deviceKey, 3);
    EXPECT_EQ (plain.groupIndex, 1);
    ASSERT_EQ (plain.getNumMeters(), 16);

    for (int i = 0; i < 16; ++i)
    {
        auto* meter = dynamic_cast<MeterComponent*> (plain.getMeter (i));
        ASSERT_NE (meter, nullptr);
        EXPECT_EQ (meter->getIndex(), i);
        EXPECT_TRUE (meter->isVisible());
    }

    // Style 0: equal shares of 8 to 50 pixels inside a 6-pixel margin.
    plain.setSize (812, 300);
    // 812 wide minus two 6-pixel margins leaves 800; 800 / 16 gives 50, the top of the range. The
    // height is 300 - 12 = 288.
    EXPECT_EQ (plain.getMeter (0)->getBounds(), juce::Rectangle<int> (6, 6, 50, 288));
    EXPECT_EQ (plain.getMeter (15)->getX(), 6 + 15 * 50);
    // 140 - 12 = 128, and 128 / 16 gives 8, the smallest share.
    plain.setSize (140, 300);
    EXPECT_EQ (plain.getMeter (0)->getWidth(), 8);
    EXPECT_EQ (plain.getMeter (15)->getWidth(), 8);

    // Style 1: the first meter has the scale, twice the share of the others up to 100, centred.
    MeterGroupComponent extended (makeGroup (16), 7001, 3, MeterGroupComponent::METERING_WINDOW);
    auto* first = dynamic_cast<ExtendedMeterComponent*> (extended.getMeter (0));
    auto* second = dynamic_cast<ExtendedMeterComponent*> (extended.getMeter (1));
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (first->isParentOf (&first->getUnitLabel()));
    EXPECT_EQ (first->getUnitLabel().getText(), "dBFS");
    EXPECT_FALSE (second->isParentOf (&second->getUnitLabel()));
    // The metering-window style sets its outline colour to fully transparent white.
    EXPECT_EQ (extended.findColour (VEX::outlineColourId), juce::Colour (0x00ffffff));

    // The inner width is 510 = 17 shares of 30, since the scale meter counts twice. That makes the
    // first meter about 60 wide against 30, more than 15 wider.
    extended.setSize (12 + 17 * 30, 400);
    EXPECT_GT (first->getWidth(), second->getWidth() + 15);
    // The inner 1000 pixels give capped shares: 100 + 15 * 50 = 850. The 150 pixels left over are
    // split on both sides, putting the first meter at 6 + 75.
    extended.setSize (1012, 400);
    EXPECT_EQ (first->getWidth(), 100);
    EXPECT_EQ (second->getWidth(), 50);
    EXPECT_EQ (first->getX(), 6 + (1000 - 850) / 2); // centred

    // The group paints nothing of its own: neither outline nor name.
    MeterGroupComponent empty (makeGroup (0), 1, 1, MeterGroupComponent::MAIN_WINDOW);
    empty.setSize (200, 200);
    EXPECT_EQ (empty.getNumMeters(), 0);
    // An empty group renders no visible pixel, so anything seen on screen comes from the meters.
    EXPECT_EQ (PixelProbe (OffscreenRenderer::render (empty)).countVisible(), 0);

    // This only checks that 200 meters are all created when squeezed into 300 pixels.
    MeterGroupComponent many (makeGroup (200), 1, 1, MeterGroupComponent::METERING_WINDOW);
    many.setSize (300, 200);
    EXPECT_EQ (many.getNumMeters(), 200);
}

TEST (MeterGroupComponent, ValuesToMetersAsFarAsBothGo)
{
    MeterGroupComponent group (makeGroup (16), 1, 1, MeterGroupComponent::MAIN_WINDOW);
    juce::Array<juce::var> ten;

    for (int i = 0; i < 10; ++i)
        ten.add (65535);

    // The raw value 65535 maps to 0 dB. Ten values reach only the first ten of sixteen meters, and
    // the rest stay at the -128 floor.
    group.meterGroupData (ten);

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (group.getMeter (i)->getTargetLevel(), i < 10 ? 0.0 : -128.0) << i;

    // Bad entries give finite levels; extra values are left alone.
    juce::Array<juce::var> bad{-3, 70000, 3.9, "loud", juce::var(), std::nan (""), 6554};

    for (int i = 0; i < 20; ++i)
        bad.add (0);

    group.meterGroupData (bad);
    const double expected[] = {
        -128.0, 20.0 * std::log10 (70000.0 / 65535.0), 20.0 * std::log10 (3.0 / 65535.0), -128.0, -128.0,
        -128.0, 20.0 * std::log10 (6554.0 / 65535.0)};

    for (int i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ (group.getMeter (i)->getTargetLevel(), expected[i]) << i;

    // An empty list changes no meter; meter 1 keeps its earlier level.
    group.meterGroupData ({});
    EXPECT_DOUBLE_EQ (group.getMeter (1)->getTargetLevel(), expected[1]);
}

TEST (MeterGroupComponent, SelectedOutputColoursItsBar)
{
    ScopedTheme theme (VEX::ThemeId::light);
    MeterGroupComponent group (makeGroup (16), 1, 1, MeterGroupComponent::MAIN_WINDOW);
    group.setSize (812, 300);

    for (int i = 0; i < 16; ++i)
        group.getMeter (i)->setTargetLevel (-20.0);

    // Ticks each meter's timer by hand, so the bars move toward -20 dB before rendering without a
    // running message loop.
    for (int i = 0; i < 16; ++i)
        group.getMeter (i)->timerCallback();

    const auto barColour = [&] (const PixelProbe& probe, int i)
    {
        const auto meter = group.getMeter (i)->getBounds();
        // Samples 40 pixels above each meter's bottom, which a -20 dB bar is expected to cover.
        return probe.at (meter.getCentreX(), meter.getBottom() - 40);
    };

    group.setSelectedOutput (4, highlight);
    PixelProbe selected (OffscreenRenderer::render (group));

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (group.getMeter (i)->findColour (VEX::meterLevelColourId), i == 4 ? highlight : normal) << i;
        EXPECT_EQ (barColour (selected, i), i == 4 ? highlight : normal) << i;
    }

    // Positions outside 0 to 15 highlight no bar. The first one, -1, also clears the earlier
    // selection of 4.
    for (const auto position : {-1, 16, 1000})
    {
        group.setSelectedOutput (position, highlight);
        PixelProbe none (OffscreenRenderer::render (group));

        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (barColour (none, i), normal) << position << " " << i;
    }
}

TEST_F (MeterFixture, BridgeShowsPreAndPostAndKeepsTheHighlight)
{
    MeterBridge bridge (meterClient, MeterGroupComponent::MAIN_WINDOW);
    bridge.setSize (1000, 300);
    EXPECT_EQ (bridge.getNumMeters(), 0);
    EXPECT_EQ (bridge.getTitle(), "Metering");
    EXPECT_TRUE (bridge.isFocusContainer());
    EXPECT_EQ (bridge.getMeteringWindowButton().getTitle(), "Open Metering Window");
    // PRE is the starting selection, so the first group built is the one keyed for PRE.
    EXPECT_TRUE (bridge.getPreButton().getToggleState());

    // The selection is set before any group exists and is still applied after the POST rebuild
    // further down.
    bridge.setSelectedOutput (4, highlight);
    auto meters = getMeters();
    bridge.setMeterDescriptions (meters);
    ASSERT_NE (bridge.getGroup(), nullptr);
    EXPECT_EQ (bridge.getGroup()->getText(), "Pre PPM");
    EXPECT_EQ (bridge.getNumMeters(), 16);
    // Each bridge registers a single listener with the meter client.
    EXPECT_EQ (meterClient.getNumListeners(), 1);

    // Full scale on output 5 and -20 dB on output 1 reach the PRE bars only.
    juce::Array<juce::var> pre, post;

    for (int i = 0; i < 16; ++i)
    {
        // 6554 / 65535 is about 0.1, which gives 20 * log10 (0.1) = -20 dB. POST is full scale
        // everywhere, so meter 7 staying at -128 shows POST is not read.
        pre.add (i == 4 ? 65535 : i == 0 ? 6554 : 0);
        post.add (65535);
    }

    send (pre, post);
    EXPECT_DOUBLE_EQ (bridge.getGroup()->getMeter (4)->getTargetLevel(), 0.0);
    EXPECT_NEAR (bridge.getGroup()->getMeter (0)->getTargetLevel(), -20.0, 0.01);
    EXPECT_DOUBLE_EQ (bridge.getGroup()->getMeter (7)->getTargetLevel(), -128.0);

    // Frames for another device or service are not ours.
    feeder.send (7002, 1, {juce::var (post), juce::var (post)});
    feeder.send (7001, 2, {juce::var (post), juce::var (post)});
    EXPECT_DOUBLE_EQ (bridge.getGroup()->getMeter (7)->getTargetLevel(), -128.0);

    // The switch rebuilds the group through the message queue, so the test pumps until the new
    // group's name shows.
    bridge.getPostButton().triggerClick();
    ASSERT_TRUE (corvane::test::pumpUntil (
        [&] { return bridge.getGroup() != nullptr && bridge.getGroup()->getText() == "Post PPM"; }));
    EXPECT_TRUE (bridge.getPostButton().getToggleState());
    EXPECT_FALSE (bridge.getPreButton().getToggleState());
    EXPECT_EQ (bridge.getGroup()->getMeter (4)->findColour (VEX::meterLevelColourId), highlight);
    EXPECT_EQ (bridge.getGroup()->getMeter (3)->findColour (VEX::meterLevelColourId), normal);
    // Rebuilding replaces the listener rather than adding a second one.
    EXPECT_EQ (meterClient.getNumListeners(), 1);
    send (pre, post);
    // With POST selected, the full-scale POST list now drives meter 7 to 0 dB.
    EXPECT_DOUBLE_EQ (bridge.getGroup()->getMeter (7)->getTargetLevel(), 0.0);

    bridge.getPreButton().triggerClick();
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return bridge.getGroup()->getText() == "Pre PPM"; }));
    EXPECT_EQ (bridge.getGroup()->getMeter (4)->findColour (VEX::meterLevelColourId), highlight);

    // A device update rebuilds too, and the highlight follows a new selection.
    bridge.setMeterDescriptions (meters);
    bridge.setSelectedOutput (-1, highlight);
    EXPECT_EQ (bridge.getGroup()->getMeter (4)->findColour (VEX::meterLevelColourId), normal);
    EXPECT_EQ (meterClient.getNumListeners(), 1);

    // Frames at the service's cadence: the bars follow the newest.
    int frames = 0;
    // The feeder sends frames repeatedly. The first two are silent and frames from the third on
    // are full scale, so meter 15 at 0 dB proves a later frame replaced an earlier one.
    feeder.start (7001, 1,
                  [&]
                  {
                      ++frames;
                      juce::Array<juce::var> levels;

                      for (int i = 0; i < 16; ++i)
                          levels.add (frames >= 3 ? 65535 : 0);

                      return MeterFeeder::Frame{juce::var (levels), juce::var (levels)};
                  });
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return frames >= 3; }));
    feeder.stop();
    EXPECT_DOUBLE_EQ (bridge.getGroup()->getMeter (15)->getTargetLevel(), 0.0);
}

TEST_F (MeterFixture, BridgeLeavesNoListenerBehind)
{
    auto meters = getMeters();
    // A second bridge shows that destroying one bridge removes only its own listener.
    auto other = std::make_unique<MeterBridge> (meterClient, MeterGroupComponent::METERING_WINDOW);
    other->setMeterDescriptions (meters);

    {
        MeterBridge bridge (meterClient, MeterGroupComponent::MAIN_WINDOW);
        bridge.setMeterDescriptions (meters);
        // An explicit rebuild and a switch to POST on top of the first build still leave one
        // listener for this bridge.
        bridge.rebuildMeterComponents();
        bridge.getPostButton().triggerClick();
        ASSERT_TRUE (corvane::test::pumpPosted());
        EXPECT_EQ (meterClient.getNumListeners(), 2);
    }

    EXPECT_EQ (meterClient.getNumListeners(), 1);
    other.reset();
    EXPECT_EQ (meterClient.getNumListeners(), 0);
    // With no listeners left, this frame must reach neither destroyed bridge.
    send ({65535}, {65535}); // nobody left to call
}

TEST_F (MeterFixture, BridgeWithoutAGroup)
{
    // Failure means no meters, no group and the failure line written to standard error during
    // setMeterDescriptions. The PRE button stays usable either way, and a listener is registered
    // only when a group is built.
    const auto failsWith = [this] (juce::ValueTree meters, int selection)
    {
        MeterBridge bridge (meterClient, MeterGroupComponent::MAIN_WINDOW);
        bridge.setSize (600, 300);

        if (selection == 1)
        {
            bridge.getPostButton().triggerClick();
            EXPECT_TRUE (corvane::test::pumpPosted());
        }

        StandardErrorCapture capture;
        bridge.setMeterDescriptions (meters);
        const auto failed = bridge.getNumMeters() == 0 && bridge.getGroup() == nullptr &&
                            capture.text().contains (MeterBridge::groupFailureLine);
        EXPECT_TRUE (bridge.getPreButton().isEnabled() && bridge.getPreButton().isVisible());
        EXPECT_EQ (meterClient.getNumListeners(), failed ? 0 : 1);
        return failed;
    };

    auto meters = getMeters();
    // Replaces the flagship's meters with a Meters node that holds only a group keyed 0.
    juce::ValueTree onlyPre (IDs::Meters);
    auto device = node.getChildWithName (IDs::Devices).getChild (0);
    device.removeChild (meters, nullptr);
    device.appendChild (onlyPre, nullptr);
    onlyPre.appendChild (makeGroup (16, 0).toValueTree(), nullptr);

    // A Meters tree outside the device cannot supply its uid or key.
    EXPECT_TRUE (failsWith (juce::ValueTree (IDs::Meters), 0)) << "detached";
    EXPECT_TRUE (failsWith (onlyPre, 1)) << "no POST group";
    EXPECT_FALSE (failsWith (onlyPre, 0)) << "PRE is there";

    // The bridge needs the uid from the node and the key from the device. The uid is restored
    // before the key is removed, so each case lacks only one of them.
    node.removeProperty (IDs::uid, nullptr);
    EXPECT_TRUE (failsWith (onlyPre, 0)) << "no uid";
    node.setProperty (IDs::uid, 7001, nullptr);
    device.removeProperty (IDs::key, nullptr);
    EXPECT_TRUE (failsWith (onlyPre, 0)) << "no key";
}

TEST_F (MeterFixture, BridgeLayoutOfBothStyles)
{
    MeterBridge bridge (meterClient, MeterGroupComponent::MAIN_WINDOW);
    auto meters = getMeters();
    bridge.setMeterDescriptions (meters);

    // The metering-window button 18 from the top, then a gap that shrinks with the height.
    for (const auto& [height, gap] : {std::pair{300, 54}, std::pair{250, 29}, std::pair{200, 5}, std::pair{100, 5}})
    {
        bridge.setSize (1000, height);
        // The column is 87 wide at x 900, and the 28-wide button is right-aligned in it at 900 +
        // 87 - 28 = 959.
        EXPECT_EQ (bridge.getMeteringWindowButton().getBounds(), juce::Rectangle<int> (900 + 87 - 28, 18, 28, 25));
        EXPECT_EQ (bridge.getPreButton().getY() - bridge.getMeteringWindowButton().getBottom(), gap) << height;
        EXPECT_EQ (bridge.getPreButton().getBounds().withY (0), juce::Rectangle<int> (900, 0, 87, 28));
        EXPECT_EQ (bridge.getPostButton().getY(), bridge.getPreButton().getBottom() + 13);
    }

    bridge.setSize (1000, 300);
    // The group starts at 8 and takes the width left after the 100-pixel column and 16 pixels of
    // margins: 884.
    EXPECT_EQ (bridge.getGroup()->getBounds(), juce::Rectangle<int> (8, 0, 1000 - 100 - 16, 300));

    // Narrower than the column: no negative sizes.
    for (const auto width : {0, 1, 50, 113})
    {
        bridge.setSize (width, 40);
        EXPECT_GE (bridge.getPreButton().getWidth(), 0);
        EXPECT_GE (bridge.getGroup()->getWidth(), 0);
    }

    MeterBridge window (meterClient, MeterGroupComponent::METERING_WINDOW);
    window.setMeterDescriptions (meters);
    window.setSize (1000, 400);
    EXPECT_FALSE (window.isParentOf (&window.getMeteringWindowButton()));
    // The window style has no window button. The two buttons, 28 + 13 + 28 = 69 tall, are centred
    // vertically: (400 - 69) / 2 = 165, with POST 41 lower.
    EXPECT_EQ (window.getPreButton().getBounds(), juce::Rectangle<int> (900, (400 - 69) / 2, 87, 28));
    EXPECT_EQ (window.getPostButton().getBounds(), juce::Rectangle<int> (900, (400 - 69) / 2 + 41, 87, 28));

    // The backgrounds per style and theme.
    const std::tuple<VEX::ThemeId, MeterGroupComponent::STYLE, juce::uint32> backgrounds[] = {
        {VEX::ThemeId::dark, MeterGroupComponent::MAIN_WINDOW, 0xff141414},
        {VEX::ThemeId::light, MeterGroupComponent::MAIN_WINDOW, 0xff1a1b1e},
        {VEX::ThemeId::dark, MeterGroupComponent::METERING_WINDOW, 0xff141414},
        {VEX::ThemeId::light, MeterGroupComponent::METERING_WINDOW, 0xffdadada},
    };

    for (const auto& [themeId, style, colour] : backgrounds)
    {
        ScopedTheme scoped (themeId);
        MeterBridge painted (meterClient, style);
        painted.setSize (400, 300);
        EXPECT_EQ (PixelProbe (OffscreenRenderer::render (painted)).at (3, 3), juce::Colour (colour));

        // The renderer's status text reads on that background.
        EXPECT_GE (PixelProbe::contrastRatio (painted.getStatusLabel().findColour (juce::Label::textColourId),
                                              juce::Colour (colour)),
                   4.5);
    }
}

TEST_F (MeterFixture, RendererFormatShownHiddenAndReadOnly)
{
    MeterBridge bridge (meterClient, MeterGroupComponent::MAIN_WINDOW);
    bridge.setSize (1000, 300);
    EXPECT_FALSE (bridge.getStatusLabel().isVisible());
    EXPECT_EQ (bridge.getStatusLabel().getText(), "RENDERER\nSTATUS:");
    // No format label exists until a renderer format is set.
    EXPECT_EQ (bridge.getFormatLabel(), nullptr);

    // Builds Renderers > Renderer > param named monitoringFormat, which points at value model 900
    // with index 1.
    juce::ValueTree renderers (IDs::Renderers), renderer ("Renderer");
    renderers.appendChild (renderer, nullptr);
    juce::ValueTree format (IDs::param);
    format.setProperty (IDs::name, IDs::monitoringFormat, nullptr)
        .setProperty (IDs::key, 900, nullptr)
        .setProperty (IDs::value, 1, nullptr);
    renderer.appendChild (format, nullptr);
    shared::ValueModelFactory factory;
    factory.addStrategy (std::make_shared<shared::LookupTableValueModelFactory>());
    auto service = shared::ValueModelService::make (factory);
    // Value model 900 maps index 0, 1 and 2 to the three names, so index 1 reads as "7.1.4".
    service->createValueModel (shared::ValueModelHelpers::buildLookupVmDescription ({"5.1", "7.1.4", "9.1.6"}, 900));

    bridge.setRendererFormat (renderers, service);
    auto* label = bridge.getFormatLabel();
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->isVisible());
    EXPECT_TRUE (bridge.getStatusLabel().isVisible());
    EXPECT_EQ (label->getText(), "7.1.4");
    EXPECT_FALSE (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick());
    // The labels stack above a 20-pixel bottom margin: the format label at 300 - 47 = 253 and the
    // status label one 27-pixel row above, at 226.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (900, 300 - 20 - 27, 87, 27));
    EXPECT_EQ (bridge.getStatusLabel().getBounds(), juce::Rectangle<int> (900, 300 - 20 - 54, 87, 27));

    // Changing the tree's value updates the label straight away, without another
    // setRendererFormat.
    format.setProperty (IDs::value, 0, nullptr);
    EXPECT_EQ (label->getText(), "5.1");

    // A renderer node without the format hides both labels.
    bridge.setRendererFormat (juce::ValueTree (IDs::Renderers), nullptr);
    EXPECT_FALSE (bridge.getStatusLabel().isVisible());
    EXPECT_FALSE (bridge.getFormatLabel()->isVisible());
    bridge.setRendererFormat ({}, nullptr);
    EXPECT_FALSE (bridge.getStatusLabel().isVisible());
}

/** Windows take the display: one test at a time. */
struct MeterWindowTest : MeterFixture
{
    // The window is given this tree as its state.
    juce::ValueTree state{"MeteringWindow"};
};

TEST_F (MeterWindowTest, MinimumSizeFollowsTheMeters)
{
    MeterWindow window (meterClient, state, {});
    EXPECT_EQ (window.getName(), "METERING");
    // When the platform draws a frame, the constrainer's limits include it, so it is subtracted to
    // compare client sizes.
    const auto frame = window.getPeer() != nullptr && window.getPeer()->getFrameSizeIfPresent()
                           ? *window.getPeer()->getFrameSizeIfPresent()
                           : juce::BorderSize<int>();
    const auto minimumWidth = [&] { return window.getConstrainer()->getMinimumWidth() - frame.getLeftAndRight(); };
    // With no meters set yet, the minimum width is already 680.
    EXPECT_EQ (minimumWidth(), 680);

    const auto check = [&] (juce::ValueTree meters, int expectedMeters, int expectedWidth)
    {
        window.setMeter (meters);
        EXPECT_EQ (window.getMeterBridge()->getNumMeters(), expectedMeters);
        EXPECT_EQ (minimumWidth(), expectedWidth);
        EXPECT_EQ (window.getConstrainer()->getMinimumHeight() - frame.getTopAndBottom(), 400);
    };

    auto meters = getMeters();
    check (meters, 16, 680);

    for (const auto& [count, width] : {std::pair{3, 300}, std::pair{4, 680}, std::pair{0, 300}})
    {
        // Edits the flagship's first group in place. Because the tree is shared, setMeter sees the
        // new meter count.
        meters.getChild (0).removeAllChildren (nullptr);

        for (int i = 0; i < count; ++i)
            meters.getChild (0).appendChild (shared::MeterDescription ("M").toValueTree(), nullptr);

        // Three meters or none give a minimum width of 300, while four or sixteen give 680; the
        // minimum height is 400 in every case.
        check (meters, count, width);
    }

    juce::ValueTree detached (IDs::Meters);
    // A detached tree builds no group, so no listener stays registered.
    check (detached, 0, 300);
    EXPECT_EQ (meterClient.getNumListeners(), 0);
}

TEST_F (MeterWindowTest, ClosingUnregistersTheGroup)
{
    int closes = 0;
    auto window = std::make_unique<MeterWindow> (meterClient, state, [&] { ++closes; });
    auto meters = getMeters();
    window->setMeter (meters);
    EXPECT_EQ (meterClient.getNumListeners(), 1);
    EXPECT_TRUE (window->isVisible());

    // Closing calls the callback once. The listener goes away only when the window is destroyed,
    // and the frame sent afterwards must reach nothing.
    window->userTriedToCloseWindow();
    EXPECT_EQ (closes, 1);
    window.reset();
    EXPECT_EQ (meterClient.getNumListeners(), 0);
    send ({65535}, {65535});
}
} // namespace
