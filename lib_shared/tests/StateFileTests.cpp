#include "model/IDs.h"
#include "state/ConnectionRequestsManager.h"
#include "state/FileManager.h"
#include "state/StateFileLock.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include "testing/TemporaryHome.h"
#include "testing/statefile/StateFileWriterProcess.h"

#include <sys/stat.h>
#include <thread>

using namespace shared;

namespace
{
class StateFile : public corvane::test::TemporaryHomeTest
{
protected:
    juce::File stateFile() const
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Application Support/Corvane/Vexa/state.xml");
    }

    juce::File folder() const { return stateFile().getParentDirectory(); }

    int countFiles (const juce::String& pattern) const
    {
        return folder().getNumberOfChildFiles (juce::File::findFiles, pattern);
    }
};
} // namespace

TEST_F (StateFile, FirstUseCreatesFoldersAndAnEmptyRoot)
{
    ASSERT_FALSE (stateFile().exists());

    const auto root = FileManager::getValueTreeFromStateFile();
    EXPECT_EQ (root.getType().toString(), "Vexa");
    EXPECT_EQ (root.getNumChildren(), 0);
    EXPECT_EQ (FileManager::getLocalStateFile(), stateFile());

    const auto text = stateFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("<Vexa/>"));
    EXPECT_TRUE (text.contains ("\r\n"));
}

TEST_F (StateFile, UpdatingOneChildKeepsTheOthersInOrder)
{
    juce::ValueTree root ("Vexa");
    root.appendChild (juce::ValueTree ("Windows").setProperty ("x", 10, nullptr), nullptr);
    root.appendChild (juce::ValueTree (IDs::RemoteClients), nullptr);
    root.appendChild (juce::ValueTree ("Theme").setProperty ("dark", true, nullptr), nullptr);
    ASSERT_TRUE (FileManager::replaceStateFileWithValueTree (root));

    juce::ValueTree clients (IDs::RemoteClients);
    clients.appendChild (juce::ValueTree (IDs::RemoteClient).setProperty (IDs::ipAddress, "10.0.0.2", nullptr),
                         nullptr);
    ASSERT_TRUE (FileManager::updateStateFileChildWithValueTree (clients));
    ASSERT_TRUE (
        FileManager::updateStateFileChildWithValueTree (juce::ValueTree ("Alerts").setProperty ("a", 1, nullptr)));
    EXPECT_FALSE (FileManager::updateStateFileChildWithValueTree (juce::ValueTree()));

    const auto back = FileManager::getValueTreeFromStateFile();
    ASSERT_EQ (back.getNumChildren(), 4);
    EXPECT_EQ (back.getChild (0).getType().toString(), "Windows");
    EXPECT_EQ ((int) back.getChild (0).getProperty ("x"), 10);
    EXPECT_EQ (back.getChild (1).getNumChildren(), 1);
    EXPECT_EQ (back.getChild (2).getType().toString(), "Theme");
    EXPECT_EQ (back.getChild (3).getType().toString(), "Alerts");
}

TEST_F (StateFile, AnUnparsableFileIsMovedAsideNotLost)
{
    folder().createDirectory();
    stateFile().replaceWithText ("<Vexa><RemoteClients>broken");

    corvane::test::LogCapture log;
    const auto root = FileManager::getValueTreeFromStateFile();

    EXPECT_EQ (root.getType().toString(), "Vexa");
    EXPECT_EQ (root.getNumChildren(), 0);
    ASSERT_EQ (countFiles ("state.unreadable*.xml"), 1);
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "state.unreadable*.xml")[0].loadFileAsString(),
               "<Vexa><RemoteClients>broken");
    EXPECT_TRUE (log.contains ("moved it aside"));

    // The fresh file is used from now on; nothing more is moved aside.
    ConnectionRequestsManager::updateClientState ("10.0.0.7", true);
    EXPECT_EQ (ConnectionRequestsManager::getClientAprovalState ("10.0.0.7"), 0);
    EXPECT_EQ (countFiles ("state.unreadable*.xml"), 1);
}

TEST_F (StateFile, AFileThatCannotBeReadIsNeverOverwritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";

    ConnectionRequestsManager::updateClientState ("10.0.0.3", true);
    const auto before = stateFile().loadFileAsString();
    ::chmod (stateFile().getFullPathName().toRawUTF8(), 0);

    ConnectionRequestsManager::updateClientState ("10.0.0.4", false);
    EXPECT_FALSE (FileManager::updateStateFileChildWithValueTree (juce::ValueTree ("Windows")));

    ::chmod (stateFile().getFullPathName().toRawUTF8(), 0644);
    EXPECT_EQ (stateFile().loadFileAsString(), before);
}

