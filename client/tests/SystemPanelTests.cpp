// The system settings panel and its general page: which tabs a device gets, the tab bar's depth,
// the general page's rows, layout and clock-source list, on the published device trees.

#include "controller/NetworkController.h"
#include "model/IDs.h"
#include "settings/SystemPanel.h"
#include "testing/MessagePump.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;
using corvane::test::pumpUntil;
using corvane::test::TestDevice;
using Model = DeviceTreeBuilder::Model;

// Shortens the comparisons in the tab test below.
juce::StringArray tabNames (const SystemPanel& panel)
{
    return panel.getTabNames();
}

// Tabs are rebuilt on each setModel. Without a device and on the compact model only GENERAL and
// REMOTES show. The flagship adds RENDERER and AES ROUTING.
TEST (SystemPanel, TabsFollowTheDevice)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    TestDevice flagship (Model::flagship), compact (Model::compact), deepAes (Model::flagship);

    // An AES router below another router is not the device's AES router.
    auto routers = deepAes.getSection (IDs::Routers);
    // Moves the AES router under the output router, so it is no longer a direct child of the
    // routers section.
    auto aes = routers.getChildWithProperty (IDs::name, "AES Router");
    routers.removeChild (aes, nullptr);
    routers.getChildWithProperty (IDs::name, IDs::OutputRouter).appendChild (aes, nullptr);

    const struct
    {
        const char* name;
        juce::ValueTree state;
        std::shared_ptr<shared::ValueModelService> service;
        juce::StringArray tabs;
    } cases[] = {
        {"no device", {}, nullptr, {"GENERAL", "REMOTES"}},
        {"compact", compact.getState(), compact.getService(), {"GENERAL", "REMOTES"}},
        {"flagship", flagship.getState(), flagship.getService(), {"GENERAL", "RENDERER", "AES ROUTING", "REMOTES"}},
        {"AES router too deep", deepAes.getState(), deepAes.getService(), {"GENERAL", "RENDERER", "REMOTES"}},
    };

    // One panel serves every case, so each setModel has to replace the tabs left by the one
    // before.
    SystemPanel panel;
    panel.setSize (1200, 800);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Selecting the last tab first shows that setModel always returns to the general page at
        // index 0.
        panel.setCurrentTabIndex (panel.getNumTabs() - 1);
        panel.setModel (c.state, c.service);
        EXPECT_EQ (tabNames (panel), c.tabs);
        EXPECT_EQ (panel.getCurrentTabIndex(), 0);
        EXPECT_EQ (panel.getCurrentContentComponent(), panel.getGeneralTab());
        // Each tab getter is non-null exactly when that tab is listed.
        EXPECT_EQ (panel.getAesRoutingTab() != nullptr, c.tabs.contains ("AES ROUTING"));
        EXPECT_EQ (panel.getRendererTab() != nullptr, c.tabs.contains ("RENDERER"));
    }

    // The pages belong to the panel: clearing the tabs leaves them alive.
    panel.clearTabs();
    // clearTabs drops only the tab entries, and the panel keeps its page components.
    EXPECT_NE (panel.getGeneralTab(), nullptr);
    EXPECT_NE (panel.getRemotesTab(), nullptr);
}

// The expected depths fit the width times 2 / 9, rounded down and capped at 330. For example, 1484
// gives 329 and 1485 reaches 330. Before any sizing the depth is already 330.
TEST (SystemPanel, TabBarDepthFollowsTheWidth)
{
    SystemPanel panel;
    EXPECT_EQ (panel.getTabBarDepth(), 330);

    for (const auto& [width, depth] : {std::pair{600, 133}, {1000, 222}, {1484, 329}, {1485, 330}, {2400, 330}})
    {
        panel.setSize (width, 700);
        EXPECT_EQ (panel.getTabBarDepth(), depth) << width;
    }
}

// Meters and device updates sent to the panel must reach only the pages that exist. The compact
// model has no AES page, and its getter stays null through both calls.
TEST (SystemPanel, MetersAndDeviceUpdatesReachOnlyExistingPages)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    TestDevice compact (Model::compact), flagship (Model::flagship);
    juce::ValueTree meters (IDs::Meters);
    shared::MeterGroupDescription group ("POST", 0, {}, 1);
    long long uid = 1;
    int key = 1;
    corvane::network::NetworkController controller{
        corvane::network::NetworkConfiguration ("_servus._test"),
        {1, corvane::network::NodeType::ControlClient, "settings test", false, 0}};
    shared::MeterClient meterClient{controller};

    SystemPanel panel;
    panel.setModel (compact.getState(), compact.getService());
    panel.setMeters (meters, group, uid, key, meterClient);
    panel.deviceUpdated (compact.getState(), compact.getService());
    EXPECT_EQ (panel.getAesRoutingTab(), nullptr);

    panel.setModel (flagship.getState(), flagship.getService());
    panel.setMeters (meters, group, uid, key, meterClient);
    // An update with no tree and no service keeps the flagship's AES page and its room panel.
    panel.deviceUpdated ({}, nullptr);
    EXPECT_NE (panel.getAesRoutingTab()->getRoomPanel(), nullptr);
}

