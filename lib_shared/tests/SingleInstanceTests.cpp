/*
 * Tests shared::SingleInstance over its Unix domain socket. Each test points
 * SingleInstance::runtimeFolderVariable at a fresh "run" folder, then starts a first instance
 * whose callback collects forwarded command lines. Forwarded lines arrive asynchronously, so each
 * check waits with pumpUntil before reading them. sendRaw skips the second-instance path and
 * writes bytes straight to the socket. This is how the tests probe the receiver's size limit and
 * its check of the sender's user.
 */
#include "process/SingleInstance.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using shared::SingleInstance;

/** A private runtime folder named by CORVANE_RUNTIME_DIR for the test's life. */
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = corvane::test::createTemporaryFolder ("si");
        // "run" does not exist yet, so the instance must create it; the first test checks the mode
        // it gives it.
        folder = base.getChildFile ("run");
        // The last argument 1 replaces any value the variable already held in the environment.
        setenv (SingleInstance::runtimeFolderVariable, folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        // Unset first, so no later code is pointed at a folder that is about to be deleted.
        unsetenv (SingleInstance::runtimeFolderVariable);
        base.deleteRecursively();
    }

    /** The address of the running instance's socket. */
    sockaddr_un socketAddress() const
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The socket sits in the runtime folder and is named after the program; the path plus its
        // terminator must fit in sun_path, because memcpy copies size() + 1 bytes to include the
        // null.
        const auto path = folder.getChildFile ("Program.socket").getFullPathName().toStdString();
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        return address;
    }

    /** Connects to the running instance's socket and sends raw bytes. */
    void sendRaw (const std::string& bytes) const
    {
        auto address = socketAddress();
        const auto client = socket (AF_UNIX, SOCK_STREAM, 0);
        // ASSERT in a void helper returns only from sendRaw, not from the calling test.
        ASSERT_EQ (connect (client, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        size_t sent = 0;

        while (sent < bytes.size())
        {
            // MSG_NOSIGNAL keeps a peer that has already closed the link from raising SIGPIPE. The
            // loop resends whatever a partial send left over.
            const auto written = send (client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

            // On an error or a zero-byte send, the remaining bytes are left unsent and the socket
            // is closed.
            if (written <= 0)
                break;

            sent += (size_t) written;
        }

        close (client);
    }

    juce::File base, folder;
};

TEST_F (SingleInstanceTest, SecondStartHandsItsCommandLineToTheFirst)
{
    juce::StringArray received;
    SingleInstance first ("Program");
    ASSERT_EQ (first.start ("", [&] (const juce::String& line) { received.add (line); }),
               SingleInstance::Outcome::first);

    struct stat info
    {
    };
    ASSERT_EQ (stat (folder.getFullPathName().toRawUTF8(), &info), 0);
    // Masking with 0777 compares only the permission bits: the folder is owner-only 0700 and the
    // socket owner-only 0600.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    ASSERT_EQ (stat (folder.getChildFile ("Program.socket").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // One line holds quotes and a space, to show it arrives unchanged; the empty line shows that
    // an empty command line is still delivered.
    for (const auto* line : {"-exitall \"a b\"", ""})
    {
        SingleInstance second ("Program");
        bool called = false;
        EXPECT_EQ (second.start (line, [&] (const juce::String&) { called = true; }),
                   SingleInstance::Outcome::forwarded);
        // A forwarding instance never calls its own callback.
        EXPECT_FALSE (called);
    }

    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return received.size() == 2; }));
    EXPECT_EQ (received[0], "-exitall \"a b\"");
    EXPECT_EQ (received[1], "");

    // Another program name is an instance of its own.
    SingleInstance other ("Other");
    // A different name means a different socket and lock, so this instance also starts first.
    EXPECT_EQ (other.start ("", {}), SingleInstance::Outcome::first);
}

