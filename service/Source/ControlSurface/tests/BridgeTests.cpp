/*
 * Tests how ControlSurfaceAdapter publishes devices to EuCon through the recording back end. They
 * cover which flagship in the Devices tree owns the single node, and how that node and its
 * processors are built and in what call order. They also cover how layout file names are kept
 * inside the resources folder, and which device the value models come from. Further tests cover
 * what teardown calls, and that a refusing or missing runtime leaves the bridge disabled and
 * silent. All tests but the last use BridgeFixture; that one builds its own command manager and
 * Devices tree because it installs its own back end.
 */
#include "BridgeFixture.h"

#include "ExBasicChannel.h"
#include "ExInputChannel.h"
#include "VexaProcessorCommand.h"
#include "VexaProcessorMonitor.h"

#include "EuCon/EuConRuntime.h"

#include "testing/LogCapture.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
juce::String nameOf (const EuNode* node)
{
    return node == nullptr ? juce::String ("<none>") : UnifiedString (node->getUserVisibleName()).toString();
}

/** A vm description of a range model from min to max, with an explicit id. */
juce::ValueTree rangeModel (int id, double min, double max)
{
    // The range child uses IDs::key as its type identifier, and its default is the minimum:
    // rangeModel (7, -10.0, 0.0) gives range -10 to 0 with default -10.
    juce::ValueTree range (IDs::key);
    range.setProperty (IDs::min, min, nullptr);
    range.setProperty (IDs::max, max, nullptr);
    range.setProperty (IDs::defaultValue, min, nullptr);
    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr);
    vm.setProperty (IDs::vmId, id, nullptr);
    vm.appendChild (range, nullptr);
    return vm;
}
} // namespace

TEST_F (BridgeFixture, TheFlagshipIsPublishedAsOneNodeWithItsProcessorsAndStrips)
{
    // A separately loaded flagship is used here, not the fixture's member; both carry key 1.
    devices.appendChild (loadFlagship(), nullptr);
    startBridge();

    ASSERT_EQ (publishedNodes().size(), 1u);
    auto* node = publishedNodes().front();
    EXPECT_EQ (node->getPersistenceID(), L"14_XSV_EUCON");
    // The visible name is the device name followed by " - XSV"; the small device named "Late"
    // later shows as "Late - XSV".
    EXPECT_EQ (node->getUserVisibleName(), L"VEXA - XSV");
    EXPECT_EQ (node->getSimpleFriendlyName(), L"VEXA - XSV");
    EXPECT_FALSE (node->isFrozen());

    const auto registered = backEnd().callsTo ("EuCon::RegisterNode");
    ASSERT_EQ (registered.size(), 1u);
    EXPECT_EQ (registered[0].text (1), L"VEXA Control");

    // The monitor, the key commands, one strip per channel of mix 0's pairs, one per further mix.
    const auto processors = node->getProcessors();
    // 28 processors: index 0 monitor, 1 key commands, 2 to 25 the input strips, 26 and 27 the two
    // further mixes.
    ASSERT_EQ (processors.size(), 2u + 24u + 2u);
    EXPECT_NE (dynamic_cast<VexaProcessorMonitor*> (processors[0]), nullptr);
    EXPECT_NE (dynamic_cast<VexaProcessorCommand*> (processors[1]), nullptr);

    for (size_t i = 0; i < 24; ++i)
    {
        auto* strip = dynamic_cast<ExInputChannel*> (processors[2 + i]);
        ASSERT_NE (strip, nullptr);
        EXPECT_EQ (strip->getIndex(), (int) i);
    }

    // The mix strips continue the strip numbering after the 24 inputs, at channel indices 24 and
    // 25.
    EXPECT_EQ (dynamic_cast<ExBasicChannel&> (*processors[26]).getIndex(), 24);
    EXPECT_EQ (dynamic_cast<ExBasicChannel&> (*processors[27]).getIndex(), 25);

    // The node is built frozen and thawed just before it is registered; no layout file exists.
    const auto calls = backEnd().getCalls();
    std::vector<std::string> nodeCalls;

    // Keeping only calls on the node, plus the global registration, and dropping processor
    // registrations leaves just the node's own setup sequence to compare.
    for (const auto& call : calls)
        if (call.object == node || call.method == "EuCon::RegisterNode")
            if (call.method != "RegisterProcessor")
                nodeCalls.push_back (call.method);

    EXPECT_EQ (nodeCalls, (std::vector<std::string>{"Freeze", "SetPersistenceID", "SetUserVisibleName",
                                                    "SetSimpleFriendlyName", "Thaw", "EuCon::RegisterNode"}));
    // The resources folder holds no layout file here, so no appset call is made.
    EXPECT_TRUE (backEnd().callsTo ("SetAppsetForSurface").empty());
}

