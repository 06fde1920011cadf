#pragma once

#include "EuCon/EuConBackEnd.h"

#include <memory>
#include <string>

/** The back end that the EuCon client classes report to. EuConManager::Initialize starts it and
    EuConManager::Destroy stops it; before, after, or when no runtime could be started, calls
    go nowhere. Thread-safe.
*/
class EuConRuntime
{
public:
    /** Makes Initialize use this back end instead of loading the runtime library; an empty pointer
        restores the library. For tests. */
    static void install (std::shared_ptr<EuConBackEnd> backEnd);

    /** Makes Initialize load the runtime from this path; empty restores the installed path. For
        tests. */
    static void setLibraryPath (const std::string& path);

    /** Chooses the back end (the installed one, else the library) and hands it the Initialize
        call; 0 when it is ready, non-zero when there is none or it refused. */
    static int start (tThreadPriority priority, unsigned long value);

    /** Hands the back end the Destroy call and lets it go; false when none was started. */
    static bool stop();

    /** Reports a call to the started back end; does nothing without one. */
    static void report (const EuConCall& call);

    /** The back end's text for a table entry; empty without a back end. */
    static tEuString formatEntry (float value, int decimals);
};
