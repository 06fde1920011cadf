// The room's clear buttons in the main window at its default size while the device plays, with
// the setup panel closed and open: each lies clear of every speaker, and a user's click anywhere
// on a drawn pill, its round ends included, clears every mute (solo) and selects no speaker.

#include "ComposedWindows.h"
#include "room/RoomPanel.h"
#include "testing/MessagePump.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "windows/WindowIDs.h"

#include <gtest/gtest.h>

namespace corvane::gallery
{
namespace
{
RoomPanel* findRoom (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* room = dynamic_cast<RoomPanel*> (child); room != nullptr && room->isShowing())
            return room;

        if (auto* room = findRoom (*child))
            return room;
    }

    return nullptr;
}

/** The points of the window where the pill is drawn, in the window's coordinates: each row's
    first and last drawn pixel (the round ends), and every third drawn pixel of its middle row. */
std::vector<juce::Point<float>> drawnPointsOf (juce::Component& window, juce::Button& pill)
{
    const auto area = window.getLocalArea (&pill, pill.getLocalBounds());
    const auto picture = [&]
    {
        pill.repaint();
        return test::PixelProbe (window.createComponentSnapshot (area, true, 1.0f));
    };
    const auto with = picture();
    pill.setVisible (false);
    const auto without = picture();
    pill.setVisible (true);

    std::vector<juce::Point<float>> points;
    const auto at = [&] (int x, int y)
    { points.push_back (area.getPosition().toFloat() + juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f)); };

    for (int y = 0; y < area.getHeight(); ++y)
    {
        std::vector<int> drawn;

        for (int x = 0; x < area.getWidth(); ++x)
            if (!test::PixelProbe::isClose (with.at (x, y), without.at (x, y), 2))
                drawn.push_back (x);

        if (drawn.empty())
            continue;

        at (drawn.front(), y);
        at (drawn.back(), y);

        if (y == area.getHeight() / 2)
            for (size_t i = 0; i < drawn.size(); i += 3)
                at (drawn[i], y);
    }

    return points;
}

struct Pill
{
    const char* name;
    ParameterIconButton& (RoomPanel::*button)();
    bool (RoomOutputButton::*state)() const noexcept;
    void (RoomOutputButton::*toggle)();
};

TEST (RoomClearRow, AClickAnywhereOnAPillClearsAndNoSpeakerLiesUnderIt)
{
    test::ScopedTheme theme (VEX::ThemeId::dark);
    const Pill pills[] = {
        {"MUTE", &RoomPanel::getClearMuteButton, &RoomOutputButton::getMutedState, &RoomOutputButton::toggleMutedState},
        {"SOLO", &RoomPanel::getClearSoloButton, &RoomOutputButton::getSoloedState,
         &RoomOutputButton::toggleSoloedState}};
    juce::StringArray pages;

    ComposedWindows::visitMainWindowPlaying (
        [&] (juce::Component& window, const juce::String& name, ComposedWindows::Signal&)
        {
            if (!name.endsWith ("SPEAKERS") && !name.endsWith ("SETUP"))
                return;

            pages.add (name);
            SCOPED_TRACE (name);
            window.setVisible (true);
            window.addToDesktop (0);
            test::InputDriver input (window);
            auto* room = findRoom (window);
            ASSERT_NE (room, nullptr);
            ASSERT_FALSE (room->getOutputButtons().empty());

            for (const auto& pill : pills)
            {
                SCOPED_TRACE (pill.name);
                auto& clear = (room->*pill.button)();
                ASSERT_TRUE (clear.isShowing());

                for (auto& speaker : room->getOutputButtons())
                    EXPECT_FALSE (clear.getBounds().intersects (speaker->getBounds())) << speaker->getButtonText();

                std::vector<RoomOutputButton*> set;

                for (auto& speaker : room->getOutputButtons())
                    if (((*speaker).*pill.state)())
                        set.push_back (speaker.get());

                ASSERT_FALSE (set.empty());
                const auto selected = room->getUiState()[UI::IDs::OutputSelected];
                const auto points = drawnPointsOf (window, clear);
                ASSERT_GT (points.size(), 60u);

                for (const auto point : points)
                {
                    input.click (window, point);
                    const auto cleared = test::pumpUntil (
                        [&] {
                            return std::none_of (set.begin(), set.end(),
                                                 [&] (auto* speaker) { return (speaker->*pill.state)(); });
                        });
                    EXPECT_EQ (room->getUiState()[UI::IDs::OutputSelected], selected) << point.toString();

                    // One click that misses tells it; the rest of the pill would only wait as long.
                    if (!cleared)
                    {
                        ADD_FAILURE() << "a click at " << point.toString() << " of the window left them set";
                        break;
                    }

                    for (auto* speaker : set)
                        if (!(speaker->*pill.state)())
                            (speaker->*pill.toggle)();

                    ASSERT_TRUE (clear.isShowing());
                }
            }

            window.removeFromDesktop();
        });

    EXPECT_EQ (pages.size(), 2) << pages.joinIntoString (", ") << ": the SPEAKERS and SETUP pages";
}
} // namespace
} // namespace corvane::gallery