TEST_F (BridgeFixture, ALayoutFileInTheResourcesIsGivenToTheSurface)
{
    // The layout file is named after the device name: "VEXA" looks for "VEXA.xml".
    const auto layout = resources.getChildFile ("VEXA.xml");
    ASSERT_TRUE (layout.replaceWithText ("<appset/>"));
    devices.appendChild (smallDevice ("VEXA", 14, 1), nullptr);
    startBridge();

    const auto appsets = backEnd().callsTo ("SetAppsetForSurface");
    ASSERT_EQ (appsets.size(), 1u);
    // The appset call carries "Artist" as its first text, an empty second text and the layout's
    // full path third.
    EXPECT_EQ (appsets[0].text (0), L"Artist");
    EXPECT_EQ (appsets[0].text (1), L"");
    EXPECT_EQ (appsets[0].text (2), UnifiedString (layout.getFullPathName()).toEuString());
}

TEST_F (BridgeFixture, LayoutFileNamesStayInsideTheResourcesFolder)
{
    // No device is needed to query the controller for file names.
    auto& controller = startBridge().getController();
    // Slashes and backslashes are dropped and every other character, dots included, is kept.
    // "../../etc/passwd" becomes "....etcpasswd.xml", still directly in resources. A name left
    // empty, such as "" or "///", falls back to UNKNOWN-DEVICE.
    const std::pair<const char*, const char*> cases[] = {
        {"VEXA", "VEXA.xml"},          {"../../etc/passwd", "....etcpasswd.xml"},
        {"a/b\\c", "abc.xml"},         {"..", "...xml"},
        {"~root", "~root.xml"},        {"", "UNKNOWN-DEVICE.xml"},
        {"///", "UNKNOWN-DEVICE.xml"},
    };

    for (const auto& [name, fileName] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = controller.getAppSetXML (name);
        EXPECT_EQ (file.getParentDirectory(), resources);
        EXPECT_EQ (file.getFileName(), fileName);
    }
}

TEST_F (BridgeFixture, DevicesAreFoundWhenPresentAndWhenTheirStateArrives)
{
    // Present before the bridge: published at once.
    auto first = smallDevice ("VEXA", 14, 1);
    devices.appendChild (first, nullptr);
    startBridge();
    ASSERT_EQ (publishedNodes().size(), 1u);

    // A child added inside the published device rebuilds nothing and adds no node.
    first.getChildWithName (IDs::State).appendChild (juce::ValueTree ("Extra"), nullptr);
    // Adding a child deep inside an already published device triggers neither a second
    // registration nor a second node.
    EXPECT_EQ (publishedNodes().size(), 1u);
    EXPECT_EQ (backEnd().callsTo ("EuCon::RegisterNode").size(), 1u);

    // A device without its State is reported once the State is added.
    devices.removeChild (first, nullptr);
    // Removing the only device unpublishes its node immediately.
    EXPECT_TRUE (publishedNodes().empty());
    auto late = smallDevice ("Late", 14, 2, false);
    devices.appendChild (late, nullptr);
    // Without a State child the device is not reported, even though it sits in Devices.
    EXPECT_TRUE (publishedNodes().empty());
    late.appendChild (juce::ValueTree (IDs::State), nullptr);
    ASSERT_EQ (publishedNodes().size(), 1u);
    EXPECT_EQ (nameOf (publishedNodes().front()), "Late - XSV");
}

