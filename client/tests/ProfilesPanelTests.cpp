// The profiles panel without dialogs: its tiles and their lists, the maximum and the full flag,
// the layout, the drop rules, selection without unsaved edits, and bad trees from the device.

#include "ProfilesPanelBench.h"
#include "lookandfeel/VexPalette.h"
#include "testing/LogCapture.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ProfileSlot;
using corvane::test::ProfilesPanelBench;
using corvane::test::ScopedTheme;

juce::String keysOf (const ProfilesPanel& panel)
{
    juce::StringArray keys;

    for (const auto& tile : panel.getTiles())
        keys.add (juce::String (tile->getKey()));

    return keys.joinIntoString (" ");
}

TEST (ProfilesPanel, TilesListsLayoutAndTheCurrentProfile)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    corvane::test::LogCapture log;
    ProfilesPanelBench bench;
    auto& panel = bench.panel;

    EXPECT_EQ (panel.getMaxNumProfiles(), 32);
    EXPECT_EQ (keysOf (panel), "0 1 2 3 4 5 6");
    EXPECT_TRUE (log.hasLine ("Model preset: 0")) << log.all();
    ASSERT_EQ (panel.getActiveProfile(), bench.tile (0));
    EXPECT_TRUE (bench.tile (0)->getActiveStatus());
    EXPECT_FALSE (bench.tile (1)->getActiveStatus());

    // Positions 0 to 3 in the fixed list, the rest in the scrolled one; unused slots hidden.
    EXPECT_EQ (bench.tile (2)->getParentComponent(), &panel.getFixedContainer());
    EXPECT_EQ (bench.tile (5)->getParentComponent(), &panel.getUserContainer());
    EXPECT_FALSE (bench.tile (3)->isVisible());
    EXPECT_TRUE (bench.tile (4)->isVisible()) << "an invalid profile with a name is shown";
    EXPECT_EQ (panel.getFixedContainer().getDisplayedProfileCount(), 3);
    EXPECT_EQ (panel.getUserContainer().getLastActiveProfilePosition(), 5);

    // 320 x 420: icons at the top right, the fixed list 25 px per used tile, a 28 px gap, the viewport.
    EXPECT_EQ (panel.getImportButton().getBounds(), juce::Rectangle<int> (291, 15, 14, 14));
    EXPECT_EQ (panel.getAddButton().getBounds(), juce::Rectangle<int> (272, 15, 14, 14));
    EXPECT_EQ (panel.getFixedContainer().getBounds(), juce::Rectangle<int> (20, 36, 280, 75));
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (20, 139, 275, 267));
    EXPECT_EQ (panel.getUserContainer().getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 280, 50));
    EXPECT_EQ (bench.tile (2)->getBounds(), juce::Rectangle<int> (0, 50, 280, 25));
    EXPECT_EQ (bench.tile (5)->getBounds(), juce::Rectangle<int> (0, 25, 280, 25));

    // The line between the lists, 14 px below the fixed list.
    const corvane::test::PixelProbe probe (corvane::test::OffscreenRenderer::render (panel));
    EXPECT_TRUE (probe.isClose (probe.at (150, 125), theme.getLookAndFeel().findColour (VEX::secondaryColourId)))
        << probe.at (150, 125).toDisplayString (true);

    // A slot that turns used joins its list and the layout; the device's report of a new
    // current profile moves the marking.
    bench.device.setSlot (3, "NEW ONE", 1);
    EXPECT_TRUE (bench.tile (3)->isVisible());
    EXPECT_EQ (panel.getFixedContainer().getHeight(), 100);
    bench.device.param (IDs::currentProfileKey).setProperty (IDs::value, 5, nullptr);
    EXPECT_TRUE (log.hasLine ("Model preset: 5"));
    EXPECT_EQ (panel.getActiveProfile(), bench.tile (5));
    EXPECT_FALSE (bench.tile (0)->getActiveStatus());

    // A slot emptied at the device can leave its position unused: the lists keep a row for it,
    // so the tiles after it stay inside (and clickable).
    bench.device.setSlot (0, {}, 0);
    EXPECT_EQ (panel.getFixedContainer().getHeight(), 100);
    EXPECT_TRUE (panel.getFixedContainer().getLocalBounds().contains (bench.tile (3)->getBounds()));
    bench.device.setSlot (4, {}, 0);
    EXPECT_EQ (panel.getUserContainer().getHeight(), 50);

    // A scrolled list keeps its position across a re-layout.
    panel.setSize (320, 180);
    panel.getViewport().setViewPosition (0, 20);
    const auto scrolled = panel.getViewport().getViewPositionY();
    bench.device.setSlot (6, "LATE", 1);
    EXPECT_EQ (panel.getViewport().getViewPositionY(), scrolled);
}

