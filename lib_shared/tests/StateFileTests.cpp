#include "model/IDs.h"
#include "state/ConnectionRequestsManager.h"
#include "state/FileManager.h"
#include "state/StateFileLock.h"

#include <juce_cryptography/juce_cryptography.h>

#include "testing/LockFileHolder.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

#include "testing/TemporaryHome.h"
#include "testing/statefile/ScopedFileSizeLimit.h"
#include "testing/statefile/StateFileWriterProcess.h"

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace shared;

namespace
{
/** Where the lock of a state file used to live, in a folder all users share. */
juce::File oldSharedLockPath (const juce::File& stateFile)
{
    const auto path = stateFile.getFullPathName();
    return juce::File ("/var/tmp")
        .getChildFile ("corvane-state-" + juce::File::createLegalFileName (juce::SystemStats::getLogonName()) + "-" +
                       juce::SHA256 (path.toRawUTF8(), path.getNumBytesAsUTF8()).toHexString().substring (0, 24));
}

/** Creates a folder for its lifetime, unless something is already there. */
class ScopedFolder
{
public:
    explicit ScopedFolder (juce::File f)
        : folder (std::move (f))
        , created (!folder.exists() && folder.createDirectory())
    {
    }

    ~ScopedFolder()
    {
        if (created)
            folder.deleteRecursively();
    }

private:
    const juce::File folder;
    const bool created;
};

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
    struct Case
    {
        const char* name;
        std::string bytes;
    };

