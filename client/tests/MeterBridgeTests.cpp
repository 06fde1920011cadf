// What a meter listener needs, found from a device's Meters tree.

#include "meters/MeterBridge.h"
#include "model/IDs.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;

/** Node {uid} > Devices > Device {key} > Meters > two MtrGrp, the second with two meters. */
struct MeterTree
{
    MeterTree()
    {
        node.setProperty (IDs::uid, uid, nullptr);
        device.setProperty (IDs::key, 7, nullptr);
        // ValueTree members are shared handles, so children appended to device and meters after
        // this line still appear under node.
        node.appendChild (devices, nullptr);
        devices.appendChild (device, nullptr);
        device.appendChild (meters, nullptr);
        // The first group, at index 0, holds no meters, so only index 1 yields the two-meter "Post
        // PPM" group checked below.
        meters.appendChild (shared::MeterGroupDescription ("Pre PPM", 0, {}, 0).toValueTree(), nullptr);
        const std::vector<shared::MeterDescription> post{shared::MeterDescription ("L"),
                                                         shared::MeterDescription ("R")};
        meters.appendChild (shared::MeterGroupDescription ("Post PPM", 2, post, 1).toValueTree(), nullptr);
    }

    // The uid needs more than 32 bits, so it only compares equal if the params carry it as a
    // 64-bit value.
    const juce::int64 uid = 0x1234567890ll;
    juce::ValueTree node{IDs::Node}, devices{"Devices"}, device{IDs::Device}, meters{IDs::Meters};
};

TEST (MeterBridge, ListenerParamsFromTheEnclosingNodeAndDevice)
{
    MeterTree tree;
    // The key -1 marks an untouched description; the failure cases check it is still -1
    // afterwards.
    shared::MeterGroupDescription description ({}, 0, {}, -1);
    long long uid = 0;
    int key = 0;

    // The final 1 picks the meter group by its child index under Meters.
    ASSERT_TRUE (MeterBridge::createMeterClientListenerParams (tree.meters, description, uid, key, 1));
    EXPECT_EQ (uid, tree.uid);
    EXPECT_EQ (key, 7);
    EXPECT_EQ (description.name, "Post PPM");
    EXPECT_EQ (description.key, 1);
    EXPECT_EQ (description.meters.size(), 2u);
}

TEST (MeterBridge, ListenerParamsFailWhenAPartIsMissing)
{
    const std::pair<const char*, std::function<void (MeterTree&)>> cases[] = {
        {"no node uid", [] (MeterTree& t) { t.node.removeProperty (IDs::uid, nullptr); }},
        {"no device key", [] (MeterTree& t) { t.device.removeProperty (IDs::key, nullptr); }},
        {"no device",
         [] (MeterTree& t)
         {
             // Moving Meters straight under the Node leaves no Device between them, so there is no
             // device key to find.
             t.device.removeChild (t.meters, nullptr);
             t.node.appendChild (t.meters, nullptr);
         }},
        {"no group at the index", [] (MeterTree& t) { t.meters.removeChild (1, nullptr); }},
        {"detached from its node", [] (MeterTree& t) { t.node.removeChild (t.devices, nullptr); }},
    };

    for (const auto& [what, breakTree] : cases)
    {
        SCOPED_TRACE (what);
        // Each case breaks a fresh tree, so one break never carries into the next case.
        MeterTree tree;
        breakTree (tree);
        shared::MeterGroupDescription description ({}, 0, {}, -1);
        long long uid = 0;
        int key = 0;

        EXPECT_FALSE (MeterBridge::createMeterClientListenerParams (tree.meters, description, uid, key, 1));
        EXPECT_EQ (description.key, -1);
    }
}
} // namespace
