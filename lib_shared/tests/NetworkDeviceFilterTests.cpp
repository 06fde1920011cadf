/*
 * Runs a network device filter over a Nodes > Node > Devices tree and records every device it
 * reports, to check which device is shown and when a report is made. Each test builds the tree in
 * a fixture, appends devices, builds the filter with the wanted product list and a recording
 * callback, then changes the tree and compares the recorded names. A report of an invalid tree is
 * recorded as "-". So a sequence such as "flagship, -, mini" reads as shown, gone, then another
 * shown. The filter is built after the starting devices, so its first report comes from its
 * construction.
 */
#include "devices/NetworkDeviceFilter.h"
#include "model/IDs.h"

#include <gtest/gtest.h>

using namespace shared;

namespace
{
// Builds a Device with a name and a pid. The tests treat pids 14 and 19 as wanted and 6 as not: a
// pid 6 device listed first is never shown.
juce::ValueTree device (int pid, const juce::String& name)
{
    return juce::ValueTree (IDs::Device).setProperty (IDs::name, name, nullptr).setProperty (IDs::pid, pid, nullptr);
}

struct FilterFixture
{
    // Links the three members as Nodes > Node > Devices. Each member refers to the same shared
    // tree, so tests can edit through f.devices and f.node directly.
    FilterFixture()
    {
        node.appendChild (devices, nullptr);
        nodes.appendChild (node, nullptr);
    }

    std::function<void (juce::ValueTree&)> record()
    {
        // Appends the reported device's name, or "-" when the callback gets an invalid tree, which
        // marks the shown device as gone.
        return [this] (juce::ValueTree& d) { reports.add (d.isValid() ? d[IDs::name].toString() : "-"); };
    }

    juce::ValueTree nodes{IDs::Nodes}, node{IDs::Node}, devices{IDs::Devices};
    juce::StringArray reports;
    // The product list handed to every filter the tests build.
    const std::vector<VidPid> wanted{{0x000E, 0x6B3E}, {0x0013, 0x6B3E}};
};
} // namespace