    // A file that is not UTF-8 reads as no text at all, and is kept as well.
    const Case cases[] = {
        {"broken XML", "<Vexa><RemoteClients>broken"},
        {"not UTF-8", "<Vexa><RemoteClient ipAddress=\"10.0.0.9\" name=\"Sal\xe0\"/></Vexa>"},
        {"a byte-order mark before broken XML", "\xef\xbb\xbf<Vexa><RemoteClients>broken"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder().deleteRecursively();
        folder().createDirectory();
        stateFile().replaceWithData (c.bytes.data(), c.bytes.size());

        corvane::test::LogCapture log;
        const auto root = FileManager::getValueTreeFromStateFile();

        EXPECT_EQ (root.getType().toString(), "Vexa");
        EXPECT_EQ (root.getNumChildren(), 0);
        ASSERT_EQ (countFiles ("state.unreadable*.xml"), 1);
        juce::MemoryBlock aside;
        folder().findChildFiles (juce::File::findFiles, false, "state.unreadable*.xml")[0].loadFileAsData (aside);
        EXPECT_EQ (aside, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE (log.contains ("moved it aside"));

        // The fresh file is used from now on; nothing more is moved aside.
        ConnectionRequestsManager::updateClientState ("10.0.0.7", true);
        EXPECT_EQ (ConnectionRequestsManager::getClientAprovalState ("10.0.0.7"), 0);
        EXPECT_EQ (countFiles ("state.unreadable*.xml"), 1);
    }
}

// Some editors save the file with a UTF-8 byte-order mark: it is read as it stands, so the
// decisions about remote clients it holds still count and nothing is moved aside.
TEST_F (StateFile, AFileSavedWithAByteOrderMarkIsRead)
{
    ConnectionRequestsManager::updateClientState ("10.0.0.9", true);
    ConnectionRequestsManager::updateClientState ("10.0.0.8", false);
    juce::MemoryBlock saved ("\xef\xbb\xbf", 3);
    saved.append (stateFile().loadFileAsString().toRawUTF8(), stateFile().loadFileAsString().getNumBytesAsUTF8());
    ASSERT_TRUE (stateFile().replaceWithData (saved.getData(), saved.getSize()));

    EXPECT_EQ (ConnectionRequestsManager::getClientAprovalState ("10.0.0.9"), ConnectionRequestsManager::accepted);
    EXPECT_EQ (ConnectionRequestsManager::getClientAprovalState ("10.0.0.8"), ConnectionRequestsManager::refused);
    EXPECT_EQ (countFiles ("state.unreadable*.xml"), 0);

    // An update keeps what the file held.
    ASSERT_TRUE (FileManager::updateStateFileChildWithValueTree (juce::ValueTree ("Windows")));
    EXPECT_EQ (ConnectionRequestsManager::getClientAprovalState ("10.0.0.9"), ConnectionRequestsManager::accepted);
    EXPECT_EQ (countFiles ("state.unreadable*.xml"), 0);
}

TEST_F (StateFile, AFileThatCannotBeReadIsNeverOverwritten)
{
    // A folder in the file's place cannot be read by anyone, the superuser included.
    folder().createDirectory();
    ASSERT_TRUE (stateFile().createDirectory());
    ASSERT_TRUE (stateFile().getChildFile ("keep").replaceWithText ("kept"));

    {
        corvane::test::LogCapture log;
        ConnectionRequestsManager::updateClientState ("10.0.0.4", false);
        EXPECT_FALSE (FileManager::updateStateFileChildWithValueTree (juce::ValueTree ("Windows")));
        EXPECT_FALSE (FileManager::replaceStateFileWithValueTree (juce::ValueTree ("Vexa")));
        EXPECT_FALSE (ConnectionRequestsManager::removeClientDetails ("10.0.0.4"));
        EXPECT_TRUE (log.contains ("is not a regular file and cannot be read; left unchanged")) << log.all();
    }

    EXPECT_TRUE (stateFile().isDirectory());
    EXPECT_EQ (stateFile().getChildFile ("keep").loadFileAsString(), "kept");
    EXPECT_EQ (stateFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    ASSERT_TRUE (stateFile().deleteRecursively());

    if (::geteuid() == 0)
        return; // file permissions do not bind the superuser

    ConnectionRequestsManager::updateClientState ("10.0.0.3", true);
    const auto before = stateFile().loadFileAsString();
    ::chmod (stateFile().getFullPathName().toRawUTF8(), 0);

    ConnectionRequestsManager::updateClientState ("10.0.0.4", false);
    EXPECT_FALSE (FileManager::updateStateFileChildWithValueTree (juce::ValueTree ("Windows")));

    ::chmod (stateFile().getFullPathName().toRawUTF8(), 0644);
    EXPECT_EQ (stateFile().loadFileAsString(), before);
}

TEST_F (StateFile, TheFileIsReplacedByRenameAndAFailedWriteChangesNothing)
{
    using CRM = ConnectionRequestsManager;
    CRM::updateClientState ("10.0.0.5", true);
    const auto before = stateFile().loadFileAsString();

    // A second name for the old file shows that it is never written in place: it keeps the old
    // content whole while the state file becomes a new file (a new inode).
    const auto oldName = folder().getChildFile ("old-state.xml");
    ASSERT_EQ (::link (stateFile().getFullPathName().toRawUTF8(), oldName.getFullPathName().toRawUTF8()), 0);
    struct stat oldInfo, newInfo;
    ASSERT_EQ (::stat (oldName.getFullPathName().toRawUTF8(), &oldInfo), 0);

    CRM::updateClientState ("10.0.0.6", false);
    ASSERT_EQ (::stat (stateFile().getFullPathName().toRawUTF8(), &newInfo), 0);
    EXPECT_NE (newInfo.st_ino, oldInfo.st_ino);
    EXPECT_EQ (oldName.loadFileAsString(), before);
    EXPECT_EQ (CRM::getClientAprovalState ("10.0.0.6"), 1);
    ASSERT_TRUE (oldName.deleteFile());

    // Writes that fail part-way (a disk that fills up; here a file size limit, which binds the
    // superuser too) are reported, and the file keeps its content.
    const auto written = stateFile().loadFileAsString();
    {
        bool removed = true, childWritten = true;
        corvane::test::LogCapture log;

        {
            const corvane::test::ScopedFileSizeLimit limit (64);
            ASSERT_TRUE (limit.isActive());
            removed = CRM::removeClientDetails ("10.0.0.5");
            childWritten = FileManager::updateStateFileChildWithValueTree (
                juce::ValueTree ("Window").setProperty ("text", juce::String::repeatedString ("x", 200), nullptr));
        }

        EXPECT_FALSE (removed) << "a record that could not be removed from the file";
        EXPECT_FALSE (childWritten);
        EXPECT_TRUE (log.contains ("Cannot write the state file")) << log.all();
    }

    EXPECT_EQ (stateFile().loadFileAsString(), written);
    EXPECT_EQ (countFiles ("*"), 2) << "the state file and its lock file, no temporary left behind";
    EXPECT_EQ (CRM::getClientAprovalState ("10.0.0.5"), 0);
}

TEST_F (StateFile, AWriterKilledPartWayLeavesAWholeFile)
{
    // The other program is killed at some moment of its updates: between writing a temporary file
    // and renaming it, the state file is the previous whole file, never a part of one.
    const auto writer = corvane::test::getStateFileWriterExecutable();
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray{writer.getFullPathName(), "10.5", "100000"}));
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return stateFile().loadFileAsString().contains ("10.5.20"); }, 60000));
    ASSERT_TRUE (other.kill());
    other.waitForProcessToFinish (60000);

    const auto text = stateFile().loadFileAsString();
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr) << text.getLastCharacters (200);
    EXPECT_GE (ConnectionRequestsManager::fetchClientsState().getNumChildren(), 21);
    EXPECT_EQ (countFiles ("state.unreadable*.xml"), 0);
}

