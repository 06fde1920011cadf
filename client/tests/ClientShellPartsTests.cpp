// The client shell's smaller parts: the output undo histories, the local auto-connect, the
// Stream Deck helper and the application search.

#include "app/LocalNodeAutoConnect.h"
#include "app/VexUndoManager.h"
#include "platform/AppFinder.h"
#include "startup/DocumentOpener.h"
#include "startup/StreamDeckUtilities.h"

#include "model/IDs.h"
#include "nodes/NodeStateManager.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/gui/DeviceTreeBuilder.h"
#include "testing/gui/ScriptedDocumentOpener.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;

juce::ValueTree deviceOf (const juce::ValueTree& node)
{
    return node.getChildWithName (IDs::Devices).getChildWithName (IDs::Device);
}

juce::ValueTree deviceWithOutputs (int count)
{
    juce::ValueTree device (IDs::Device);
    juce::ValueTree state (IDs::State);
    juce::ValueTree outputs (IDs::Outputs);

    for (int i = 0; i < count; ++i)
        outputs.appendChild (juce::ValueTree (IDs::Channel), nullptr);

    state.appendChild (outputs, nullptr);
    device.appendChild (state, nullptr);
    return device;
}

TEST (VexUndoManager, OneFreshHistoryPerOutputOnEveryUpdate)
{
    std::unique_ptr<VexUndoManager> owner (VexUndoManager::getInstance());

    owner->deviceUpdate (deviceWithOutputs (19));
    EXPECT_NE (VexUndoManager::getOutputUndoManager (18), nullptr);
    EXPECT_EQ (VexUndoManager::getOutputUndoManager (19), nullptr);
    EXPECT_EQ (VexUndoManager::getOutputUndoManager (-1), nullptr);

    // An edit in one output's history, then an update: every history is empty.
    std::set<juce::UndoManager*> before;
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++heard; }
        int heard = 0;
    } changes;

    for (int i = 0; i < 19; ++i)
    {
        before.insert (VexUndoManager::getOutputUndoManager (i));
        VexUndoManager::getOutputUndoManager (i)->addChangeListener (&changes);
    }

    juce::ValueTree edited ("T");
    VexUndoManager::getOutputUndoManager (3)->beginNewTransaction();
    edited.setProperty ("x", 1, VexUndoManager::getOutputUndoManager (3));
    ASSERT_TRUE (VexUndoManager::getOutputUndoManager (3)->canUndo());
    auto* held = VexUndoManager::getOutputUndoManager (18);

    // The managers of the published flagship tree: one per child of its `Outputs`.
    const auto flagship = deviceOf (DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship));
    const auto outputs = flagship.getChildWithName (IDs::State).getChildWithName (IDs::Outputs).getNumChildren();
    owner->deviceUpdate (flagship);

    // The histories of the outputs there before are the same objects, emptied: a window that the
    // update does not reach still holds its output's history, which must not be deleted under it.
    // Each still tells the listener added before the update of a change (a new history made where
    // a deleted one lay would have the same address but no listener).
    for (int i = 0; i < outputs; ++i)
    {
        auto* manager = VexUndoManager::getOutputUndoManager (i);
        ASSERT_NE (manager, nullptr);
        EXPECT_FALSE (manager->canUndo());

        if (i >= 19)
            continue;

        ASSERT_EQ (before.count (manager), 1u) << "output " << i;
        const auto heard = changes.heard;
        manager->sendSynchronousChangeMessage();
        EXPECT_EQ (changes.heard, heard + 1) << "output " << i;
    }

    EXPECT_EQ (VexUndoManager::getOutputUndoManager (outputs), nullptr);

    // Without `State`, without `Outputs`, or an invalid tree: no histories at all.
    juce::ValueTree withoutOutputs (IDs::Device);
    withoutOutputs.appendChild (juce::ValueTree (IDs::State), nullptr);

    for (const auto& tree : {juce::ValueTree (IDs::Device), withoutOutputs, juce::ValueTree()})
    {
        owner->deviceUpdate (tree);
        EXPECT_EQ (VexUndoManager::getOutputUndoManager (0), nullptr);
    }

    // A manager handed out before those updates is still a whole, empty history: a window that an
    // update does not reach may hold it until the user's next edit or UNDO.
    EXPECT_FALSE (held->canUndo());
    held->beginNewTransaction();
    edited.setProperty ("x", 2, held);
    EXPECT_TRUE (held->undo());
    EXPECT_EQ ((int) edited["x"], 1);

    // Deleting the owned instance clears the singleton: the next request makes a fresh one.
    owner.reset();
    EXPECT_EQ (VexUndoManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (VexUndoManager::getOutputUndoManager (0), nullptr);
    VexUndoManager::deleteInstance();
}

