/*
 * Checks NodeIdentity, which names a node by its path from a root. Each level holds its type,
 * either its first property or all of a set of properties, and its index among siblings that share
 * that text. The fixture has two devices of one model and two Src params, so paths must tell
 * namesakes apart by order. The tests cover the text form and its escaping, resolving and finding
 * after siblings change, how the two naming modes differ, identities of removed nodes, and
 * prepending a parent's path.
 */
#include "model/IDs.h"
#include "model/NodeIdentity.h"

#include <gtest/gtest.h>

using namespace shared;
using Naming = NodeIdentity::Naming;

namespace
{
juce::ValueTree param (const juce::String& name)
{
    // Every param gets key 7 and value 0. The expected everyName text shows the key but not the
    // value.
    return juce::ValueTree (IDs::param, {{IDs::name, name}, {IDs::key, 7}, {IDs::value, 0}});
}

/** Devices > two devices of one model > Outputs > Vol, Mute, Src, Src, and a headphone with Mute. */
struct Tree
{
    juce::ValueTree root{IDs::Node};
    juce::ValueTree devices{IDs::Devices};
    // The two devices differ only by key. firstName sees them as namesakes #0 and #1, while
    // everyName tells them apart by key 2.
    juce::ValueTree first{IDs::Device, {{IDs::name, "VEXA"}, {IDs::uid, "14"}, {IDs::key, 1}}};
    juce::ValueTree second{IDs::Device, {{IDs::name, "VEXA"}, {IDs::uid, "14"}, {IDs::key, 2}}};
    juce::ValueTree outputs{IDs::Outputs};
    juce::ValueTree headphone{IDs::Channel, {{IDs::name, "HP1"}}};

    Tree()
    {
        root.appendChild (devices, nullptr);
        devices.appendChild (first, nullptr);
        devices.appendChild (second, nullptr);
        second.appendChild (outputs, nullptr);

        for (const auto* name : {"Vol", "Mute", "Src", "Src"})
            outputs.appendChild (param (name), nullptr);

        outputs.appendChild (headphone, nullptr);
        headphone.appendChild (param ("Mute"), nullptr);
    }
};
} // namespace

TEST (NodeIdentity, NamesEachLevelByTypeNamesAndOrderAmongNamesakes)
{
    Tree tree;
    // The second of the two Src params, so it has index 1 among its namesakes.
    const auto secondSource = tree.outputs.getChild (3);

    // Under firstName the second device is Device;name=VEXA#1, because the first device has the
    // same name. Under everyName its key makes it unique, so its index is #0.
    EXPECT_EQ (NodeIdentity::of (secondSource, tree.root, Naming::firstName).toString(),
               "Devices#0/Device;name=VEXA#1/Outputs#0/param;name=Src#1");
    EXPECT_EQ (NodeIdentity::of (secondSource, tree.root, Naming::everyName).toString(),
               "Devices#0/Device;name=VEXA;uid=14;key=2#0/Outputs#0/param;name=Src;key=7#1");

    // Escaped values keep the text's separators apart.
    juce::ValueTree odd (IDs::param, {{IDs::name, "a/b;c=d#e%"}});
    tree.outputs.appendChild (odd, nullptr);
    const auto text = NodeIdentity::of (odd, tree.root, Naming::firstName).toString();
    // Each separator, and % itself, is percent-escaped, so find can parse the name back.
    EXPECT_TRUE (text.endsWith ("/param;name=a%2Fb%3Bc%3Dd%23e%25#0")) << text;
    EXPECT_EQ (NodeIdentity::find (tree.root, text, Naming::firstName), odd);

    // A node that is not below the root gives an empty identity.
    EXPECT_TRUE (NodeIdentity::of (param ("Vol"), tree.root, Naming::firstName).isEmpty());
}

