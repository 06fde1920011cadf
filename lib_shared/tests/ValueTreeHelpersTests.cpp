/*
 * Tests the identifier vocabulary, the ValueTree search helpers, the variant converters, and a few
 * shared tables and group ids. The tree tests build small hand-made trees with node() and check
 * which node each search returns. They cover visiting order, whether the tree itself counts as a
 * match, how deep a search goes and which of several matches wins. The remaining tests pin stored
 * texts and table values, so any change to them shows up here.
 */
#include "model/IDs.h"
#include "model/InputGroupId.h"
#include "model/LUTs.h"
#include "model/OutputIds.h"
#include "model/ValueTreeHelpers.h"
#include "model/VariantConverters.h"

#include <gtest/gtest.h>

#include <unordered_map>

using namespace shared;

namespace
{
// Leaves out the name property when none is given, so unnamed nodes have no name at all rather
// than an empty one.
juce::ValueTree node (const juce::Identifier& type, const juce::String& name = {})
{
    juce::ValueTree tree (type);

    if (name.isNotEmpty())
        tree.setProperty (IDs::name, name, nullptr);

    return tree;
}
} // namespace

TEST (Vocabulary, StoredTextsDifferFromConstantNames)
{
    // The constant's text, not its C++ name, is what ends up in trees, so each pair checks the
    // stored spelling.
    const std::pair<juce::String, const char*> texts[] = {
        {IDs::volume, "Vol"},
        {IDs::delay, "Dly"},
        {IDs::bypass, "byps"},
        {IDs::freq, "F"},
        {IDs::phantomPower, "48V"},
        {IDs::ProfileName, "name"},
        {IDs::ChannelName, "name"},
        {IDs::DspRouter, "DSP Router"},
        {IDs::visibleFocusWindow, "curFocusWindow"},
        {IDs::soloActive, "SoloAct"},
        {IDs::Sync, "sync"},
        {IDs::lookup, "lookup"},
    };

    for (const auto& [constant, stored] : texts)
        EXPECT_EQ (constant, juce::String (stored));

    EXPECT_EQ (IDs::MtrGrp.toString(), "MtrGrp");
    EXPECT_EQ (IDs::defaultValue.toString(), "defaultValue");
    // ProfileName, ChannelName and name all hold the stored text "name".
    EXPECT_EQ (IDs::name.toString(), IDs::ProfileName);
    EXPECT_EQ (IDs::exportIdentifiers.size(), 3);
    EXPECT_TRUE (IDs::importIdentifiers.contains (IDs::RoomCorrection));
}

TEST (ValueTreeHelpers, ForAllChildrenVisitsParentBeforeChildrenExactlyOnce)
{
    auto root = node (IDs::Device, "root");
    auto a = node (IDs::State, "a");
    a.appendChild (node (IDs::param, "a1"), nullptr);
    a.appendChild (node (IDs::param, "a2"), nullptr);
    root.appendChild (a, nullptr);
    root.appendChild (node (IDs::VMs, "b"), nullptr);

    juce::StringArray visited;
    // Pre-order: each node is visited before its children, and children are visited in order.
    ValueTreeHelpers::forAllChildren (root,
                                      [&] (juce::ValueTree& t)
                                      {
                                          visited.add (t[IDs::name].toString());
                                          // Returning false keeps descending into this node's
                                          // children.
                                          return false;
                                      });

    EXPECT_EQ (visited.joinIntoString (","), "root,a,a1,a2,b");

    visited.clear();
    ValueTreeHelpers::forAllChildren (root,
                                      [&] (juce::ValueTree& t)
                                      {
                                          visited.add (t[IDs::name].toString());
                                          // Returning true on a State skips its children but not
                                          // its later siblings, so a1 and a2 are missed while b is
                                          // still visited.
                                          return t.hasType (IDs::State);
                                      });

    EXPECT_EQ (visited.joinIntoString (","), "root,a,b");
}

