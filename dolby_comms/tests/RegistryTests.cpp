/*
 * Tests ParseAddress and ServerRegistry, which shares a renderer address between programs through
 * one file in the user's configuration folder. RecordingRegistry runs Run on an async task and
 * records each reported address under a mutex; Halt calls Stop and waits for that task. The
 * Registry fixture points XDG_CONFIG_HOME and HOME at fresh temporary folders and restores them
 * afterwards. Tests then change the store file directly, often by renaming a staged file over it,
 * and check reports, file contents and standard output.
 */
#include "LoggingTestSupport.h"

#include "comms/Address.h"
#include "comms/ServerRegistry.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Dolby::Comms;
using Dolby::Comms_Logging::test::StdoutCapture;
using Dolby::Comms_Logging::test::temporaryFolder;

namespace Dolby::Comms
{
// Found by argument-dependent lookup in the namespace of Address, so test failures print an
// address as "host:port".
void PrintTo (const Address& address, std::ostream* stream)
{
    *stream << '"' << address.host << ':' << address.port << '"';
}
} // namespace Dolby::Comms

namespace
{
// The exact standard output expected when a stored entry gives no address.
const std::string parseError =
    "Error parsing Renderer system registry address or port, resetting Renderer endpoint registry\n";

/** A registry that records what it reports and runs on a thread of its own while it lives. */
class RecordingRegistry : public ServerRegistry
{
public:
    // Halting in the destructor keeps the task from outliving the mutex and vector it writes to. A
    // Run that does not end within ten seconds fails the test.
    ~RecordingRegistry() override { EXPECT_TRUE (Halt()); }

    void ReceiveUpdatedAddress (const Address& address) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        reports.push_back (address);
        changed.notify_all();
    }

    void Start()
    {
        // Each call launches a new Run, so call it only when no run is active, after Halt if one
        // was.
        runner = std::async (std::launch::async, [this] { Run(); });
    }

    /** Stops the registry; false when Run does not end. */
    bool Halt()
    {
        // The future is invalid when the registry was never started or was already halted, because
        // get() consumes it; so first.Halt() followed by the destructor's Halt still returns true.
        if (!runner.valid())
            return true;
        Stop();
        const bool ended = runner.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
        if (ended)
            runner.get();
        return ended;
    }

    /** Waits (generous bound) until the registry reported this many addresses; all it reported. */
    std::vector<Address> WaitForReports (size_t count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait_for (lock, std::chrono::seconds (20), [&] { return reports.size() >= count; });
        // Returns every report even when count was not reached in 20 s, so the caller's comparison
        // shows what did arrive.
        return reports;
    }

    std::vector<Address> Reports()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return reports;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Address> reports;
    std::future<void> runner;
};

/** A configuration folder of its own, in place of the user's. */
class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old values are saved before they are overridden; a variable that was unset is saved
        // as nullopt so TearDown can unset it again.
        saveVariable ("HOME");
        saveVariable ("XDG_CONFIG_HOME");
        ::setenv ("XDG_CONFIG_HOME", configuration.c_str(), 1);
        ::setenv ("HOME", home.c_str(), 1);
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            value ? ::setenv (name.c_str(), value->c_str(), 1) : ::unsetenv (name.c_str());
        std::filesystem::remove_all (home);
        std::filesystem::remove_all (configuration);
    }

    void saveVariable (const char* name)
    {
        const char* value = std::getenv (name);
        saved.emplace_back (name, value ? std::optional<std::string> (value) : std::nullopt);
    }

    /** Puts the entry in place of the stored file at once, as another program would. */
    void replaceStore (const std::function<void (const std::filesystem::path&)>& make)
    {
        // The entry is built under another name in the same folder and renamed over the store, so
        // a watcher sees one replacement, never a half-written file. The store's folder must
        // already exist, or rename throws std::filesystem::filesystem_error.
        const auto staged = configuration / "staged";
        make (staged);
        std::filesystem::rename (staged, store);
    }

    void storeText (const std::string& text)
    {
        replaceStore ([&] (const std::filesystem::path& path) { std::ofstream (path, std::ios::binary) << text; });
    }

    // Each path is a new temporary folder; the store file itself is not created here.
    const std::filesystem::path home = temporaryFolder();
    const std::filesystem::path configuration = temporaryFolder();
    const std::filesystem::path store = configuration / "dolby-comms" / "renderer-endpoint";
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