/** The general page of a device, bound and laid out at 1000 × 700. */
struct GeneralPage
{
    // Binds the page to the five device sections and sizes it, so layout has run before any check.
    explicit GeneralPage (TestDevice& device)
    {
        page.setModel (device.getSection (IDs::Outputs), device.getSection (IDs::Routers),
                       device.getSection (IDs::System), device.getSection (IDs::RoomCorrection), device.getService());
        page.setSize (1000, 700);
    }

    // Keys of the clock rows, in the container's own order.
    std::vector<int> rowKeys() const
    {
        std::vector<int> keys;

        for (const auto& [key, row] : page.clockSources)
            keys.push_back (key);

        return keys;
    }

    // Keys whose radio button is on. Only the current source is expected here.
    std::vector<int> keysWithRadioOn() const
    {
        std::vector<int> keys;

        for (const auto& [key, row] : page.clockSources)
            if (row->radioButton.getToggleState())
                keys.push_back (key);

        return keys;
    }

    // Keys whose status indicator is visible.
    std::vector<int> keysWithDot() const
    {
        std::vector<int> keys;

        for (const auto& [key, row] : page.clockSources)
            if (row->statusIndicator.isVisible())
                keys.push_back (key);

        return keys;
    }

    // Declared before page, so the theme outlives the page.
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    GeneralTabComponent page;
};

// The ClockSource child with the given index under the system section's ClockSources.
juce::ValueTree clockSource (TestDevice& device, int index)
{
    return TestDevice::findIndexed (device.getSection (IDs::System).getChildWithName (IDs::ClockSources),
                                    IDs::ClockSource, index);
}

// A negative index looks up a direct child of ClockSources by name, such as the current source.
// Otherwise it looks up the named param inside that indexed source.
juce::ValueTree clockParam (TestDevice& device, const juce::String& name, int index = -1)
{
    auto sources = device.getSection (IDs::System).getChildWithName (IDs::ClockSources);
    return index < 0 ? sources.getChildWithProperty (IDs::name, name)
                     : TestDevice::findParam (clockSource (device, index), name);
}

// The compact model shows only the monitoring section, with its reference level hidden and its
// other sliders bound.
TEST (GeneralTab, CompactDeviceShowsItsMonitoringRowsOnly)
{
    TestDevice compact (Model::compact);
    GeneralPage general (compact);
    auto& page = general.page;

    EXPECT_TRUE (page.monitoringSection.isVisible());
    EXPECT_FALSE (page.referenceLevelSlider.isVisible());
    EXPECT_FALSE (page.referenceLevelLabel.isVisible());
    EXPECT_FALSE (page.functionSection.isVisible());
    EXPECT_FALSE (page.headphonesSection.isVisible());
    EXPECT_FALSE (page.clockSourceSection.isVisible());
    EXPECT_TRUE (page.dimSlider.isBound());
    EXPECT_TRUE (page.crossoverAttenuationSlider.isBound());
    EXPECT_TRUE (page.globalDelaySlider.isBound());
    // With the reference row hidden, the rows below move up instead of leaving a gap.
    EXPECT_EQ (page.globalDelayLabel.getY(), page.crossoverAttenuationLabel.getBottom())
        << "the global delay sits right under the crossover attenuation";
}

// The right column starts 50 px after the 460 px monitoring section. Its sections stack as 189 +
// 255 + 256 = 700.
TEST (GeneralTab, LayoutOfAFlagshipPage)
{
    TestDevice flagship;
    GeneralPage general (flagship);
    auto& page = general.page;

    EXPECT_EQ (page.monitoringSection.getBounds(), juce::Rectangle<int> (0, 0, 460, 700));
    EXPECT_EQ (page.functionSection.getBounds(), juce::Rectangle<int> (510, 0, 440, 189));
    EXPECT_EQ (page.headphonesSection.getBounds(), juce::Rectangle<int> (510, 189, 440, 255));
    EXPECT_EQ (page.headphonesArea, page.headphonesSection.getBounds());
    EXPECT_EQ (page.clockSourceSection.getBounds(), juce::Rectangle<int> (510, 444, 440, 256));
    EXPECT_EQ (page.dimLabel.getBounds(), juce::Rectangle<int> (50, 110, 216, 135));
    EXPECT_EQ (page.dimSlider.getBounds(), juce::Rectangle<int> (291, 130, 94, 94));
    // Rows are 135 px tall from y 110, so the rows start at 110, 245, 380 and 515.
    EXPECT_EQ (page.referenceLevelLabel.getY(), 380) << "third row, shown on the flagship";
    EXPECT_EQ (page.globalDelayLabel.getY(), 515);

    ASSERT_EQ (page.hpSources.size(), 2u);
    EXPECT_EQ (page.hpSources[0]->label.getText(), "HP1");
    EXPECT_EQ (page.hpSources[1]->label.getText(), "HP2");
    EXPECT_TRUE (page.functionSection.isVisible());
    EXPECT_EQ (page.modeCombo.getText(), "MONO");
}