TEST (ValueTreeHelpers, GetChildOfTypeAndPropertyTakesLastMatchAndSkipsNestedMatches)
{
    auto param = [] (const juce::String& name, int value)
    {
        auto p = node (IDs::param, name);
        p.setProperty (IDs::value, value, nullptr);
        return p;
    };

    // The tree itself matching wins over a matching child.
    auto self = param ("Vol", 1);
    self.appendChild (param ("Vol", 2), nullptr);
    // self's own match is returned before its child is looked at.
    EXPECT_EQ (ValueTreeHelpers::getChildOfTypeAndProperty (self, IDs::param, IDs::name, "Vol"), self);

    // Two matching siblings: the second; a match inside a match is never found, one inside a
    // non-matching node is.
    auto root = node (IDs::State);
    auto first = param ("Vol", 1);
    first.appendChild (param ("Vol", 99), nullptr);
    auto holder = node (IDs::Outputs);
    auto nested = param ("Vol", 3);
    holder.appendChild (nested, nullptr);
    root.appendChild (first, nullptr);
    root.appendChild (holder, nullptr);

    // first matches, but holder's nested match comes later and wins. The 99 inside first is never
    // searched because first itself matched.
    EXPECT_EQ (ValueTreeHelpers::getChildOfTypeAndProperty (root, IDs::param, IDs::name, "Vol"), nested);
    EXPECT_FALSE (ValueTreeHelpers::getChildOfTypeAndProperty (root, IDs::param, IDs::name, "Mute").isValid());

    // Framework variant equality: the integer 3 matches the text "3".
    EXPECT_EQ (ValueTreeHelpers::getChildOfTypeAndProperty (root, IDs::param, IDs::value, "3"), nested);
}

TEST (ValueTreeHelpers, ParentParameterAndChildLookups)
{
    auto nodeTree = node (IDs::Node);
    auto device = node (IDs::Device);
    auto state = node (IDs::State);
    auto vol = node (IDs::param, "Vol");
    vol.setProperty (IDs::value, 4.5, nullptr);
    auto deep = node (IDs::param, "Dly");
    auto channel = node (IDs::Channel);
    channel.appendChild (deep, nullptr);
    state.appendChild (vol, nullptr);
    state.appendChild (channel, nullptr);
    device.appendChild (state, nullptr);
    nodeTree.appendChild (device, nullptr);

    // The search starts at the tree itself, as device to device shows, and climbs towards the
    // root.
    EXPECT_EQ (ValueTreeHelpers::getParentOfType (vol, IDs::Device), device);
    EXPECT_EQ (ValueTreeHelpers::getParentOfType (device, IDs::Device), device);
    EXPECT_EQ (ValueTreeHelpers::getParentOfType (vol, IDs::Node), nodeTree);
    EXPECT_FALSE (ValueTreeHelpers::getParentOfType (vol, IDs::Nodes).isValid());

    // Without the recursive flag, only direct children of state are searched, and Dly sits under
    // channel.
    EXPECT_EQ (ValueTreeHelpers::getParameter (state, "Vol", false), vol);
    EXPECT_FALSE (ValueTreeHelpers::getParameter (state, "Dly", false).isValid());
    EXPECT_EQ (ValueTreeHelpers::getParameter (state, "Dly", true), deep);

    EXPECT_EQ ((double) ValueTreeHelpers::getParameterValue (state, "Vol"), 4.5);
    // getParameterValue does not find Dly either, so it returns void instead of searching deeper.
    EXPECT_TRUE (ValueTreeHelpers::getParameterValue (state, "Dly").isVoid());

    EXPECT_EQ (ValueTreeHelpers::getChildOfType (nodeTree, IDs::Device), device);
    // Only direct children count, and State is a grandchild of nodeTree.
    EXPECT_FALSE (ValueTreeHelpers::getChildOfType (nodeTree, IDs::State).isValid());
    // An invalid tree yields an invalid result.
    EXPECT_FALSE (ValueTreeHelpers::getChildOfType ({}, IDs::State).isValid());
}