/** A node with an address that counts the connections asked of it. */
struct FakeNode : corvane::network::INode
{
    explicit FakeNode (juce::String a)
        : address (std::move (a))
    {
    }

    void addListener (Listener*) override {}
    void removeListener (Listener*) override {}
    void connect() override { ++connects; }
    void disconnect() override {}
    corvane::network::MessageClientMap& getMessageMap() override { return map; }
    int getConnectionId() const override { return -1; }
    juce::String getName() const override { return "XSV"; }
    juce::String getAddress() const override { return address; }
    int getDiscoveryPort() const override { return 0; }
    juce::int64 getNodeId() const override { return 0; }

    juce::String address;
    int connects = 0;
    corvane::network::MessageClientMap map;
};

struct FakeNodeManager : corvane::network::INodeStateManager
{
    void addListener (Listener* l) override { listeners.add (l); }
    void removeListener (Listener* l) override { listeners.removeAllInstancesOf (l); }

    juce::Array<Listener*> listeners;
};

TEST (LocalNodeAutoConnect, ConnectsOnceToAServiceOnThisComputerOnly)
{
    FakeNodeManager manager;

    {
        LocalNodeAutoConnect autoConnect (&manager);
        ASSERT_EQ (manager.listeners.size(), 1);
        ASSERT_EQ (manager.listeners[0], &autoConnect);
        autoConnect.localAddresses = [] {
            return juce::Array<juce::IPAddress>{juce::IPAddress ("127.0.0.1"), juce::IPAddress ("10.1.2.3")};
        };

        const std::pair<const char*, int> cases[] = {
            {"127.0.0.1", 1}, {"10.1.2.3", 1}, {"10.1.2.4", 0},   {"127.0.0.2", 0},  {"", 0},
            {"abc", 0},       {"10.1.2", 0},   {"10.1.2.3.4", 0}, {"10.1.2.300", 0}, {"::1", 0},
            {"10.1.2.3 ", 0}, {"1..2.3", 0},   {"-1.1.2.3", 0}};

        for (const auto& [address, expected] : cases)
        {
            FakeNode node (address);
            autoConnect.nodeAdded (&node);
            EXPECT_EQ (node.connects, expected) << address;

            // Removal changes nothing; a node discovered again is looked at again.
            autoConnect.nodeRemoved (&node);
            EXPECT_EQ (node.connects, expected) << address;
            autoConnect.nodeAdded (&node);
            EXPECT_EQ (node.connects, 2 * expected) << address;
        }
    }

    EXPECT_TRUE (manager.listeners.isEmpty());
}

// Discovery reports a service that started while the old one of this computer was still
// registered (under another name, with the same node id) only as the node's new address, once
// the old registration has gone: the node's link to the old one is down by then and must be
// opened again at the new address.
TEST (LocalNodeAutoConnect, ConnectsAgainWhenTheServiceMovesToANewAddress)
{
    using namespace corvane::network;
    MessageClientMap map;
    NodeStateManager manager{NodeState{1, NodeType::ControlClient, "client", false, 0}};
    juce::StringArray attempts;
    manager.init (
        map, [] (int) { return true; },
        [&attempts] (const SocketAddress& address, juce::int64 nodeId)
        { attempts.add (address.toString() + " " + juce::String (nodeId)); },
        [] (int) {});

    LocalNodeAutoConnect autoConnect (&manager);
    autoConnect.localAddresses = [] { return juce::Array<juce::IPAddress>{juce::IPAddress ("127.0.0.1")}; };

    manager.createAndAddNode (SocketAddress ("127.0.0.1", 4000), 7, NodeType::Server, "XSV (here)");
    manager.updateNode (SocketAddress ("127.0.0.1", 4001), 7);
    manager.createAndAddNode (SocketAddress ("10.1.2.3", 4000), 8, NodeType::Server, "XSV (elsewhere)");
    manager.updateNode (SocketAddress ("10.1.2.3", 4001), 8);

    EXPECT_EQ (attempts.joinIntoString (" | "), "127.0.0.1:4000 7 | 127.0.0.1:4001 7");
    manager.reset();
}

TEST (LocalNodeAutoConnect, UsesTheComputersOwnAddresses)
{
    FakeNodeManager manager;
    LocalNodeAutoConnect autoConnect (&manager);
    const auto addresses = juce::IPAddress::getAllAddresses (false);
    ASSERT_FALSE (addresses.isEmpty());

    FakeNode node (addresses.getFirst().toString());
    autoConnect.nodeAdded (&node);
    EXPECT_EQ (node.connects, 1);
}