TEST (GeneralTab, ClockRowsFollowAvailabilityAndTheCurrentSource)
{
    // The published lookup: 0 INTERNAL, 1 ADAT, 3 WORD CLOCK, 4 AoIP; no source 2 is listed.
    const struct
    {
        // Each case gives the current source value and the keys expected with a radio button on
        // and with a dot.
        int current;
        std::vector<int> radioOn, dots;
    } cases[] = {
        {3, {3}, {3}},
        {1, {}, {}},  // ADAT is unavailable here
        {0, {0}, {}}, // the internal clock never shows a dot
        {2, {}, {}},  // a value the lookup does not list
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        TestDevice flagship;
        // Source 1 becomes unavailable and source 4 available, so the rows are 0, 3 and 4 in every
        // case.
        clockParam (flagship, IDs::clockAvailable, 1).setProperty (IDs::value, 0, nullptr);
        clockParam (flagship, IDs::clockAvailable, 4).setProperty (IDs::value, 1, nullptr);
        clockParam (flagship, IDs::currentClockSource).setProperty (IDs::value, c.current, nullptr);
        GeneralPage general (flagship);

        EXPECT_EQ (general.rowKeys(), (std::vector<int>{0, 3, 4}));
        EXPECT_EQ (general.keysWithRadioOn(), c.radioOn);
        EXPECT_EQ (general.keysWithDot(), c.dots);

        auto& rows = general.page.clockSources;
        EXPECT_EQ (rows[0]->label.getText(), "INTERNAL");
        EXPECT_EQ (rows[3]->label.getText(), "WORD CLOCK");
        EXPECT_EQ (rows[4]->label.getText(), "AoIP");
        // Rows run top to bottom in key order.
        EXPECT_LT (rows[0]->label.getY(), rows[3]->label.getY());
        EXPECT_LT (rows[3]->label.getY(), rows[4]->label.getY());
    }
}

/** Counts the writes of one property of one node. */
struct WriteCounter : juce::ValueTree::Listener
{
    explicit WriteCounter (juce::ValueTree node)
        : tree (std::move (node))
    {
        tree.addListener (this);
    }

    ~WriteCounter() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        writes += property == IDs::value ? 1 : 0;
    }

    juce::ValueTree tree;
    int writes = 0;
};

TEST (GeneralTab, RadioClicksWriteOnlyAChange)
{
    TestDevice flagship;
    GeneralPage general (flagship);
    auto current = clockParam (flagship, IDs::currentClockSource);
    WriteCounter counter (current);

    // Source 0 is already current, so clicking it writes nothing.
    general.page.clockSources[0]->radioButton.triggerClick();
    ASSERT_TRUE (corvane::test::pumpPosted (2)); // the click handled, and what it posted
    EXPECT_EQ (counter.writes, 0) << "the selected source again";

    // The write happens through posted messages, so the test pumps until it arrives.
    general.page.clockSources[3]->radioButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return counter.writes > 0; }));
    EXPECT_EQ ((int) current[IDs::value], 3);
    EXPECT_EQ (general.keysWithRadioOn(), std::vector<int>{3});
    EXPECT_EQ (general.keysWithDot(), std::vector<int>{3});

    // The device reports another source.
    current.setProperty (IDs::value, 1, nullptr);
    // A value written by the device moves both the radio button and the dot without any click. Row
    // 1 exists because the default model lists it.
    EXPECT_EQ (general.keysWithRadioOn(), std::vector<int>{1});
    EXPECT_EQ (general.keysWithDot(), std::vector<int>{1});
}

