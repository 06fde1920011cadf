// Where the room view puts each output button: its cell of the grid table, the listener spot, the
// cell size, the waves above the captions and the row of clear buttons.

#include "model/IDs.h"
#include "room/RoomPanel.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "testing/network/ControllerPair.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;
using corvane::test::TestDevice;

/** The area the grid is laid out in, for the panel's size and margins: above the row of the
    clear buttons (10 pixels from the bottom, 32 high, 8 below the lowest captions, which reach
    6 pixels below the grid). */
juce::Rectangle<float> gridArea (int w, int h, int horizontal, int top)
{
    const auto m = horizontal > 0 ? horizontal : juce::jmax ((int) (0.05 * w), 55);
    const auto t = top > 0 ? top : juce::jmax ((int) (0.13 * h), 55);
    const auto b = juce::jmax ((int) (0.08 * h), 15, 10 + 32 + 8 + 6);
    return juce::Rectangle<int> (m, t, juce::jmax (0, w - 2 * m), juce::jmax (0, juce::jmax (0, h - t) - b)).toFloat();
}

TEST (RoomPanelGrid, FlagshipOutputsTakeTheirCellsAroundTheListener)
{
    struct Case
    {
        int width, height, horizontalMargin, topMargin;
    };

    // The main window's automatic margins, and the routing tab's fixed ones.
    const Case cases[] = {{1000, 600, -1, -1}, {1000, 800, 35, 150}};
    const juce::Point<int> cells[] = {{0, 0}, {4, 0}, {2, 0}, {2, 1}, {0, 4}, {4, 4}, {0, 6}, {4, 6},
                                      {0, 2}, {4, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}, {1, 5}, {3, 5}};
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    TestDevice device;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        RoomPanel room (juce::ValueTree ("MainWindow"), c.horizontalMargin < 0, c.horizontalMargin, c.topMargin);
        room.setSize (c.width, c.height);
        room.setModel (device.getSection (IDs::Outputs), device.getService());
        ASSERT_EQ (room.getOutputButtons().size(), 16u);

        // Five columns and seven rows spaced around in the area: track k's centre sits at
        // (k + 1/2) of a fifth (seventh) of the area.
        const auto area = gridArea (c.width, c.height, c.horizontalMargin, c.topMargin);
        const auto columnCentre = [&] (float k) { return area.getX() + (k + 0.5f) * area.getWidth() / 5.0f; };
        const auto rowCentre = [&] (float r) { return area.getY() + (r + 0.5f) * area.getHeight() / 7.0f; };

        for (int n = 0; n < 16; ++n)
        {
            SCOPED_TRACE (DeviceTreeBuilder::flagshipSpeakerNames[n]);
            juce::Rectangle<int> bounds;
            juce::Point<int> cell;
            ASSERT_TRUE (room.getSpeakerButtonBoundsAndPosition (n, bounds, cell));
            EXPECT_EQ (room.getOutputButtons()[(size_t) n]->getButtonText(),
                       DeviceTreeBuilder::flagshipSpeakerNames[n]);
            EXPECT_EQ (cell, cells[n]);
            EXPECT_NEAR (bounds.getWidth(), 60, 1);
            EXPECT_NEAR (bounds.getHeight(), 72, 1);
            EXPECT_NEAR (bounds.toFloat().getCentreX(), columnCentre ((float) cell.x), 1.0f);
            // Output 4 (SUB) spans two rows: its centre lies on the line between them.
            const auto row = n == 3 ? (float) cell.y + 0.5f : (float) cell.y;
            EXPECT_NEAR (bounds.toFloat().getCentreY(), rowCentre (row), 1.0f);
        }

        const auto listener = room.getListenerSpotBounds().toFloat();
        EXPECT_NEAR (listener.getCentreX(), columnCentre (2.0f), 1.0f);
        EXPECT_NEAR (listener.getCentreY(), rowCentre (3.0f), 1.0f);

        juce::Rectangle<int> untouched (1, 2, 3, 4);
        juce::Point<int> cell (9, 9);
        EXPECT_FALSE (room.getSpeakerButtonBoundsAndPosition (16, untouched, cell));
        EXPECT_FALSE (room.getSpeakerButtonBoundsAndPosition (-1, untouched, cell));
        EXPECT_EQ (untouched, juce::Rectangle<int> (1, 2, 3, 4));
        EXPECT_EQ (cell, juce::Point<int> (9, 9));
    }
}

TEST (RoomPanelGrid, ThreeOutputsGetCentredLargerCellsAndNarrowRoomsShrinkThem)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    TestDevice compact (DeviceTreeBuilder::Model::compact);
    RoomPanel room ({}, false, -1, -1);
    room.setSize (1000, 600);
    room.setModel (compact.getSection (IDs::Outputs), compact.getService());
    ASSERT_EQ (room.getOutputButtons().size(), 3u);
    EXPECT_EQ (room.getButtonSize(), 75);

    juce::Rectangle<int> all;

    for (auto& button : room.getOutputButtons())
    {
        EXPECT_NEAR (button->getWidth(), 75, 1); // edges rounded to whole pixels
        EXPECT_NEAR (button->getHeight(), 87, 1);
        all = all.isEmpty() ? button->getBounds() : all.getUnion (button->getBounds());
    }

    // L and R stand in the outer columns: the room is centred in the grid area.
    EXPECT_NEAR (all.toFloat().getCentreX(), gridArea (1000, 600, -1, -1).getCentreX(), 1.0f);

    // A grid narrower than five cells shrinks them: 200 pixels hold five 40-pixel cells.
    TestDevice flagship;
    RoomPanel narrow ({}, false, 50, 50);
    narrow.setSize (300, 600);
    narrow.setModel (flagship.getSection (IDs::Outputs), flagship.getService());
    EXPECT_NEAR (narrow.getOutputButtons()[0]->getWidth(), 40, 1);
    EXPECT_NEAR (narrow.getOutputButtons()[0]->getHeight(), 52, 1);
}