TEST_F (StateFile, AnUnopenableLockFileRefusesEveryUpdateWithALogLine)
{
    using CRM = ConnectionRequestsManager;
    CRM::updateClientState ("10.0.0.8", true);
    const auto before = stateFile().loadFileAsString();
    const auto lockFile = StateFileLock::getLockFile (stateFile());
    ASSERT_TRUE (lockFile.deleteFile());
    ASSERT_TRUE (lockFile.createDirectory());

    {
        corvane::test::LogCapture log;
        CRM::updateClientState ("10.0.0.9", true);
        CRM::updateClientProperty ("10.0.0.8", IDs::connected, 1);
        EXPECT_FALSE (CRM::removeClientDetails ("10.0.0.8"));
        EXPECT_FALSE (FileManager::replaceStateFileWithValueTree (juce::ValueTree ("Vexa")));
        EXPECT_FALSE (FileManager::updateStateFileChildWithValueTree (juce::ValueTree ("Windows")));
        EXPECT_TRUE (log.contains ("Could not lock the state file")) << log.all();
    }

    // The other program is refused in the same way.
    const auto writer = corvane::test::getStateFileWriterExecutable();
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray{writer.getFullPathName(), "10.4", "3"}));
    const auto output = other.readAllProcessOutput();
    EXPECT_TRUE (output.contains ("Could not lock the state file")) << output;

    EXPECT_EQ (stateFile().loadFileAsString(), before);

    // A link in the lock file's place is not followed.
    ASSERT_TRUE (lockFile.deleteRecursively());
    ASSERT_TRUE (folder().getChildFile ("elsewhere").replaceWithText (""));
    ASSERT_TRUE (folder().getChildFile ("elsewhere").createSymbolicLink (lockFile, true));
    CRM::updateClientState ("10.0.0.9", true);
    EXPECT_EQ (stateFile().loadFileAsString(), before);
}