TEST_F (StateFile, RemoteClientRecordsFollowTheUsersDecisions)
{
    using CRM = ConnectionRequestsManager;

    EXPECT_EQ (CRM::getClientAprovalState ("192.168.1.20"), 2);
    EXPECT_EQ (CRM::fetchClientsState().getType(), IDs::RemoteClients);

    CRM::updateClientState ("192.168.1.20", false);
    EXPECT_EQ (CRM::getClientAprovalState ("192.168.1.20"), 1);
    EXPECT_EQ (CRM::fetchClientsState().getChild (0).getProperty (IDs::name).toString(), "Device");

    CRM::updateClientState ("192.168.1.20", true);
    EXPECT_EQ (CRM::getClientAprovalState ("192.168.1.20"), 0);
    EXPECT_EQ (CRM::fetchClientsState().getNumChildren(), 1);
    EXPECT_EQ (CRM::getClientAprovalState ("192.168.001.20"), 2) << "addresses compare as exact texts";

    CRM::updateClientProperty ("192.168.1.20", IDs::name, "Studio Mac");
    CRM::updateClientProperty ("192.168.1.20", IDs::connected, 1);
    CRM::updateClientProperty ("10.9.9.9", IDs::connected, 1);

    const auto record = CRM::fetchClientsState().getChild (0);
    EXPECT_EQ (record.getProperty (IDs::name).toString(), "Studio Mac");
    EXPECT_EQ ((int) record.getProperty (IDs::connected), 1);
    EXPECT_EQ (CRM::fetchClientsState().getNumChildren(), 1);

    EXPECT_FALSE (CRM::removeClientDetails ("10.9.9.9"));
    EXPECT_TRUE (CRM::removeClientDetails ("192.168.1.20"));
    EXPECT_EQ (CRM::getClientAprovalState ("192.168.1.20"), 2);
}

TEST_F (StateFile, TheLockIsNamedForTheUserAndTheFile)
{
    const auto name = StateFileLock::getLockName (stateFile());
    EXPECT_TRUE (name.startsWith ("corvane-state-"));
    EXPECT_TRUE (name.contains (juce::File::createLegalFileName (juce::SystemStats::getLogonName())));
    EXPECT_NE (name, StateFileLock::getLockName (stateFile().getSiblingFile ("other.xml")));
    EXPECT_EQ (name, juce::File::createLegalFileName (name));

    // Re-entrant within a thread: a locked operation may call another locked operation.
    const StateFileLock outer (stateFile());
    ASSERT_TRUE (outer.isLocked());
    EXPECT_TRUE (FileManager::replaceStateFileWithValueTree (juce::ValueTree ("Vexa")));
}

TEST_F (StateFile, ConcurrentUpdatesFromTwoProcessesAndThreadsLoseNothing)
{
    const auto writer = corvane::test::getStateFileWriterExecutable();
    ASSERT_TRUE (writer.existsAsFile()) << writer.getFullPathName();

    constexpr int perWriter = 60;
    juce::ChildProcess first, second;
    ASSERT_TRUE (first.start (juce::StringArray{writer.getFullPathName(), "10.1", juce::String (perWriter)}));
    ASSERT_TRUE (second.start (juce::StringArray{writer.getFullPathName(), "10.2", juce::String (perWriter)}));

    // This process updates at the same time, from two threads.
    std::thread other (
        []
        {
            for (int i = 0; i < perWriter; ++i)
                ConnectionRequestsManager::updateClientState ("10.3." + juce::String (i), true);
        });

    for (int i = 0; i < perWriter; ++i)
        FileManager::updateStateFileChildWithValueTree (juce::ValueTree ("Window").setProperty ("n", i, nullptr));

    other.join();
    ASSERT_TRUE (first.waitForProcessToFinish (120000));
    ASSERT_TRUE (second.waitForProcessToFinish (120000));
    EXPECT_EQ (first.getExitCode(), 0u);
    EXPECT_EQ (second.getExitCode(), 0u);

    const auto clients = ConnectionRequestsManager::fetchClientsState();
    EXPECT_EQ (clients.getNumChildren(), 3 * perWriter);

    // Each record also keeps its own decision: the writers alternate accepted (0) and refused (1),
    // this process accepts every one.
    for (auto prefix : {"10.1.", "10.2.", "10.3."})
        for (int i = 0; i < perWriter; ++i)
        {
            const auto state = ConnectionRequestsManager::getClientAprovalState (prefix + juce::String (i));
            EXPECT_NE (state, 2) << prefix << i;
            EXPECT_EQ (state, juce::String (prefix) == "10.3." || i % 2 == 0 ? 0 : 1) << prefix << i;
        }

    EXPECT_EQ ((int) FileManager::getValueTreeFromStateFile().getChildWithName ("Window").getProperty ("n"),
               perWriter - 1);
    EXPECT_EQ (countFiles ("state.unreadable*.xml"), 0);
}
