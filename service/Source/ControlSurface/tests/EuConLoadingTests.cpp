/*
 * Tests how EuConManager gets its runtime: a library path set on EuConRuntime is opened by
 * Initialize and let go by Destroy, a library that cannot serve leaves the client off, and an
 * installed back end is used in place of the path. The fixture's destructor resets the manager and
 * the runtime, so each test starts from the defaults. Whether a library is still loaded is checked
 * with dlopen and RTLD_NOLOAD, which gives a handle only for a library already in the process and
 * never loads one.
 */
#include "EuCon/EuConManager.h"
#include "EuCon/EuConRuntime.h"
#include "EuCon/EuNode.h"

#include "testing/eucon/EuConTestSession.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace corvane::test;

namespace
{
/** Restores the runtime's defaults after each test. */
class EuConLoading : public ::testing::Test
{
protected:
    ~EuConLoading() override
    {
        // Called whatever state the test left; its result is ignored because a test may already
        // have destroyed the client.
        EuConManager::Destroy();
        EuConRuntime::install (nullptr);
        EuConRuntime::setLibraryPath ({});
    }
};

using CallCount = int (*) (const char*);

TEST_F (EuConLoading, LibrariesThatCannotServeLeaveTheClientOff)
{
    // Each path fails in a different way, but in every case Initialize must return nonzero.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"no library", "/nonexistent/folder/libEuCon2.so"},
        {"no entry point", testRuntimeWithoutEntryPath()},
        {"another interface version", testRuntimeOtherVersionPath()},
    };

    for (const auto& [name, path] : cases)
    {
        SCOPED_TRACE (name);
        EuConRuntime::setLibraryPath (path);
        EXPECT_NE (EuConManager::Initialize (2, 32), 0);
        // Nothing was started, so there is nothing to shut down.
        EXPECT_NE (EuConManager::Destroy(), 0);
        // A refused library is closed again.
        EXPECT_EQ (dlopen (path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
}

TEST_F (EuConLoading, TheRuntimeLibraryTakesTheCalls)
{
    const auto path = testRuntimeLibraryPath();
    EuConRuntime::setLibraryPath (path);
    ASSERT_EQ (EuConManager::Initialize (2, 32), 0);

    // The test's own handle keeps the library readable after the client lets it go.
    auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (handle, nullptr);
    // The test runtime exports this counter; it returns how many calls it recorded under a method
    // name.
    auto count = reinterpret_cast<CallCount> (dlsym (handle, "EuConTestRuntimeCallCount"));
    ASSERT_NE (count, nullptr);

    {
        // The node lives in its own scope, so it is gone before Destroy runs.
        EuNode node;
        node.Freeze();
        node.SetPersistenceID (L"14_XSV_EUCON");
    }

    EXPECT_EQ (EuConManager::Destroy(), 0);
    EXPECT_EQ (count ("EuConManager::Initialize"), 1);
    EXPECT_EQ (count ("Freeze"), 1);
    EXPECT_EQ (count ("SetPersistenceID"), 1);
    EXPECT_EQ (count ("EuConManager::Destroy"), 1);

    // After Destroy the client holds the library no longer, and further calls go nowhere.
    EuNode later;
    later.Freeze();
    EXPECT_EQ (count ("Freeze"), 1);
    // Dropping the test's own handle is what lets the library unload; the probe below then shows
    // nothing else still holds it.
    dlclose (handle);
    EXPECT_EQ (dlopen (path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The installed back end wins over the library path, and its Initialize result is returned
// unchanged: 7 here.
TEST_F (EuConLoading, AnInstalledBackEndIsChosenAndMayRefuse)
{
    auto recording = std::make_shared<RecordingEuConBackEnd>();
    EuConRuntime::setLibraryPath (testRuntimeLibraryPath());
    EuConRuntime::install (recording);
    recording->setInitializeResult (7);

    EXPECT_EQ (EuConManager::Initialize (2, 32), 7);
    EuNode ignored;
    ignored.Freeze();
    // With Initialize refused, Freeze is not passed on and Destroy fails, so the log holds the
    // Initialize call alone, with its arguments 2 and 32.
    EXPECT_NE (EuConManager::Destroy(), 0);

    const auto calls = recording->getCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].method, "EuConManager::Initialize");
    EXPECT_EQ (calls[0].integer (0), 2);
    EXPECT_EQ (calls[0].integer (1), 32);

    // Once the back end accepts, the same client starts and stops, and Destroy reaches it exactly
    // once.
    recording->setInitializeResult (0);
    EXPECT_EQ (EuConManager::Initialize (2, 32), 0);
    EXPECT_EQ (EuConManager::Destroy(), 0);
    EXPECT_EQ (recording->callsTo ("EuConManager::Destroy").size(), 1u);
}
} // namespace