TEST (ProfilesPanel, TheAddAndImportIconsReadOnTheWindowInBothThemes)
{
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (themeId));
        ScopedTheme theme (themeId);
        ProfilesPanelBench bench;
        const auto background = bench.panel.findColour (juce::ResizableWindow::backgroundColourId);

        for (auto* button : {&bench.panel.getAddButton(), &bench.panel.getImportButton()})
        {
            // The icon's strongest pixel against the background it is drawn on.
            juce::Image image (juce::Image::ARGB, 48, 48, true);
            {
                juce::Graphics g (image);
                g.fillAll (background);
                button->getNormalImage()->drawWithin (g, {0.0f, 0.0f, 48.0f, 48.0f}, juce::RectanglePlacement::centred,
                                                      1.0f);
            }
            double strongest = 0.0;

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    strongest = juce::jmax (
                        strongest, corvane::test::PixelProbe::contrastRatio (image.getPixelAt (x, y), background));

            EXPECT_GE (strongest, 4.5) << button->getName();
        }
    }
}

TEST (ProfilesPanel, ClickingSelectsAndTheActiveTileDoesNothing)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    ProfilesPanelBench bench;
    corvane::test::LogCapture log;

    bench.tile (0)->triggerClick ({});
    EXPECT_EQ (bench.current(), juce::var (0));
    EXPECT_FALSE (log.contains ("UI Select preset")) << log.all();

    bench.tile (2)->triggerClick ({});
    EXPECT_TRUE (log.hasLine ("UI Select preset: 2")) << log.all();
    EXPECT_EQ (bench.current(), juce::var (2));
    EXPECT_EQ (bench.panel.getActiveProfile(), bench.tile (2));
    EXPECT_TRUE (bench.device.getCommands().empty());
}