TEST_F (BridgeFixture, TheNodeStaysWithItsDeviceAndPassesToTheRemainingFlagship)
{
    auto first = smallDevice ("First", 14, 1);
    auto second = smallDevice ("Second", 14, 2);
    // Product 0x13 is one of the products that never get a node; it is added to show that its
    // removal leaves the flagship's node alone.
    auto compact = smallDevice ("VexaMini", 0x13, 3);
    devices.appendChild (first, nullptr);
    startBridge();
    devices.appendChild (second, nullptr);
    devices.appendChild (compact, nullptr);
    ASSERT_EQ (publishedNodes().size(), 1u);
    // The first flagship keeps the node; a flagship added afterwards does not take it over.
    EXPECT_EQ (nameOf (publishedNodes().front()), "First - XSV");

    // Removing the second flagship, or a device of another product, keeps the first one's node.
    devices.removeChild (second, nullptr);
    devices.removeChild (compact, nullptr);
    ASSERT_EQ (publishedNodes().size(), 1u);
    EXPECT_EQ (nameOf (publishedNodes().front()), "First - XSV");
    EXPECT_TRUE (backEnd().callsTo ("EuCon::UnregisterNode").empty());

    // Removing the first publishes the remaining flagship.
    devices.appendChild (second, nullptr);
    // Re-adding the second before removing the first means exactly one unregistration, after which
    // the node is rebuilt for "Second".
    devices.removeChild (first, nullptr);
    ASSERT_EQ (publishedNodes().size(), 1u);
    EXPECT_EQ (nameOf (publishedNodes().front()), "Second - XSV");
    EXPECT_EQ (backEnd().callsTo ("EuCon::UnregisterNode").size(), 1u);
}

TEST_F (BridgeFixture, TheValueModelsComeFromThePublishedDeviceOnly)
{
    auto first = smallDevice ("First", 14, 1);
    auto second = smallDevice ("Second", 14, 2);
    // Both devices give model 7 different ranges, so its maximum tells which device supplied the
    // models: 0.0 means First, 99.0 means Second.
    first.getChildWithName (IDs::VMs).appendChild (rangeModel (7, -10.0, 0.0), nullptr);
    second.getChildWithName (IDs::VMs).appendChild (rangeModel (7, -99.0, 99.0), nullptr);
    devices.appendChild (first, nullptr);
    auto& adapter = startBridge();

    // Returns -1 when model 7 does not exist.
    const auto maximumOfModel7 = [&adapter]
    {
        auto model = adapter.getValueModels()->getValueModel (7);
        return model == nullptr ? -1.0 : (double) model->getRange().getEnd();
    };

    EXPECT_EQ (maximumOfModel7(), 0.0);

    // Every rescan reports both flagships; the models stay those of the published one.
    devices.appendChild (second, nullptr);
    // The State change forces a rescan while both flagships are present; the published one must
    // still win.
    first.getChildWithName (IDs::State).appendChild (juce::ValueTree ("Extra"), nullptr);
    EXPECT_EQ (maximumOfModel7(), 0.0);

    devices.removeChild (first, nullptr);
    // Once First is gone, Second is published and its model 7 ends at 99.
    EXPECT_EQ (maximumOfModel7(), 99.0);
}

