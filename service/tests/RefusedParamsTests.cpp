/*
 * Tests that RefusedParams holds each param tree once, in the order it was first added, and that a
 * tree whose properties changed after it was added may be held twice but is never dropped. The
 * helpers build param trees and count the held entries that refer to a given tree.
 */
#include "Network/RefusedParams.h"

#include "model/IDs.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree makeParam (const juce::String& name)
{
    return juce::ValueTree (shared::IDs::param)
        .setProperty (shared::IDs::name, name, nullptr)
        .setProperty (shared::IDs::value, 0, nullptr);
}

// Counts matches by juce::ValueTree equality, which holds only for handles to the same underlying
// tree, so two trees with equal properties are counted apart.
int timesHeld (const RefusedParams& refused, const juce::ValueTree& param)
{
    int times = 0;

    for (const auto& held : refused.getParams())
        times += held == param ? 1 : 0;

    return times;
}
} // namespace

TEST (RefusedParams, HoldsEachParamOnceInTheOrderFirstAdded)
{
    const auto first = makeParam ("gain"), second = makeParam ("mute"), equalToFirst = makeParam ("gain");
    RefusedParams refused;
    EXPECT_TRUE (refused.isEmpty());

    // Six adds of three trees: first and equalToFirst have equal properties but are different
    // trees, so three entries stay.
    for (const auto& param : {first, second, first, equalToFirst, second, first})
        refused.add (param);

    ASSERT_EQ (refused.getParams().size(), 3);
    EXPECT_EQ (refused.getParams()[0], first);
    EXPECT_EQ (refused.getParams()[1], second);
    EXPECT_EQ (refused.getParams()[2], equalToFirst);
}

// A param filed under a place its properties have since left, or one that another param took
// over, is held again at worst: never left out.
TEST (RefusedParams, AParamWhosePropertiesMovedIsNeverLeftOut)
{
    auto grown = makeParam ("gain");
    const juce::ValueTree bare (shared::IDs::param), otherBare (shared::IDs::param);
    RefusedParams refused;
    refused.add (grown);

    // Sixty-four new properties change grown after it was added and before it is added again.
    for (int i = 0; i < 64; ++i)
        grown.setProperty ("extra" + juce::String (i), i, nullptr);

    const auto later = makeParam ("mute");

    for (const auto& param : {later, grown, bare, otherBare, bare, later})
        refused.add (param);

    EXPECT_EQ (timesHeld (refused, later), 1);
    EXPECT_GE (timesHeld (refused, grown), 1);
    // Once from each add is the most that is allowed.
    EXPECT_LE (timesHeld (refused, grown), 2);
    EXPECT_EQ (timesHeld (refused, bare), 1);
    EXPECT_EQ (timesHeld (refused, otherBare), 1);
}