TEST_F (SingleInstanceTest, AnOversizedCommandLineIsRefusedAndLaterOnesStillArrive)
{
    corvane::test::LogCapture log;
    juce::StringArray received;
    SingleInstance first ("Program");
    ASSERT_EQ (first.start ("", [&] (const juce::String& line) { received.add (line); }),
               SingleInstance::Outcome::first);

    sendRaw (std::string (SingleInstance::maxCommandLineBytes + 1, 'x'));
    // The expected log text assumes maxCommandLineBytes is 65536.
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return log.contains ("command line over 65536 bytes refused"); }));

    // Exactly the limit is accepted, which shows the limit is inclusive and that the refusal left
    // the listener working.
    const std::string longest (SingleInstance::maxCommandLineBytes, 'y');
    sendRaw (longest);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return received.size() == 1; }));
    EXPECT_EQ (received[0].length(), (int) longest.size());
}

TEST_F (SingleInstanceTest, AStaleSocketIsReplacedOnceTheLockIsFree)
{
    {
        // Ending the scope destroys the instance and frees its lock.
        SingleInstance ended ("Program");
        ASSERT_EQ (ended.start ("", {}), SingleInstance::Outcome::first);
    }

    // A socket file left behind by an instance that was killed.
    auto address = socketAddress();
    const auto stale = socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ (bind (stale, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    // Closing without unlinking leaves a socket file that nobody listens on; the next start must
    // replace it because the lock is free.
    close (stale);

    juce::StringArray received;
    SingleInstance first ("Program");
    ASSERT_EQ (first.start ("", [&] (const juce::String& line) { received.add (line); }),
               SingleInstance::Outcome::first);

    SingleInstance second ("Program");
    EXPECT_EQ (second.start ("exitall", {}), SingleInstance::Outcome::forwarded);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return received.size() == 1; }));
}

TEST_F (SingleInstanceTest, ACommandLineFromAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start a sender of another user";

    corvane::test::LogCapture log;
    juce::StringArray received;
    SingleInstance first ("Program");
    ASSERT_EQ (first.start ("", [&] (const juce::String& line) { received.add (line); }),
               SingleInstance::Outcome::first);

    // Let another user reach the socket, so that only the check of the sender stands in the way.
    for (const auto& [file, mode] :
         {std::pair{base, 0711}, {folder, 0711}, {folder.getChildFile ("Program.socket"), 0666}})
        ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode), 0);

    // The sender: a child that becomes "nobody" and forwards "exitall" (system calls only after
    // the fork: the test program runs threads).
    auto address = socketAddress();
    // sizeof (line) - 1 sends the text without its terminator.
    const char line[] = "exitall";
    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        const uid_t nobody = 65534;

        // Groups and gid are dropped before the uid, since after setuid the process can no longer
        // change them. The distinct exit codes show up in the status message at the parent.
        if (setgroups (0, nullptr) != 0 || setgid (nobody) != 0 || setuid (nobody) != 0)
            _exit (2);

        const auto client = socket (AF_UNIX, SOCK_STREAM, 0);

        if (connect (client, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            _exit (3);

        // The instance may have closed the link already: what counts is that it was reached.
        send (client, line, sizeof (line) - 1, MSG_NOSIGNAL);
        // _exit skips exit handlers and destructors inherited from the parent's copy.
        _exit (0);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "sender status " << status;
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return log.contains ("command line from another user refused"); }));
    // Gives a wrongly accepted line time to arrive before received is checked for emptiness.
    corvane::test::pumpFor (100);
    EXPECT_TRUE (received.isEmpty());

    // The user's own later start still gets through.
    sendRaw (line);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return received.size() == 1; }));
    EXPECT_EQ (received[0], line);
}

TEST_F (SingleInstanceTest, AFolderOthersMayEnterIsNotUsed)
{
    ASSERT_TRUE (folder.createDirectory());
    // 0755 lets group and others enter, so the instance must refuse to use the folder.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);

    corvane::test::LogCapture log;
    SingleInstance instance ("Program");
    // An unchecked start creates no lock file in the refused folder.
    EXPECT_EQ (instance.start ("", {}), SingleInstance::Outcome::unchecked);
    EXPECT_TRUE (log.contains ("is not a private folder of this user"));
    EXPECT_FALSE (folder.getChildFile ("Program.lock").exists());
}
} // namespace