TEST_F (BridgeFixture, OtherProductsNeverGetANode)
{
    for (const auto productId : {0x13, 0x06, 0x07, 0x0A})
        devices.appendChild (smallDevice ("Other", productId, productId), nullptr);

    // A child that is not a device at all is ignored.
    devices.appendChild (juce::ValueTree ("Unrelated"), nullptr);
    startBridge();
    // A State change and a removal on another product's device do nothing either.
    devices.getChild (0).getChildWithName (IDs::State).appendChild (juce::ValueTree ("Extra"), nullptr);
    devices.removeChild (0, nullptr);

    EXPECT_TRUE (publishedNodes().empty());
    EXPECT_TRUE (backEnd().callsTo ("Freeze").empty());

    // Even when reported, another product's node gets nothing and is discarded unregistered.
    bridge->deviceAdded (smallDevice ("VexaMini", 0x13, 9));
    // Called directly, deviceAdded builds the node, frozen then thawed, but registers no
    // processors and no node.
    EXPECT_EQ (backEnd().callsTo ("Freeze").size(), 1u);
    EXPECT_EQ (backEnd().callsTo ("Thaw").size(), 1u);
    EXPECT_TRUE (backEnd().callsTo ("RegisterProcessor").empty());
    EXPECT_TRUE (backEnd().callsTo ("EuCon::RegisterNode").empty());
    EXPECT_TRUE (publishedNodes().empty());
}

TEST_F (BridgeFixture, TheBridgeWithdrawsItsNodesAndShutsEuConDownWhenDestroyed)
{
    devices.appendChild (smallDevice ("VEXA", 14, 1), nullptr);
    startBridge();
    auto* node = publishedNodes().front();
    // Clearing first leaves only the teardown calls in the record.
    backEnd().clearCalls();
    bridge.reset();

    EXPECT_TRUE (publishedNodes().empty());
    const auto calls = backEnd().getCalls();
    // Teardown starts by freezing the published node and ends with the manager's Destroy, with one
    // unregistration in between.
    ASSERT_GE (calls.size(), 3u);
    EXPECT_EQ (calls.front().method, "Freeze");
    EXPECT_EQ (calls.front().object, node);
    EXPECT_EQ (calls.back().method, "EuConManager::Destroy");
    EXPECT_EQ (backEnd().callsTo ("EuCon::UnregisterNode").size(), 1u);
}

TEST (BridgeWithoutEuCon, AMissingOrRefusingRuntimeLeavesTheBridgeOffAndSilent)
{
    // Captures logging so the end of the test can check that nothing was written.
    LogCapture log;
    auto refusing = std::make_shared<RecordingEuConBackEnd>();
    // An Initialize result of 1 makes this back end refuse the start.
    refusing->setInitializeResult (1);
    corvane::network::MessageClientMap messageMap;
    shared::CommandManager commands{messageMap};
    juce::ValueTree devices (IDs::Devices);
    auto flagship = smallDevice ("VEXA", 14, 1);
    devices.appendChild (flagship, nullptr);

    {
        EuConRuntime::install (refusing);
        // An empty resources folder is passed; this bridge never gets far enough to need layout
        // files.
        ControlSurfaceAdapter bridge (&commands, devices, {});
        EXPECT_TRUE (bridge.getController().isDisabled());
        // Device changes while disabled must not reach the back end; the call check at the end
        // confirms it.
        devices.appendChild (smallDevice ("Second", 14, 2), nullptr);
        devices.removeChild (flagship, nullptr);
    }

    // With no back end installed and a library path that does not exist, the runtime is missing
    // rather than refusing.
    EuConRuntime::install (nullptr);
    EuConRuntime::setLibraryPath ("/nonexistent/folder/libEuCon2.so");

    {
        ControlSurfaceAdapter bridge (&commands, devices, {});
        EXPECT_TRUE (bridge.getController().isDisabled());
    }

    // Clearing the path keeps later tests from seeing the nonexistent library.
    EuConRuntime::setLibraryPath ({});

    // Only the start was asked for, and nothing was logged.
    const auto calls = refusing->getCalls();
    // The refusing back end saw only its Initialize call; the second bridge never used it because
    // it had been uninstalled.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].method, "EuConManager::Initialize");
    EXPECT_TRUE (EuCon::GetInstance()->getNodes().empty());
    EXPECT_TRUE (log.lines().isEmpty()) << log.all();
}
