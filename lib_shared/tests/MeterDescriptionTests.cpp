/*
 * Checks that a meter group description written to a value tree and read back keeps its name,
 * count, key and meters, and how reading handles a tree that has no key or has children of another
 * type.
 */
#include "meters/MeterGroupDescription.h"
#include "model/IDs.h"

#include <gtest/gtest.h>

using namespace shared;

TEST (MeterDescriptions, GroupRoundTripsThroughItsTree)
{
    std::vector<MeterDescription> meters;

    for (int i = 0; i < 16; ++i)
        meters.emplace_back ("In " + juce::String (i + 1));

    const MeterGroupDescription group ("Pre PPM", 16, meters, 0);
    const auto tree = group.toValueTree();

    EXPECT_EQ (tree.getType(), IDs::MtrGrp);
    // The properties must be written in the order name, count, key. A change to that order in
    // toValueTree fails here even if the round trip still works.
    ASSERT_EQ (tree.getNumProperties(), 3);
    EXPECT_EQ (tree.getPropertyName (0), IDs::name);
    EXPECT_EQ (tree.getPropertyName (1), IDs::count);
    EXPECT_EQ (tree.getPropertyName (2), IDs::key);
    ASSERT_EQ (tree.getNumChildren(), 16);
    EXPECT_EQ (tree.getChild (15).getType(), IDs::Mtr);
    EXPECT_EQ (tree.getChild (15)[IDs::name].toString(), "In 16");

    const auto back = MeterGroupDescription::fromValueTree (tree);
    EXPECT_EQ (back.name, "Pre PPM");
    EXPECT_EQ (back.count, 16);
    EXPECT_EQ (back.key, 0);
    ASSERT_EQ (back.meters.size(), 16u);
    EXPECT_EQ (back.meters[3].name, "In 4");
}

TEST (MeterDescriptions, MissingKeyAndForeignChildren)
{
    juce::ValueTree tree (IDs::MtrGrp);
    tree.setProperty (IDs::name, "Out", nullptr);
    tree.setProperty (IDs::count, 5, nullptr); // stated, never checked against the meters
    tree.appendChild (juce::ValueTree (IDs::Mtr).setProperty (IDs::name, "L", nullptr), nullptr);
    tree.appendChild (juce::ValueTree (IDs::Channel), nullptr);

    const auto group = MeterGroupDescription::fromValueTree (tree);
    // With no key property, the group reads back with key -1.
    EXPECT_EQ (group.key, -1);
    EXPECT_EQ (group.count, 5);
    ASSERT_EQ (group.meters.size(), 2u);
    // The Channel child is still read as a meter. Two meters come back, the second with an empty
    // name, so fromValueTree does not filter children by type.
    EXPECT_EQ (group.meters[1].name, "");
}
