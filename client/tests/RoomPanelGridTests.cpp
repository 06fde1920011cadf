// Where the room view puts each speaker: its cell of the grid table, inside the margins.

#include "model/IDs.h"
#include "panels/RoomPanel.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;

/** State > Outputs with the master output (outputId 0), then the speakers in the given order. */
juce::ValueTree makeOutputs (const juce::StringArray& names)
{
    juce::ValueTree outputs (IDs::Outputs);
    outputs.appendChild (juce::ValueTree (IDs::Channel)
                             .setProperty (IDs::index, 0, nullptr)
                             .setProperty (IDs::outputId, 0, nullptr)
                             .setProperty (IDs::name, "MASTER", nullptr),
                         nullptr);

    for (int i = 0; i < names.size(); ++i)
        outputs.appendChild (juce::ValueTree (IDs::Channel)
                                 .setProperty (IDs::index, i + 1, nullptr)
                                 .setProperty (IDs::outputId, i + 1, nullptr)
                                 .setProperty (IDs::name, names[i], nullptr),
                             nullptr);

    return outputs;
}

TEST (RoomPanel, SpeakersTakeTheirCellsOfTheRoom)
{
    const juce::StringArray names{"L",  "R",  "C",   "SUB", "LS",  "RS",  "LRS", "RRS",
                                  "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"};
    const juce::Point<int> cells[] = {{0, 0}, {4, 0}, {2, 0}, {2, 1}, {0, 4}, {4, 4}, {0, 6}, {4, 6},
                                      {0, 2}, {4, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}, {1, 5}, {3, 5}};

    RoomPanel room (juce::ValueTree ("UiState"), true, -1, -1);
    room.setSize (1000, 800); // automatic margins: max(55, 50) left, max(55, 104) top
    room.setModel (makeOutputs (names), nullptr);

    for (int n = 0; n < names.size(); ++n)
    {
        SCOPED_TRACE (names[n]);
        juce::Rectangle<int> bounds;
        juce::Point<int> cell;
        ASSERT_TRUE (room.getSpeakerButtonBoundsAndPosition (n, bounds, cell));
        EXPECT_EQ (cell, cells[n]);
        EXPECT_EQ (bounds, juce::Rectangle<int> (55 + 60 * cells[n].x, 104 + 60 * cells[n].y, 60, 60));
    }

    juce::Rectangle<int> untouched (1, 2, 3, 4);
    juce::Point<int> cell (9, 9);
    EXPECT_FALSE (room.getSpeakerButtonBoundsAndPosition (16, untouched, cell));
    EXPECT_FALSE (room.getSpeakerButtonBoundsAndPosition (-1, untouched, cell));
    EXPECT_EQ (untouched, juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (RoomPanel, MarginsAndSkippedOutputs)
{
    struct Case
    {
        int width, height, horizontalMargin, topMargin;
        juce::Point<int> firstCorner;
    };

    const Case cases[] = {
        {1000, 800, 35, 150, {35, 150}}, // the routing tab's fixed margins
        {2000, 200, 0, 0, {100, 55}},    // automatic: 5 % of the width, at least 55 of the height
        {400, 1000, -1, -1, {55, 130}},  // automatic: at least 55 of the width, 13 % of the height
    };

    // Outputs numbered outside 1 to 16 get no speaker; the others keep their tree order.
    auto outputs = makeOutputs ({"C", "L"});
    outputs.getChild (1).setProperty (IDs::outputId, 3, nullptr);
    outputs.getChild (2).setProperty (IDs::outputId, 1, nullptr);
    outputs.appendChild (juce::ValueTree (IDs::Channel).setProperty (IDs::outputId, 17, nullptr), nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        RoomPanel room ({}, false, c.horizontalMargin, c.topMargin);
        room.setSize (c.width, c.height);
        room.setModel (outputs, nullptr);
        EXPECT_FALSE (room.setupButton.isVisible());

        juce::Rectangle<int> bounds;
        juce::Point<int> cell;
        ASSERT_TRUE (room.getSpeakerButtonBoundsAndPosition (0, bounds, cell));
        EXPECT_EQ (cell, juce::Point<int> (2, 0));
        EXPECT_EQ (bounds.getPosition(), c.firstCorner + juce::Point<int> (120, 0));
        ASSERT_TRUE (room.getSpeakerButtonBoundsAndPosition (1, bounds, cell));
        EXPECT_EQ (bounds.getPosition(), c.firstCorner);
        EXPECT_FALSE (room.getSpeakerButtonBoundsAndPosition (2, bounds, cell));
    }
}
} // namespace