std::string readFile (const std::filesystem::path& path)
{
    std::ifstream file (path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return std::string (std::istreambuf_iterator<char> (file), {});
}

TEST (Items, ParseAddressAcceptsOnlyAHostAndAPortFrom1To65535)
{
    const std::vector<std::pair<std::string, Address>> good = {
        {"renderer.local:4826", {"renderer.local", 4826}},
        {"127.0.0.1:1", {"127.0.0.1", 1}},
        {"r:65535", {"r", 65535}},
        {"r:0000080", {"r", 80}},
    };
    for (const auto& [text, address] : good)
        EXPECT_EQ (ParseAddress (text), address) << text;

    // The port must be all digits from 1 to 65535, though leading zeros are allowed. 4294967377 is
    // 2^32 + 81 and is refused rather than wrapped to 81. Hosts with spaces, control bytes, an
    // embedded NUL or a colon are refused too.
    for (const std::string& text : std::vector<std::string>{
             "host:", ":80", "host:0", "host:65536", "host:99999", "host:80x", "host:+80", "host: 80", "host:-1",
             "host:80:81", "host:4294967377", "a b:80", std::string ("\x01\xff:80"), std::string ("h\0st:80", 7)})
        EXPECT_THROW (ParseAddress (text), std::invalid_argument) << text;
    // Without a colon the call only has to throw some std::exception.
    EXPECT_THROW (ParseAddress ("host"), std::exception);
}

// Two registries of one user, as two programs would have: a set address reaches both, an unchanged one
// is not reported, Stop ends Run.
TEST_F (Registry, SetAddressReachesTheOtherRegistry)
{
    // Two registries in one process stand in for two programs of the same user.
    RecordingRegistry first;
    RecordingRegistry second;
    first.Start();
    second.Start();

    first.SetAddress ({"renderer.local", 4826});
    EXPECT_EQ (second.WaitForReports (1), (std::vector<Address>{{"renderer.local", 4826}}));
    // The registry that set the address also reports it, and the file holds the text with no line
    // ending.
    EXPECT_EQ (first.WaitForReports (1), (std::vector<Address>{{"renderer.local", 4826}}));
    EXPECT_EQ (readFile (store), "renderer.local:4826");

    // The same address again, also written by hand, changes nothing; the next one is reported.
    second.SetAddress ({"renderer.local", 4826});
    storeText ("renderer.local:4826\n");
    second.SetAddress ({"127.0.0.1", 4000});
    EXPECT_EQ (first.WaitForReports (2), (std::vector<Address>{{"renderer.local", 4826}, {"127.0.0.1", 4000}}));
    EXPECT_EQ (second.WaitForReports (2), first.Reports());

    // A registry started later reports the stored address at once.
    EXPECT_TRUE (first.Halt());
    RecordingRegistry third;
    third.Start();
    EXPECT_EQ (third.WaitForReports (1), (std::vector<Address>{{"127.0.0.1", 4000}}));

    // Invalid addresses throw before anything is written, so the store still holds the earlier
    // address.
    EXPECT_THROW (third.SetAddress ({"", 80}), std::invalid_argument);
    EXPECT_THROW (third.SetAddress ({"host", 0}), std::invalid_argument);
    EXPECT_THROW (third.SetAddress ({"a:b", 80}), std::invalid_argument);
    EXPECT_EQ (readFile (store), "127.0.0.1:4000");
}

// Every stored text or entry that gives no address resets the registry to the empty address; a parse
// error is written as one line.
TEST_F (Registry, UnusableStoredEntriesResetTheAddress)
{
    // Builds a case action that stores the text; content is captured by value because the cases
    // outlive this call.
    const auto text = [this] (std::string content) { return [this, content] { storeText (content); }; };
    struct Case
    {
        const char* name;
        std::function<void()> make;
        bool parseError;
    };
    const std::vector<Case> cases = {
        {"empty", text (""), true},
        {"host only", text ("host"), true},
        {"no port", text ("host:"), true},
        {"no host", text (":80"), true},
        {"port 0", text ("host:0"), true},
        {"port 65536", text ("host:65536"), true},
        {"binary garbage", text (std::string ("\x00\xff\x13:\x01\x02\n", 7)), true},
        {"over 4 KiB", text ("host:80" + std::string (4096, ' ')), true},
        {"a link",
         [this]
         {
             // The target holds a usable address, yet a store that is a link must still reset the
             // address with a parse error.
             std::ofstream (configuration / "target") << "host:80";
             replaceStore ([&] (const auto& path)
                           { std::filesystem::create_symlink (configuration / "target", path); });
         },
         true},
        {"removed", [this] { std::filesystem::remove (store); }, false},
        {"replaced by a folder",
         [this]
         {
             std::filesystem::remove (store);
             std::filesystem::create_directory (store);
         },
         true},
        {"the configuration folder removed", [this] { std::filesystem::remove_all (store.parent_path()); }, false},
    };

    RecordingRegistry registry;
    RecordingRegistry setter;
    size_t reports = 0;
    // Every pass sets an address whose port is reports + 1, so it always differs from the last
    // report and is reported. For example, the first case sets port 1 and expects report 1, then
    // the reset as report 2; the next case sets port 3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The store may be a folder from the previous case, so remove_all is needed.
        std::filesystem::remove_all (store);
        registry.Start();
        const Address good{"good", static_cast<int> (reports) + 1};
        setter.SetAddress (good);
        ASSERT_EQ (registry.WaitForReports (++reports).back(), good);

        // Capture begins after the good address, so only the output caused by the case is
        // compared.
        StdoutCapture output;
        c.make();
        EXPECT_EQ (registry.WaitForReports (++reports).back(), Address{});
        if (c.parseError)
        {
            // The line may follow the report of the removal that came first.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
            while (output.text().empty() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        // Halting before the comparison means no later line can arrive after the output is read.
        EXPECT_TRUE (registry.Halt());
        EXPECT_EQ (output.text(), c.parseError ? parseError : "");
        EXPECT_EQ (registry.Reports().size(), reports) << "an unchanged empty address is not reported";
    }

    // After its folder went away, a running registry watches the new folder of that name.
    registry.Start();
    setter.SetAddress ({"before", 1});
    EXPECT_EQ (registry.WaitForReports (++reports).back(), (Address{"before", 1}));
    std::filesystem::remove_all (store.parent_path());
    EXPECT_EQ (registry.WaitForReports (++reports).back(), Address{});
    setter.SetAddress ({"after", 2});
    EXPECT_EQ (registry.WaitForReports (++reports).back(), (Address{"after", 2}));
}

TEST_F (Registry, WithoutAConfigurationFolderNothingIsStored)
{
    ::unsetenv ("XDG_CONFIG_HOME");
    for (const bool homeSet : {false, true})
    {
        SCOPED_TRACE (homeSet ? "HOME is a file" : "HOME unset");
        if (homeSet)
        {
            std::ofstream (home / "file") << "";
            ::setenv ("HOME", (home / "file").c_str(), 1);
        }
        else
        {
            ::unsetenv ("HOME");
        }
        StdoutCapture output;
        RecordingRegistry registry;
        registry.Run();
        registry.SetAddress ({"renderer.local", 4826});
        EXPECT_EQ (output.text(), "Unable to get user defaults\nUnable to get user defaults\n");
        EXPECT_TRUE (registry.Reports().empty());
    }
}

TEST_F (Registry, StopBeforeRunEndsTheNextRun)
{
    RecordingRegistry registry;
    // A Stop made with no Run active ends the next Run at once, so this direct call returns. The
    // later Start is then ended by Halt's own Stop.
    registry.Stop();
    registry.Run();
    registry.Start();
    EXPECT_TRUE (registry.Halt());
}

// A report that throws ends the run with its exception. The run's watch descriptor is closed, the
// address counts as not reported, and a later run starts and reports it.
TEST_F (Registry, ARunEndedByAThrowingReportLeavesNothingOpenAndALaterRunStarts)
{
    // Counts this process's open descriptors that are inotify instances by reading the links in
    // /proc/self/fd; a link that cannot be read counts as nothing.
    const auto inotifyDescriptors = []
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
        {
            std::error_code error;
            count += std::filesystem::read_symlink (entry.path(), error).string() == "anon_inode:inotify" ? 1 : 0;
        }
        return count;
    };
    struct ThrowingOnce : RecordingRegistry
    {
        void ReceiveUpdatedAddress (const Address& address) override
        {
            // std::exchange returns the old flag and clears it, so only the first report throws.
            if (std::exchange (throwNext, false))
                throw std::runtime_error ("the listener failed");
            RecordingRegistry::ReceiveUpdatedAddress (address);
        }
        bool throwNext = true;
    };

    RecordingRegistry setter;
    // The address is stored before registry exists, so its first run finds it at once.
    setter.SetAddress ({"renderer.local", 4826});
    const int before = inotifyDescriptors();
    ThrowingOnce registry;
    EXPECT_THROW (registry.Run(), std::runtime_error);
    // The run ended by the throw must leave no inotify descriptor open.
    EXPECT_EQ (inotifyDescriptors(), before);

    registry.Start();
    // The address whose report threw counts as not reported, so the new run reports it again and
    // this time it is recorded.
    EXPECT_EQ (registry.WaitForReports (1), (std::vector<Address>{{"renderer.local", 4826}}));
}
} // namespace