TEST (NodeIdentity, ResolvesAndFindsTheSameNodeAfterSiblingsComeAndGo)
{
    for (const auto naming : {Naming::firstName, Naming::everyName})
    {
        Tree tree;
        const auto secondSource = tree.outputs.getChild (3);
        const auto identity = NodeIdentity::of (secondSource, tree.root, naming);
        const auto text = identity.toString();

        // Removing Vol and appending a new one moves positions, but the second Src stays second
        // among the Src params.
        tree.outputs.removeChild (0, nullptr);
        tree.outputs.appendChild (param ("Vol"), nullptr);

        EXPECT_EQ (identity.resolve (tree.root), secondSource);
        EXPECT_EQ (NodeIdentity::find (tree.root, text, naming), secondSource);

        // The first source gone, the second is now the first of its name: the identity taken
        // before names nobody.
        tree.outputs.removeChild (tree.outputs.getChild (1), nullptr);
        EXPECT_FALSE (identity.resolve (tree.root).isValid());
        EXPECT_FALSE (NodeIdentity::find (tree.root, text, naming).isValid());
    }
}

TEST (NodeIdentity, TellsTwoDevicesOfOneModelApartOnlyByEveryName)
{
    Tree tree;
    const auto mute = tree.headphone.getChild (0);
    const auto loose = NodeIdentity::of (mute, tree.root, Naming::firstName);
    const auto strict = NodeIdentity::of (mute, tree.root, Naming::everyName);

    // A third device of the model comes, the first goes: the second device's place and order
    // among its namesakes are now the first's.
    juce::ValueTree third (IDs::Device, {{IDs::name, "VEXA"}, {IDs::uid, "14"}, {IDs::key, 3}});
    juce::ValueTree thirdOutputs (IDs::Outputs);
    juce::ValueTree thirdHeadphone (IDs::Channel, {{IDs::name, "HP1"}});
    thirdHeadphone.appendChild (param ("Mute"), nullptr);
    thirdOutputs.appendChild (thirdHeadphone, nullptr);
    third.appendChild (thirdOutputs, nullptr);
    tree.devices.appendChild (third, nullptr);
    tree.devices.removeChild (tree.first, nullptr);

    // Under everyName the second device still carries key 2, so the strict identity still reaches
    // its Mute.
    EXPECT_EQ (strict.resolve (tree.root), mute);
    EXPECT_NE (NodeIdentity::of (thirdHeadphone.getChild (0), tree.root, Naming::everyName), strict);
    // Under firstName the third device is now the second VEXA, so the loose identity lands on the
    // third device's Mute.
    EXPECT_EQ (loose.resolve (tree.root), thirdHeadphone.getChild (0));
}

TEST (NodeIdentity, ARemovedNodeIsNamedAsItWasAtItsFormerPlace)
{
    Tree tree;
    const auto mute = tree.headphone.getChild (0);
    const auto before = NodeIdentity::of (mute, tree.root, Naming::firstName);
    // The index is taken before the removal, because ofRemoved is given the place the headphone
    // held.
    const auto index = tree.outputs.indexOf (tree.headphone);

    tree.outputs.removeChild (tree.headphone, nullptr);

    const auto after =
        NodeIdentity::ofRemoved (mute, tree.headphone, tree.outputs, index, tree.root, Naming::firstName);
    EXPECT_EQ (after, before);
    // A former parent that is not below the root gives an empty identity.
    EXPECT_TRUE (
        NodeIdentity::ofRemoved (mute, tree.headphone, param ("x"), 0, tree.root, Naming::firstName).isEmpty());

    // Taken below a tree that is later put below another, it is counted from the new root.
    juce::ValueTree nodes (IDs::Nodes);
    nodes.appendChild (tree.root, nullptr);
    auto moved = NodeIdentity::of (tree.outputs.getChild (2), tree.root, Naming::firstName);
    // Putting the root's own identity within nodes in front makes the path count from the new
    // root.
    moved.prepend (NodeIdentity::of (tree.root, nodes, Naming::firstName));
    EXPECT_EQ (moved.resolve (nodes), tree.outputs.getChild (2));
}