/** Points the plug-ins folder setting at a temporary folder for one test. */
class StreamDeckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = corvane::test::createTemporaryFolder ("streamdeck");
        setenv (StreamDeckUtilities::pluginFolderVariable, folder.getFullPathName().toRawUTF8(), 1);
        scriptedOpener.emplace (
            [this] (const juce::File& file)
            {
                opened.add (file);
                return true;
            });
    }

    void TearDown() override
    {
        scriptedOpener.reset();
        unsetenv (StreamDeckUtilities::pluginFolderVariable);
        folder.deleteRecursively();
    }

    void writeManifest (const juce::String& plugin, const juce::String& text)
    {
        auto file = folder.getChildFile (plugin).getChildFile ("manifest.json");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::File folder;
    juce::Array<juce::File> opened;
    std::optional<corvane::test::ScriptedDocumentOpener> scriptedOpener;
};

TEST_F (StreamDeckTest, VersionsAgainstTheRequiredOne)
{
    const std::pair<const char*, bool> cases[] = {{"1.1.0.0", true}, {"1.2", true},       {"1.1.0.1", true},
                                                  {"2.0.0.0", true}, {"1.0.9.9", false},  {"1.1.0", false},
                                                  {"", false},       {"1.1.0.0.7", true}, {"abc", false}};

    for (const auto& [version, expected] : cases)
        EXPECT_EQ (StreamDeckUtilities::isVersionCompatible (version), expected) << version;
}

TEST_F (StreamDeckTest, PluginPresenceAndManifestVersion)
{
    EXPECT_EQ (StreamDeckUtilities::pluginFolder(), folder.getFullPathName() + "/");
    EXPECT_FALSE (StreamDeckUtilities::isStreamDeckPluginInstalled ("com.corvane.vexa.sdPlugin"));
    EXPECT_EQ (StreamDeckUtilities::getInstalledPluginVersion ("com.corvane.vexa.sdPlugin"), "");

    const std::pair<juce::String, juce::String> cases[] = {
        {R"({"Version": "1.1.0.0", "Name": "VEXA"})", "1.1.0.0"},
        {R"({"Name": "VEXA"})", ""},
        {"not json {", ""},
        {R"(["1.1.0.0"])", ""},
        {R"("1.1.0.0")", ""},
        {R"({"Version": 2})", ""},
        {R"({"Version": {"major": 1}})", ""},
        {"", ""},
        // Nested deeper than a recursive parser's stack allows, within the size bound.
        {juce::String::repeatedString ("[", 500000), ""},
        {R"({"Version": "1.2.0.0", "Deep": )" + juce::String::repeatedString ("{\"a\": ", 300) + "1" +
             juce::String::repeatedString ("}", 301),
         ""},
    };

    for (const auto& [text, expected] : cases)
    {
        writeManifest ("plugin", text);
        EXPECT_TRUE (StreamDeckUtilities::isStreamDeckPluginInstalled ("plugin"));
        EXPECT_EQ (StreamDeckUtilities::getInstalledPluginVersion ("plugin"), expected) << text.substring (0, 80);
    }

    // A manifest over 1 MiB is not read.
    writeManifest ("large",
                   R"({"Version": "1.2.0.0", "Padding": ")" + juce::String::repeatedString ("x", 1 << 20) + "\"}");
    EXPECT_EQ (StreamDeckUtilities::getInstalledPluginVersion ("large"), "");

    // A FIFO or a folder in the manifest's place is not read, and never blocks the check thread.
    const auto fifo = folder.getChildFile ("piped").getChildFile ("manifest.json");
    ASSERT_TRUE (fifo.getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("folder").getChildFile ("manifest.json").createDirectory());

    for (const auto* plugin : {"piped", "folder"})
    {
        SCOPED_TRACE (plugin);
        juce::WaitableEvent done;
        juce::String version = "unread";
        std::thread check (
            [&]
            {
                version = StreamDeckUtilities::getInstalledPluginVersion (plugin);
                done.signal();
            });

        const bool finished = done.wait (10000);

        // A reader stuck on the FIFO gets its end of file, so the test ends either way.
        if (!finished)
            if (const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);

        check.join();
        EXPECT_TRUE (finished);
        EXPECT_EQ (version, "");
    }

    // A plug-in folder without a manifest, and no setting at all.
    ASSERT_TRUE (folder.getChildFile ("bare").createDirectory());
    EXPECT_TRUE (StreamDeckUtilities::isStreamDeckPluginInstalled ("bare"));
    EXPECT_EQ (StreamDeckUtilities::getInstalledPluginVersion ("bare"), "");
    unsetenv (StreamDeckUtilities::pluginFolderVariable);
    EXPECT_EQ (StreamDeckUtilities::pluginFolder(), "");
    EXPECT_FALSE (StreamDeckUtilities::isStreamDeckPluginInstalled ("plugin"));
    EXPECT_EQ (StreamDeckUtilities::getInstalledPluginVersion ("plugin"), "");
}