TEST (RoomPanelGrid, WavesSitCentredAboveTheCaptions)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    corvane::network::NetworkController controller (
        corvane::network::NetworkConfiguration ("_servus._test"),
        corvane::network::NodeState{0, corvane::network::NodeType::ControlClient, "test", false, 0});
    shared::MeterClient meters (controller);
    TestDevice device;
    RoomPanel room ({}, false, -1, -1);
    room.setSize (1000, 600);
    room.setModel (device.getSection (IDs::Outputs), device.getService());

    juce::ValueTree meterTree;
    shared::MeterGroupDescription group ("Outputs", 16, {}, 1);
    long long uid = 7001;
    int key = 1;
    room.setMeters (meterTree, group, uid, key, meters);
    ASSERT_EQ (room.getWaveIndicators().size(), 16u);

    for (size_t i = 0; i < 16; ++i)
    {
        const auto b = room.getOutputButtons()[i]->getBounds();
        const auto s = (int) (0.3f * 60.0f);
        EXPECT_EQ (
            room.getWaveIndicators()[i]->getBounds(),
            juce::Rectangle<int> (b.getX() + (b.getWidth() - s) / 2, b.getY() + (b.getHeight() - 12 - s) / 2, s, s))
            << i;
        EXPECT_EQ (room.getOutputButtons()[i]->getIndicator(), room.getWaveIndicators()[i].get());
    }

    // A wave runs on its speaker's disc in the colour that reads on the group's, soloed or not;
    // while output 3 is soloed the others' waves run inside their bare rings, in the ring's grey.
    auto solo =
        TestDevice::findParam (TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, 3), "Solo");
    const auto onRings = [&]
    {
        juce::String flags;

        for (size_t i = 0; i < 16; ++i)
        {
            EXPECT_EQ (room.getWaveIndicators()[i]->getGroupType(), room.getOutputButtons()[i]->getGroupId()) << i;
            flags << (room.getWaveIndicators()[i]->isOnRing() ? "1" : "0");
        }

        return flags;
    };
    EXPECT_EQ (onRings(), "0000000000000000");
    solo.setProperty (IDs::value, true, nullptr);
    EXPECT_EQ (onRings(), "1101111111111111");
    solo.setProperty (IDs::value, false, nullptr);
    EXPECT_EQ (onRings(), "0000000000000000");

    // A second set of meters replaces the waves and their manager; the old manager leaves the client.
    shared::MeterGroupDescription shorter ("Outputs", 3, {}, 1);
    room.setMeters (meterTree, shorter, uid, key, meters);
    EXPECT_EQ (room.getWaveIndicators().size(), 3u);
    EXPECT_EQ (room.getOutputButtons()[3]->getIndicator(), nullptr);
}

TEST (RoomPanelGrid, ClearButtonsShowInOneCentredRowWhileTheyHaveWork)
{
    struct Case
    {
        bool mute, solo;
        juce::Rectangle<int> muteBounds, soloBounds; // empty: hidden
    };

    // 1000 x 600: the row's top is 600 - 10 - 32, below every speaker.
    const Case cases[] = {
        {false, false, {}, {}},
        {true, false, {450, 558, 100, 32}, {}},
        {false, true, {}, {450, 558, 100, 32}},
        {true, true, {390, 558, 100, 32}, {510, 558, 100, 32}},
    };

    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.mute) + juce::String ((int) c.solo));
        TestDevice device;
        RoomPanel room ({}, false, -1, -1);
        room.setSize (1000, 600);
        room.setModel (device.getSection (IDs::Outputs), device.getService());
        auto outputs = device.getSection (IDs::Outputs);
        TestDevice::findParam (TestDevice::findIndexed (outputs, IDs::Channel, 2), "Mute")
            .setProperty (IDs::value, c.mute, nullptr);
        TestDevice::findParam (TestDevice::findIndexed (outputs, IDs::Channel, 5), "Solo")
            .setProperty (IDs::value, c.solo, nullptr);

        EXPECT_EQ (room.getClearMuteButton().isVisible(), c.mute);
        EXPECT_EQ (room.getClearSoloButton().isVisible(), c.solo);

        if (c.mute)
        {
            EXPECT_EQ (room.getClearMuteButton().getBounds(), c.muteBounds);
        }

        if (c.solo)
        {
            EXPECT_EQ (room.getClearSoloButton().getBounds(), c.soloBounds);
        }

        for (auto& button : room.getOutputButtons())
            for (auto* clear : {&room.getClearMuteButton(), &room.getClearSoloButton()})
                EXPECT_FALSE (clear->isVisible() && clear->getBounds().intersects (button->getBounds()))
                    << button->getButtonText();
    }
}
} // namespace