TEST (NetworkDeviceFilter, ReportsTheShownDeviceOnlyWhenItChanges)
{
    // Each report rebinds the whole client: changes elsewhere in the tree report nothing; the
    // shown device gone and back (its service's whole tree again) is reported as such.
    struct Case
    {
        const char* name;
        std::function<void (FilterFixture&)> change;
        juce::StringArray expected;
    };

    // Adds a second Node with its own Devices and a pid 19 device. Changes in another service can
    // then be made without touching the shown one.
    const auto otherService = [] (FilterFixture& f)
    {
        juce::ValueTree node (IDs::Node), devices (IDs::Devices);
        devices.appendChild (device (19, "other mini"), nullptr);
        node.appendChild (devices, nullptr);
        f.nodes.appendChild (node, nullptr);
    };

    const Case cases[] = {
        {"a subtree of the shown device",
         [] (FilterFixture& f) { f.devices.getChild (1).appendChild (juce::ValueTree (IDs::State), nullptr); },
         {"flagship"}},
        {"a property",
         [] (FilterFixture& f) { f.devices.getChild (0).setProperty (IDs::pid, 19, nullptr); },
         {"flagship"}},
        {"a device without pid",
         [] (FilterFixture& f) { f.devices.appendChild (juce::ValueTree (IDs::Device), nullptr); },
         {"flagship"}},
        {"another service and its devices' changes",
         [&] (FilterFixture& f)
         {
             otherService (f);
             // The path is Nodes > second Node > its Devices > its only Device.
             auto other = f.nodes.getChild (1).getChild (0).getChild (0);

             for (int i = 0; i < 3; ++i)
                 other.appendChild (juce::ValueTree (IDs::State), nullptr);

             other.removeChild (0, nullptr);
             f.nodes.removeChild (1, nullptr);
         },
         {"flagship"}},
        {"a subtree removed elsewhere",
         [] (FilterFixture& f)
         {
             f.node.appendChild (juce::ValueTree (IDs::State), nullptr);
             f.node.removeChild (1, nullptr);
         },
         {"flagship"}},
        {"the whole tree again",
         [] (FilterFixture& f)
         {
             // The copy is taken before the node is emptied. Appending it again brings back an
             // equivalent but distinct Devices tree, and the filter reports the loss and then the
             // flagship again.
             auto copy = f.devices.createCopy();
             f.node.removeAllChildren (nullptr);
             f.node.appendChild (copy, nullptr);
         },
         {"flagship", "-", "flagship"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FilterFixture f;
        // The pid 6 device comes first, yet the flagship is the one shown. Its report at
        // construction is the only report five of the six cases expect.
        f.devices.appendChild (device (6, "other"), nullptr);
        f.devices.appendChild (device (14, "flagship"), nullptr);

        NetworkDeviceFilter filter (f.nodes, f.wanted, f.record());
        c.change (f);
        EXPECT_EQ (f.reports.joinIntoString (", "), c.expected.joinIntoString (", "));
        // After the whole tree is replaced, the current device is the flagship inside the copy,
        // which has the same name.
        EXPECT_EQ (filter.getCurrentDevice()[IDs::name].toString(), "flagship");
    }
}

TEST (NetworkDeviceFilter, TheShownDeviceStaysUntilItGoesAndOthersAreNotReportedMeanwhile)
{
    // A flagship and a compact on one service: the one shown is reported once; the other only
    // after the shown one has gone.
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, const char*>> atStart, addedLater;
        const char* removed;
        juce::StringArray expected;
    };

    // Each case lists the devices present when the filter is built, the devices added afterwards,
    // and the name of the one removed. The last expected entry is the device shown at the end.
    const std::vector<Case> cases{
        {"flagship, then a compact", {{14, "flagship"}}, {{19, "mini"}}, "flagship", {"flagship", "-", "mini"}},
        {"compact, then a flagship", {{19, "mini"}}, {{14, "flagship"}}, "mini", {"mini", "-", "flagship"}},
        {"both at the start", {{14, "flagship"}, {19, "mini"}}, {}, "flagship", {"flagship", "-", "mini"}},
        {"the other one goes", {{14, "flagship"}, {19, "mini"}}, {{19, "mini 2"}}, "mini", {"flagship"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FilterFixture f;

        for (const auto& [pid, name] : c.atStart)
            f.devices.appendChild (device (pid, name), nullptr);

        NetworkDeviceFilter filter (f.nodes, f.wanted, f.record());

        // These are added while the shown device remains, so they produce no report.
        for (const auto& [pid, name] : c.addedLater)
            f.devices.appendChild (device (pid, name), nullptr);

        // Removing the shown device reports "-" and then the remaining matching device. Removing
        // any other device reports nothing.
        f.devices.removeChild (f.devices.getChildWithProperty (IDs::name, c.removed), nullptr);
        EXPECT_EQ (f.reports.joinIntoString (", "), c.expected.joinIntoString (", "));
        // The last expected name is also what getCurrentDevice must hold at the end. No case ends
        // with "-".
        EXPECT_EQ (filter.getCurrentDevice()[IDs::name].toString(), c.expected[c.expected.size() - 1]);
    }
}

TEST (NetworkDeviceFilter, RemovalComparesTheDeviceItself)
{
    FilterFixture f;
    // Both devices have the same pid and differ only by name. Removing the second must leave the
    // first shown, because the removed tree itself is compared and not its pid.
    auto first = device (14, "first");
    auto second = device (14, "second");
    f.devices.appendChild (first, nullptr);
    f.devices.appendChild (second, nullptr);

    NetworkDeviceFilter filter (f.nodes, f.wanted, f.record());
    EXPECT_EQ (filter.getCurrentDevice(), first);

    // Another device of the same product goes: the shown one stays.
    f.devices.removeChild (second, nullptr);
    EXPECT_EQ (f.reports, juce::StringArray ({"first"}));
    EXPECT_EQ (filter.getCurrentDevice(), first);

    f.devices.removeChild (first, nullptr);
    EXPECT_EQ (f.reports, juce::StringArray ({"first", "-"}));
    // With no matching device left, the current device is an invalid tree.
    EXPECT_FALSE (filter.getCurrentDevice().isValid());
}

TEST (NetworkDeviceFilter, DeviceLostWithItsSubtree)
{
    FilterFixture f;
    f.devices.appendChild (device (19, "mini"), nullptr);
    NetworkDeviceFilter filter (f.nodes, f.wanted, f.record());

    // The mirror of a lost service empties: the shown device goes with its Devices tree.
    f.node.removeAllChildren (nullptr);
    EXPECT_EQ (f.reports, juce::StringArray ({"mini", "-"}));

    // Appending the same Devices tree again brings the mini back, which makes the third report.
    f.node.appendChild (f.devices, nullptr);
    EXPECT_EQ (f.reports.size(), 3);

    // Adding and removing some other subtree reports nothing: the shown device is still there.
    f.node.appendChild (juce::ValueTree (IDs::State), nullptr);
    // Index 1 is the State just appended, because Devices went back in at index 0.
    f.node.removeChild (1, nullptr);
    EXPECT_EQ (f.reports, juce::StringArray ({"mini", "-", "mini"}));
}

TEST (NetworkDeviceFilter, AShownDeviceThatLosesEveryChildIsGone)
{
    // A flagship with two children beside a compact: the service empties the flagship.
    struct Case
    {
        const char* name;
        std::function<void (FilterFixture&, juce::ValueTree& flagship)> change;
        juce::StringArray expected;
    };

    // Only the flagship's children change, except where a case also removes the mini at index 1
    // first.
    const Case cases[] = {
        {"one child goes", [] (FilterFixture&, juce::ValueTree& d) { d.removeChild (0, nullptr); }, {"flagship"}},
        {"every child goes: the other device is shown",
         [] (FilterFixture&, juce::ValueTree& d) { d.removeAllChildren (nullptr); },
         {"flagship", "-", "mini"}},
        {"every child goes, one by one, and one comes back",
         [] (FilterFixture& f, juce::ValueTree& d)
         {
             // With the mini gone there is no other device to show. Emptying the flagship reports
             // "-", and the flagship is reported again once a child returns.
             f.devices.removeChild (1, nullptr);
             d.removeChild (0, nullptr);
             d.removeChild (0, nullptr);
             d.appendChild (juce::ValueTree (IDs::State), nullptr);
         },
         {"flagship", "-", "flagship"}},
        {"the emptied device goes and comes back whole",
         [] (FilterFixture& f, juce::ValueTree& d)
         {
             f.devices.removeChild (1, nullptr);
             auto whole = d.createCopy();
             // The flagship is emptied in place before it is removed. The loss is reported then,
             // its removal adds nothing, and the whole copy appended afterwards brings it back.
             d.removeAllChildren (nullptr);
             f.devices.removeChild (d, nullptr);
             f.devices.appendChild (whole, nullptr);
         },
         {"flagship", "-", "flagship"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FilterFixture f;
        auto flagship = device (14, "flagship");
        // Two children, so removing one still leaves the flagship with a child.
        flagship.appendChild (juce::ValueTree (IDs::VMs), nullptr);
        flagship.appendChild (juce::ValueTree (IDs::State), nullptr);
        f.devices.appendChild (flagship, nullptr);
        f.devices.appendChild (device (19, "mini"), nullptr);

        NetworkDeviceFilter filter (f.nodes, f.wanted, f.record());
        c.change (f, flagship);
        EXPECT_EQ (f.reports.joinIntoString (", "), c.expected.joinIntoString (", "));
    }
}

TEST (NetworkDeviceFilter, ADevicePublishedWithoutChildrenIsShown)
{
    // A device whose firmware is too old is published with its properties only.
    FilterFixture f;
    // A device that never had children is shown. Only a device that loses every child it had
    // counts as gone.
    f.devices.appendChild (device (14, "old flagship"), nullptr);
    NetworkDeviceFilter filter (f.nodes, f.wanted, f.record());
    EXPECT_EQ (f.reports, juce::StringArray ({"old flagship"}));
}
