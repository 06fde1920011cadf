/*
 * Installs the recording back end into the EuCon runtime and starts the manager for a test, then
 * tears down in reverse. It also returns the paths of the test runtime libraries, which are fixed
 * at build time.
 */
#include "EuConTestSession.h"

#include "EuCon/EuConManager.h"
#include "EuCon/EuConRuntime.h"

#include <stdexcept>

namespace corvane::test
{
EuConTestSession::EuConTestSession()
    : recording (std::make_shared<RecordingEuConBackEnd>())
{
    EuConRuntime::install (recording);

    if (EuConManager::Initialize (2, 32) != 0)
        throw std::runtime_error ("the recording EuCon back end did not start");
}

EuConTestSession::~EuConTestSession()
{
    // Surface threads may still be calling into processors, so they finish before the manager is
    // destroyed and the back end is uninstalled.
    recording->joinSurface();
    EuConManager::Destroy();
    EuConRuntime::install (nullptr);
}

std::string testRuntimeLibraryPath()
{
    return CORVANE_TEST_EUCON_RUNTIME;
}

std::string testRuntimeWithoutEntryPath()
{
    return CORVANE_TEST_EUCON_RUNTIME_WITHOUT_ENTRY;
}

std::string testRuntimeOtherVersionPath()
{
    return CORVANE_TEST_EUCON_RUNTIME_OTHER_VERSION;
}
} // namespace corvane::test