TEST (GeneralTab, AnAvailabilityChangeRebuildsTheRows)
{
    TestDevice flagship;
    clockParam (flagship, IDs::currentClockSource).setProperty (IDs::value, 3, nullptr);
    GeneralPage general (flagship);
    // Before any change the default model lists sources 0, 1 and 3.
    EXPECT_EQ (general.rowKeys(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ (general.keysWithDot(), std::vector<int>{3});

    // Each change arrives inside the notification of a model that the rebuild replaces; two at
    // once make one rebuild.
    clockParam (flagship, IDs::clockAvailable, 4).setProperty (IDs::value, 1, nullptr);
    clockParam (flagship, IDs::clockAvailable, 1).setProperty (IDs::value, 0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return general.rowKeys() == std::vector<int>{0, 3, 4}; }));
    EXPECT_EQ (general.keysWithRadioOn(), std::vector<int>{3});
    EXPECT_TRUE (general.keysWithDot().empty()) << "until the next change of the current source";

    // A change that arrives after a page is gone finds nothing to rebuild there.
    auto page = std::make_unique<GeneralTabComponent>();
    // A second page bound to the same trees sees a change and is destroyed before its posted
    // rebuild runs. Only the surviving page rebuilds, adding source 1 back.
    page->setModel (flagship.getSection (IDs::Outputs), flagship.getSection (IDs::Routers),
                    flagship.getSection (IDs::System), flagship.getSection (IDs::RoomCorrection),
                    flagship.getService());
    clockParam (flagship, IDs::clockAvailable, 1).setProperty (IDs::value, 1, nullptr);
    page.reset();
    ASSERT_TRUE (pumpUntil ([&] { return general.rowKeys() == std::vector<int>{0, 1, 3, 4}; }));
}

TEST (GeneralTab, BadTreesLeaveRowsOutWithoutHarm)
{
    TestDevice flagship;
    auto system = flagship.getSection (IDs::System);
    auto sources = system.getChildWithName (IDs::ClockSources);

    // No availability: not listed. No status: listed with an unbound dot.
    clockSource (flagship, 3)
        .removeChild (TestDevice::findParam (clockSource (flagship, 3), IDs::clockAvailable), nullptr);
    // A source without status is still listed, and its indicator shows status 0.
    clockSource (flagship, 1)
        .removeChild (TestDevice::findParam (clockSource (flagship, 1), IDs::clockStatus), nullptr);
    // A third headphone row has no name.
    auto headphones = flagship.getSection (IDs::Routers)
                          .getChildWithProperty (IDs::name, IDs::OutputRouter)
                          .getChildWithProperty (IDs::name, IDs::HeadphoneRouter);
    // The copied row gets no label text on the page.
    headphones.appendChild (headphones.getChild (0).createCopy(), nullptr);
    // No reference level, no function button.
    system.removeChild (TestDevice::findParam (system, IDs::referenceVolume), nullptr);
    system.removeChild (TestDevice::findParam (system, IDs::surndFnKeyMode), nullptr);

    {
        GeneralPage general (flagship);
        EXPECT_EQ (general.rowKeys(), (std::vector<int>{0, 1}));
        EXPECT_EQ (general.page.clockSources[1]->statusIndicator.getStatus(), 0);
        ASSERT_EQ (general.page.hpSources.size(), 3u);
        EXPECT_EQ (general.page.hpSources[2]->label.getText(), "");
        EXPECT_FALSE (general.page.referenceLevelSlider.isVisible());
        EXPECT_FALSE (general.page.functionSection.isVisible());
    }

    // A current source without a lookup model: the section shows, empty.
    clockParam (flagship, IDs::currentClockSource).setProperty (IDs::key, 123456, nullptr);
    // The current source's key is changed so that no lookup model matches it. The section still
    // shows, with no rows.
    GeneralPage general (flagship);
    EXPECT_TRUE (general.page.clockSourceSection.isVisible());
    EXPECT_TRUE (general.rowKeys().empty());

    // No trees at all.
    GeneralTabComponent empty;
    // Every tree is empty and the service is null: nothing binds and the clock section stays
    // hidden.
    empty.setModel ({}, {}, {}, {}, nullptr);
    empty.setSize (1000, 700);
    EXPECT_FALSE (empty.dimSlider.isBound());
    EXPECT_FALSE (empty.clockSourceSection.isVisible());
}
} // namespace

namespace
{
// The stored value 3 shows as "ADAT 2". Selecting item id 2 writes value 1 at once, so here ids
// and values differ by one.
TEST (TalkbackTab, BindsTheInternalTalkbackInput)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::light);
    TestDevice flagship;
    auto input = TestDevice::findParam (flagship.getSection (IDs::System), IDs::internalTalkbackInputSource);
    input.setProperty (IDs::value, 3, nullptr);

    TalkbackTabComponent page;
    page.setModel (flagship.getState(), flagship.getService());
    page.setSize (1000, 600);
    EXPECT_EQ (page.inputCombo.getText(), "ADAT 2");
    EXPECT_TRUE (page.sourceButtons[0]->getToggleState());
    EXPECT_FALSE (page.sourceButtons[1]->getToggleState());

    page.inputCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) input[IDs::value], 1);

    TalkbackTabComponent unbound;
    // Without a model the input list stays empty.
    unbound.setModel ({}, nullptr);
    EXPECT_EQ (unbound.inputCombo.getNumItems(), 0);
}
} // namespace