TEST_F (StreamDeckTest, TheInstallerOpensOnlyWhenItIsThere)
{
    const auto bundle = folder.getChildFile ("VEXA Control.app");
    const auto installer = bundle.getChildFile ("Contents/Resources/VEXA.streamDeckPlugin");

    // Missing: the line is written and nothing is opened.
    StreamDeckUtilities::installPlugin (bundle, "VEXA.streamDeckPlugin");
    StreamDeckUtilities::installPlugin ("VEXA.streamDeckPlugin");
    EXPECT_TRUE (opened.isEmpty());

    ASSERT_TRUE (installer.create());
    StreamDeckUtilities::installPlugin (bundle, "VEXA.streamDeckPlugin");
    EXPECT_EQ (opened, juce::Array<juce::File> (installer));
}

// The installer's path goes to the desktop's opener as one argument, never through a shell: a
// "$(...)" or a backtick in the bundle's path is only text. The opener here is a stand-in first
// on PATH that writes down its arguments.
TEST_F (StreamDeckTest, TheOpenerGetsThePathAsOneArgumentWithoutAShell)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto bin = folder.getChildFile ("bin");
    const auto record = folder.getChildFile ("opened.txt");
    ASSERT_TRUE (bin.createDirectory());
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.getFullPathName() +
                                             ".part\" && mv \"" + record.getFullPathName() + ".part\" \"" +
                                             record.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);

    const auto bundle = folder.getChildFile ("VEXA $(cd;touch injected) `cd;touch injected2` \"q\" Control.app");
    const auto installer = bundle.getChildFile ("Contents/Resources/VEXA.streamDeckPlugin");
    ASSERT_TRUE (installer.create());

    const bool started = DocumentOpener::desktop()->open (installer);
    setenv ("PATH", path.toRawUTF8(), 1);
    ASSERT_TRUE (started);
    // The opener is a program of its own: it may take as long as a start.
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return record.existsAsFile(); }, corvane::test::startUpWaitMs));

    juce::StringArray lines;
    lines.addLines (record.loadFileAsString().trimEnd());
    EXPECT_EQ (lines, juce::StringArray ("1", installer.getFullPathName()));
    EXPECT_FALSE (home.getChildFile ("injected").exists());
    EXPECT_FALSE (home.getChildFile ("injected2").exists());
}

TEST (AppFinder, FindsBundlesTwoLevelsDeepWithoutFollowingLinks)
{
    const auto root = corvane::test::createTemporaryFolder ("apps");
    const auto first = root.getChildFile ("first");
    const auto second = root.getChildFile ("second");

    for (const auto* path : {"first/Elgato Stream Deck.app/Contents", "first/vendor/Other.app", "first/a/b/Deep.app",
                             "second/stream deck.APP", "second/notes.app.txt"})
        ASSERT_TRUE (root.getChildFile (path).createDirectory());

    // Links (and a loop of them) are not followed, nor are bundles entered.
    ASSERT_TRUE (first.getChildFile ("vendor/Other.app").getChildFile ("Inner.app").createDirectory());
    ASSERT_TRUE (
        first.getChildFile ("vendor/Other.app").createSymbolicLink (first.getChildFile ("a/Linked.app"), true));
    ASSERT_TRUE (first.createSymbolicLink (first.getChildFile ("loop"), true));

    juce::StringArray names;

    for (const auto& bundle : AppFinder::findBundles ({first, second, root.getChildFile ("missing")}))
        names.add (bundle.getFileName());

    names.sort (true);
    EXPECT_EQ (names, juce::StringArray ("Elgato Stream Deck.app", "Other.app", "stream deck.APP"));

    EXPECT_TRUE (AppFinder::isInstalled ("Stream Deck", {first}));
    EXPECT_TRUE (AppFinder::isInstalled ("STREAM DECK", {second}));
    EXPECT_FALSE (AppFinder::isInstalled ("Stream Deck", {root.getChildFile ("first/vendor")}));

    // A search with no time left finds nothing and returns.
    EXPECT_TRUE (AppFinder::findBundles ({first}, 0).isEmpty());

    // The setting: colon-separated absolute folders; unset or empty gives the defaults.
    setenv (AppFinder::foldersVariable,
            (first.getFullPathName() + ":relative::" + second.getFullPathName()).toRawUTF8(), 1);
    EXPECT_EQ (AppFinder::getApplicationFolders(), juce::Array<juce::File> (first, second));
    EXPECT_TRUE (StreamDeckUtilities::isStreamDeckInstalled());
    setenv (AppFinder::foldersVariable, root.getChildFile ("missing").getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (StreamDeckUtilities::isStreamDeckInstalled());
    unsetenv (AppFinder::foldersVariable);
    EXPECT_EQ (AppFinder::getApplicationFolders(),
               juce::Array<juce::File> (juce::File ("/opt"), juce::File ("~/Applications")));

    root.deleteRecursively();
}
} // namespace