TEST (ProfilesPanel, TheMaximumTheFullFlagAndTheAddButton)
{
    ScopedTheme theme (VEX::ThemeId::dark);

    struct Case
    {
        const char* what;
        std::vector<ProfileSlot> slots;
        int maxProfiles;
        bool positionModel;
        int expectedMax;
        const char* expectedKeys;
        bool full;
    };

    const Case cases[] = {
        {"room left", ProfilesPanelBench::defaultSlots(), 32, true, 32, "0 1 2 3 4 5 6", false},
        {"four of four valid",
         {{0, "A", 0}, {1, "B", 1}, {2, "C", 2}, {3, "D", 3}, {4, "", 4, 0}},
         4,
         true,
         4,
         "0 1 2 3",
         true},
        {"positions beyond the maximum get no tile", {{0, "A", 0}, {1, "B", 5}, {2, "C", 6}}, 6, true, 6, "0 1", false},
        {"no position model: the maximum stays 32", {{0, "A", 0}, {1, "B", 40}}, 32, false, 32, "0", false},
        {"no positions at all", {{0, "A", {}}, {1, "B", {}}}, 32, true, 32, "0 1", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProfilesPanelBench bench (c.slots, c.maxProfiles, corvane::test::FakeProfileDevice::Model::flagship,
                                  c.positionModel);
        EXPECT_EQ (bench.panel.getMaxNumProfiles(), c.expectedMax);
        EXPECT_EQ (keysOf (bench.panel), c.expectedKeys);
        EXPECT_EQ ((bool) bench.uiState["profListFull"], c.full);
        EXPECT_EQ (bench.panel.getAddButton().isEnabled(), !c.full);
    }

    // The flag follows the slots' validity.
    ProfilesPanelBench bench ({{0, "A", 0}, {1, "B", 1}, {2, "", 2, 0}}, 3);
    EXPECT_FALSE ((bool) bench.uiState["profListFull"]);
    bench.device.setSlot (2, "C", 1);
    EXPECT_TRUE ((bool) bench.uiState["profListFull"]);
    EXPECT_FALSE (bench.panel.getAddButton().isEnabled());
    bench.device.setSlot (0, {}, 0);
    EXPECT_FALSE ((bool) bench.uiState["profListFull"]);
    EXPECT_TRUE (bench.panel.getAddButton().isEnabled());
}

TEST (ProfilesPanel, PositionLookUpAndDropRules)
{
    ScopedTheme theme (VEX::ThemeId::dark);
    // Fixed positions 0 and 1 used; user positions 4 and 6 used.
    ProfilesPanelBench bench (
        {{0, "A", 0}, {1, "B", 1}, {2, "", 2, 0}, {3, "", 3, 0}, {4, "E", 4}, {5, "F", 6}, {6, "", 5, 0}});
    auto& panel = bench.panel;

    struct Lookup
    {
        int position, expectedKey; // -1: none
    };

    for (const auto& l : {Lookup{0, 0}, Lookup{1, 1}, Lookup{6, 5}, Lookup{7, 6}, Lookup{-1, -1}})
    {
        auto* found = panel.getProfileComponentWithPosition (l.position);
        EXPECT_EQ (found != nullptr ? found->getKey() : -1, l.expectedKey) << l.position;
    }

    // The fixed list is 50 high from y 36; the viewport starts 28 px below it.
    const auto fixedBottom = panel.getFixedContainer().getBottom();
    ASSERT_EQ (fixedBottom, 86);
    const auto userBottom = panel.getViewport().getY() + panel.getUserContainer().getBottom();

    struct Drop
    {
        const char* where;
        int y, expectedPosition;
    };

    const Drop drops[] = {
        {"on the heading", 10, 0},
        {"the bottom edge of the fixed list", fixedBottom, 0},
        {"the band below the fixed list", fixedBottom + 19, 1},
        {"the top of the scrolled list", fixedBottom + 30, 4},
        {"below the scrolled list", userBottom + 40, 6},
    };

    for (const auto& d : drops)
    {
        SCOPED_TRACE (d.where);
        auto* dragged = bench.tile (5);
        bench.device.slotParam (5, IDs::ProfileIndex).setProperty (IDs::value, 6, nullptr);
        bench.device.slotParam (0, IDs::ProfileIndex).setProperty (IDs::value, 0, nullptr);
        bench.device.slotParam (1, IDs::ProfileIndex).setProperty (IDs::value, 1, nullptr);
        bench.device.slotParam (4, IDs::ProfileIndex).setProperty (IDs::value, 4, nullptr);

        juce::DragAndDropTarget::SourceDetails details ({}, dragged, {150, d.y});
        ASSERT_TRUE (panel.isInterestedInDragSource (details));
        panel.itemDropped (details);
        EXPECT_EQ ((int) bench.device.slotParam (5, IDs::ProfileIndex)[IDs::value], d.expectedPosition);
    }

    // A drop on another tile takes that tile's position; something that is no tile is refused.
    bench.tile (4)->itemDropped (juce::DragAndDropTarget::SourceDetails ({}, bench.tile (1), {}));
    EXPECT_EQ ((int) bench.device.slotParam (1, IDs::ProfileIndex)[IDs::value], 4);
    juce::Label stranger;
    EXPECT_FALSE (panel.isInterestedInDragSource ({{}, &stranger, {}}));
    EXPECT_FALSE (bench.tile (4)->isInterestedInDragSource ({{}, bench.tile (4), {}}));
}

TEST (ProfilesPanel, BadTreesFromTheDevice)
{
    ScopedTheme theme (VEX::ThemeId::dark);

    // Two slots on one position, a current profile that matches no tile, a lower-case long name,
    // validity and SoundID flags as text.
    ProfilesPanelBench bench (
        {{0, "a", 0}, {1, "b", 0}, {2, "very long lower case name!", 1, "yes", "text"}, {3, "D", 2, "1", "1"}});
    bench.device.param (IDs::currentProfileKey).setProperty (IDs::value, 17, nullptr);
    EXPECT_EQ (bench.panel.getActiveProfile(), nullptr);
    EXPECT_EQ (bench.tile (2)->getProfileName(), "VERY LONG LOWER CASE NAME!");
    EXPECT_TRUE (bench.tile (3)->isValid());
    EXPECT_TRUE (bench.tile (3)->isSoundId());
    bench.tile (0)->triggerClick ({});
    EXPECT_TRUE (bench.device.getCommands().empty());

    // An empty Profiles tree, and no device at all.
    for (auto tree : {juce::ValueTree (IDs::Profiles), juce::ValueTree()})
    {
        bench.panel.setModel (tree, {}, bench.service, bench.device.getSender());
        EXPECT_TRUE (bench.panel.getTiles().empty());
        EXPECT_EQ (bench.panel.getActiveProfile(), nullptr);
        bench.panel.resized();
    }

    EXPECT_TRUE (bench.device.getCommands().empty());
}
} // namespace