TEST (ValueTreeHelpers, FindParamAndChildWithIndex)
{
    auto state = node (IDs::State);
    auto channel = node (IDs::Channel);
    auto deep = node (IDs::param, "Dly");
    channel.appendChild (deep, nullptr);
    state.appendChild (channel, nullptr);

    const auto constState = state;
    // findParam searches at depth, unlike getParameter without the flag.
    EXPECT_EQ (ValueTreeHelpers::findParam (constState, "Dly"), deep);
    EXPECT_FALSE (ValueTreeHelpers::findParam (constState, "Vol").isValid());
    EXPECT_FALSE (ValueTreeHelpers::findParam ({}, "Dly").isValid());

    // A child without an index never counts as index 0; a band and a channel may share an index.
    auto parent = node (IDs::RoomCorrection);
    auto unindexed = node (IDs::Channel);
    auto band = node (IDs::Band);
    band.setProperty (IDs::index, 0, nullptr);
    auto zero = node (IDs::Channel);
    zero.setProperty (IDs::index, 0, nullptr);
    auto two = node (IDs::Channel);
    two.setProperty (IDs::index, "2", nullptr);
    for (auto* child : {&unindexed, &band, &zero, &two})
        parent.appendChild (*child, nullptr);

    // Without a type filter, the first child with index 0 is the band; unindexed is skipped.
    EXPECT_EQ (ValueTreeHelpers::getChildWithIndex (parent, 0), band);
    EXPECT_EQ (ValueTreeHelpers::getChildWithIndex (parent, 0, IDs::Channel), zero);
    // The text "2" compares equal to 2.
    EXPECT_EQ (ValueTreeHelpers::getChildWithIndex (parent, 2, IDs::Channel), two);
    // No child has index 1.
    EXPECT_FALSE (ValueTreeHelpers::getChildWithIndex (parent, 1).isValid());
    EXPECT_FALSE (ValueTreeHelpers::getChildWithIndex ({}, 0).isValid());
}

TEST (VariantConverters, RoundTrip)
{
    const juce::Uuid uuid;
    // A round trip gives back the same id, and its text form is 32 characters.
    EXPECT_EQ (juce::VariantConverter<juce::Uuid>::fromVar (juce::VariantConverter<juce::Uuid>::toVar (uuid)), uuid);
    EXPECT_EQ (juce::VariantConverter<juce::Uuid>::toVar (uuid).toString().length(), 32);

    const juce::URL url ("http://127.0.0.1/x?a=1");
    EXPECT_EQ (juce::VariantConverter<juce::URL>::toVar (url).toString(), "http://127.0.0.1/x?a=1");

    juce::XmlElement element ("A");
    element.setAttribute ("b", 2);
    auto back =
        juce::VariantConverter<juce::XmlElement>::fromVar (juce::VariantConverter<juce::XmlElement>::toVar (element));
    // Equivalence here also takes attribute order into account.
    EXPECT_TRUE (back.isEquivalentTo (&element, false));
    // Text that does not parse yields an element tagged invalid rather than failing.
    EXPECT_TRUE (juce::VariantConverter<juce::XmlElement>::fromVar ("<not xml").hasTagName ("invalid"));

    EXPECT_EQ (juce::VariantConverter<juce::Identifier>::fromVar ("Vol"), juce::Identifier ("Vol"));
}

TEST (SharedTables, HeadphoneVolumeCodesAndGroups)
{
    // Spot checks of fixed entries; the table holds at least 101 of them.
    const auto& table = LUTs::outputVolumeValues;
    EXPECT_EQ (table[0], 0);
    EXPECT_EQ (table[1], 4);
    EXPECT_EQ (table[5], 21);
    EXPECT_EQ (table[49], 201);
    EXPECT_EQ (table[50], 205);
    EXPECT_EQ (table[51], 206);
    EXPECT_EQ (table[100], 255);

    // Each entry exceeds the one before it, so the table is strictly increasing.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT (table[i - 1], table[i]);

    EXPECT_TRUE (OutputIds::isSpeakerGroup (OutputIds::STEREO));
    EXPECT_FALSE (OutputIds::isSpeakerGroup (OutputIds::HEADPHONES));
    EXPECT_FALSE (OutputIds::isSpeakerGroup (OutputIds::MASTER_GROUP));
    // An id outside the known ones is not a speaker group.
    EXPECT_FALSE (OutputIds::isSpeakerGroup (-1));

    // This map compiles only if InputGroupId is hashable as an unordered_map key.
    std::unordered_map<mixer::InputGroupId, bool> visibility{{mixer::MIC, false}};
    EXPECT_FALSE (visibility[mixer::MIC]);
}
