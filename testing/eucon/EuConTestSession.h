#pragma once

#include "RecordingEuConBackEnd.h"

#include <memory>
#include <string>

namespace corvane::test
{
/** Starts the EuCon client on a recording back end for the life of a test, and shuts it down and
    uninstalls the back end afterwards. */
class EuConTestSession
{
public:
    EuConTestSession();
    ~EuConTestSession();

    RecordingEuConBackEnd& backEnd() { return *recording; }

private:
    std::shared_ptr<RecordingEuConBackEnd> recording;
};

/** The runtime libraries built for the loading tests: one exporting the entry point, one without
    it, and one built for another interface version. */
std::string testRuntimeLibraryPath();
std::string testRuntimeWithoutEntryPath();
std::string testRuntimeOtherVersionPath();
} // namespace corvane::test
