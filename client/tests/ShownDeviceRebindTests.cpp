// The client rebinds to its device (value models, UNDO histories, windows) only when the shown
// device changes, never on changes elsewhere in the mirrored trees.

#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/DeviceTreeBuilder.h"

#include "app/VexUndoManager.h"
#include "model/IDs.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ApplicationFixture;
using corvane::test::DeviceTreeBuilder;
using corvane::test::DeviceTreeOptions;

// Checks that the application stays bound to the shown device through changes elsewhere in the
// connected nodes, and rebinds only when the shown device's mirror is emptied and refilled. Each
// case starts a fresh ApplicationFixture and appends a flagship mirror with uid 7001 to the
// client's connected nodes. It records the shown device and makes one undoable edit of output 0.
// The case's change then runs on the nodes or on that mirror. Afterwards the shown tree, the
// single logged update and the undoable edit must all be unchanged. Finally the mirror is emptied
// and refilled from its own copy, which must log two more updates and leave output 0 with nothing
// to undo.
juce::ValueTree serviceMirror (DeviceTreeBuilder::Model model, juce::int64 uid)
{
    DeviceTreeOptions options;
    options.nodeUid = uid;
    return DeviceTreeBuilder::build (model, options);
}

// Returns an invalid tree when the node has no Devices child, so a caller's getChild (0) then
// gives an invalid device as well.
juce::ValueTree devicesOf (const juce::ValueTree& node)
{
    return node.getChildWithName (IDs::Devices);
}

/** How many device updates the application has run: each logs the running service's version. */
int countDeviceUpdates (const ApplicationFixture& fixture)
{
    int count = 0;

    // Only lines that begin with the prefix count, so a line that holds it further in is not
    // counted.
    for (const auto& line : fixture.logLines())
        count += line.startsWith ("XSV running: ") ? 1 : 0;

    return count;
}

/** Makes an edit of output 0 that its UNDO history holds. */
bool editFirstOutput (const juce::ValueTree& device)
{
    // The history is looked up by output index. Without one, the edit is reported as not made, so
    // the caller's ASSERT_TRUE ends the case.
    auto* history = VexUndoManager::getOutputUndoManager (0);

    if (history == nullptr)
        return false;

    // A new transaction first keeps this edit as its own undo step, so canUndo afterwards reflects
    // exactly this change.
    history->beginNewTransaction();
    auto output = device.getChildWithName (IDs::State).getChildWithName (IDs::Outputs).getChild (0);
    // Passing the history as the undo manager is what records the change; with nullptr the
    // property would still be set but canUndo would stay false.
    output.setProperty ("edited", true, history);
    return history->canUndo();
}
} // namespace

TEST (ShownDeviceRebind, ChangesElsewhereKeepTheBindingAndTheUndoHistories)
{
    using Model = DeviceTreeBuilder::Model;

    // Each case pairs a trace name with a change made either to the connected nodes or to the
    // service's own mirror, which is the second argument.
    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree& nodes, juce::ValueTree& own)> change;
    };

    const Case cases[] = {
        {"another service on this computer changing its own device",
         [] (juce::ValueTree& nodes, juce::ValueTree&)
         {
             auto other = serviceMirror (Model::compact, 7002);
             nodes.appendChild (other, nullptr);
             auto device = devicesOf (other).getChild (0);

             // Twenty rounds, each appending a child to the other service's device and then
             // removing its last child, which is the one just appended.
             for (int change = 0; change < 20; ++change)
             {
                 device.appendChild (juce::ValueTree (IDs::Presets), nullptr);
                 device.removeChild (device.getNumChildren() - 1, nullptr);
             }

             // Removing the other mirror leaves the connected nodes as the case found them.
             nodes.removeChild (other, nullptr);
         }},
        {"a subtree added to and removed from the shown device",
         [] (juce::ValueTree&, juce::ValueTree& own)
         {
             auto device = devicesOf (own).getChild (0);
             device.appendChild (juce::ValueTree (IDs::Presets), nullptr);
             // getChildWithName finds the first Presets child, so if the device already holds one,
             // that one is removed rather than the one just appended; either way the child count
             // ends where it began.
             device.removeChild (device.getChildWithName (IDs::Presets), nullptr);
         }},
        {"the preset list rewritten by the service",
         [] (juce::ValueTree&, juce::ValueTree& own)
         {
             auto presets = devicesOf (own).getChild (0).getChildWithName (IDs::Presets);

             // Each round clears the list and appends one named preset, so the list ends holding
             // only "MIX B".
             for (const auto* name : {"MIX A", "MIX B"})
             {
                 presets.removeAllChildren (nullptr);
                 presets.appendChild (juce::ValueTree (IDs::Preset).setProperty (IDs::name, name, nullptr), nullptr);
             }
         }},
        {"another device appearing and going on the same service",
         [] (juce::ValueTree&, juce::ValueTree& own)
         {
             // The device comes from a separate compact mirror with the same uid, so it is a
             // different tree from the shown one; it is added under the shown device's own Devices
             // and removed again.
             auto second = devicesOf (serviceMirror (Model::compact, 7001)).getChild (0).createCopy();
             devicesOf (own).appendChild (second, nullptr);
             devicesOf (own).removeChild (second, nullptr);
         }},
    };

    for (const auto& c : cases)
    {
        // A fresh fixture per case, so each case starts from exactly one logged update and an
        // empty history.
        SCOPED_TRACE (c.name);
        ApplicationFixture fixture;
        auto& app = fixture.getApplication();
        // The first append to these nodes is what binds the application to device 0 and logs its
        // first update.
        auto nodes = app.getDeviceClient().getConnectedNodes();
        auto own = serviceMirror (Model::flagship, 7001);
        nodes.appendChild (own, nullptr);
        const auto shown = devicesOf (own).getChild (0);
        ASSERT_EQ (app.getDeviceTree(), shown);
        ASSERT_EQ (countDeviceUpdates (fixture), 1);
        ASSERT_TRUE (editFirstOutput (shown));

        c.change (nodes, own);

        // Still one update and still the same tree: no change made the application rebind, and the
        // edit can still be undone.
        EXPECT_EQ (countDeviceUpdates (fixture), 1);
        EXPECT_EQ (app.getDeviceTree(), shown);
        ASSERT_NE (VexUndoManager::getOutputUndoManager (0), nullptr);
        EXPECT_TRUE (VexUndoManager::getOutputUndoManager (0)->canUndo());

        // The same service's whole tree again: the shown device has gone and come back, so the
        // client rebinds to the new tree, and the histories of the old one are gone.
        auto again = own.createCopy();
        // Emptying the mirror removes the shown device, and refilling it brings an equal device
        // back; two further updates must be logged across the two steps.
        own.removeAllChildren (nullptr);
        own.copyPropertiesAndChildrenFrom (again, nullptr);
        EXPECT_EQ (countDeviceUpdates (fixture), 3);
        // The binding now points at the refilled child, a different tree object from shown.
        EXPECT_EQ (app.getDeviceTree(), devicesOf (own).getChild (0));
        ASSERT_NE (VexUndoManager::getOutputUndoManager (0), nullptr);
        // The new binding comes with a history that holds no edit.
        EXPECT_FALSE (VexUndoManager::getOutputUndoManager (0)->canUndo());
    }
}