// A reader or a remover on the message thread waits only briefly: while another process or another
// thread of this one holds the lock, it gets nothing done (and can tell that from an empty file or
// a record that is not there) long before the holder lets go; each holder gives up after seconds, which a reader with
// the long default wait would outlast and then read.
TEST_F (StateFile, AShortReadGetsNothingWhileTheLockIsHeldElsewhere)
{
    using CRM = ConnectionRequestsManager;
    CRM::updateClientState ("10.0.0.8", true);
    static constexpr int shortWaitMs = 30, holderGivesUpMs = 5000;

    /** Holds the lock in some way until the returned function is called (or its time is up). */
    struct Holder
    {
        const char* name;
        std::function<std::function<void()> (const juce::File& stateFile)> hold;
    };

    const Holder holders[] = {
        {"another process",
         [] (const juce::File& stateFile)
         {
             auto holder = std::make_shared<corvane::test::LockFileHolder> (StateFileLock::getLockFile (stateFile),
                                                                            holderGivesUpMs);
             EXPECT_TRUE (holder->isHeld());
             return std::function<void()> (
                 [holder]
                 {
                     EXPECT_FALSE (holder->gaveUp());
                     holder->release();
                 });
         }},
        {"another thread",
         [] (const juce::File& stateFile)
         {
             auto taken = std::make_shared<juce::WaitableEvent>();
             auto done = std::make_shared<juce::WaitableEvent>();
             auto gaveUp = std::make_shared<std::atomic<bool>> (false);
             auto thread = std::make_shared<std::thread> (
                 [=]
                 {
                     const StateFileLock lock (stateFile);
                     taken->signal();
                     *gaveUp = !done->wait (holderGivesUpMs);
                 });
             EXPECT_TRUE (taken->wait (holderGivesUpMs));
             return std::function<void()> (
                 [=]
                 {
                     done->signal();
                     thread->join();
                     EXPECT_FALSE (gaveUp->load());
                 });
         }},
    };

    for (const auto& holder : holders)
    {
        SCOPED_TRACE (holder.name);
        const auto letGo = holder.hold (stateFile());
        corvane::test::LogCapture log;
        EXPECT_FALSE (FileManager::readStateFile (shortWaitMs).has_value());
        EXPECT_FALSE (CRM::fetchClientsState (shortWaitMs).has_value());
        EXPECT_FALSE (CRM::removeClientDetails ("10.0.0.8", shortWaitMs).has_value());
        EXPECT_TRUE (log.contains ("Could not lock the state file")) << log.all();
        letGo();

        const auto clients = CRM::fetchClientsState (shortWaitMs);
        ASSERT_TRUE (clients.has_value());
        EXPECT_EQ (clients->getNumChildren(), 1);
    }

    // With the lock free: a record removed, then one that is not there (and the file left alone).
    EXPECT_EQ (CRM::removeClientDetails ("10.0.0.8", shortWaitMs), std::optional<bool> (true));
    const auto withoutRecord = stateFile().loadFileAsString();
    EXPECT_EQ (CRM::removeClientDetails ("10.0.0.8", shortWaitMs), std::optional<bool> (false));
    EXPECT_EQ (stateFile().loadFileAsString(), withoutRecord);

    // A file that cannot be read gives nothing too, and an empty one an empty tree.
    ASSERT_TRUE (stateFile().deleteFile());
    ASSERT_TRUE (stateFile().createDirectory());
    EXPECT_FALSE (CRM::fetchClientsState (shortWaitMs).has_value());
    EXPECT_FALSE (CRM::removeClientDetails ("10.0.0.8", shortWaitMs).has_value());
    ASSERT_TRUE (stateFile().deleteRecursively());
    const auto empty = CRM::fetchClientsState (shortWaitMs);
    ASSERT_TRUE (empty.has_value());
    EXPECT_TRUE (empty->hasType (IDs::RemoteClients));
    EXPECT_EQ (empty->getNumChildren(), 0);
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

TEST_F (StateFile, TheLockIsAFileOfTheUsersBesideTheStateFile)
{
    const auto lockFile = StateFileLock::getLockFile (stateFile());
    EXPECT_EQ (lockFile, folder().getChildFile ("state.xml.lock"));
    EXPECT_NE (lockFile, StateFileLock::getLockFile (stateFile().getSiblingFile ("other.xml")));

    ConnectionRequestsManager::updateClientState ("10.0.0.2", true);
    EXPECT_TRUE (lockFile.existsAsFile());
    EXPECT_FALSE (oldSharedLockPath (stateFile()).exists()) << "nothing in the folder all users share";

    // Another descriptor of the lock file: what another process would take.
    const auto otherHolderGetsTheLock = [&lockFile]
    {
        const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
        const bool taken = fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0;

        if (fd >= 0)
            ::close (fd);

        return taken;
    };

    {
        // Re-entrant within a thread: a locked operation may call another locked operation, and
        // the nested holder's end leaves the file locked for the outer one.
        const StateFileLock outer (stateFile());
        ASSERT_TRUE (outer.isLocked());
        EXPECT_TRUE (FileManager::replaceStateFileWithValueTree (juce::ValueTree ("Vexa")));
        {
            const StateFileLock nested (stateFile());
            EXPECT_TRUE (nested.isLocked());
        }
        EXPECT_FALSE (otherHolderGetsTheLock());
    }

    EXPECT_TRUE (otherHolderGetsTheLock());

    // A FIFO in the lock file's place is never locked (nor waited on).
    ASSERT_TRUE (lockFile.deleteFile());
    ASSERT_EQ (::mkfifo (lockFile.getFullPathName().toRawUTF8(), 0600), 0);
    corvane::test::LogCapture log;
    EXPECT_FALSE (StateFileLock (stateFile(), 0).isLocked());
    EXPECT_TRUE (log.contains ("not a regular file")) << log.all();
}

TEST_F (StateFile, ConcurrentUpdatesFromTwoProcessesAndThreadsLoseNothing)
{
    const auto writer = corvane::test::getStateFileWriterExecutable();
    ASSERT_TRUE (writer.existsAsFile()) << writer.getFullPathName();

    // An entry that this user cannot open, where the lock used to live, changes nothing.
    const ScopedFolder decoy (oldSharedLockPath (stateFile()));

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
} // namespace
