/*
 * Sets a soft file size limit and ignores SIGXFSZ for its lifetime, restoring both in the
 * destructor.
 */
#include "testing/statefile/ScopedFileSizeLimit.h"

#include <csignal>

namespace corvane::test
{
ScopedFileSizeLimit::ScopedFileSizeLimit (rlim_t bytes)
{
    previousHandler = ::signal (SIGXFSZ, SIG_IGN);

    if (::getrlimit (RLIMIT_FSIZE, &previousLimit) != 0)
        return;

    struct rlimit limit = previousLimit;
    limit.rlim_cur = bytes;
    active = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    // The limit is restored only when it was set; the handler is restored even when getrlimit
    // failed.
    if (active)
        ::setrlimit (RLIMIT_FSIZE, &previousLimit);

    ::signal (SIGXFSZ, previousHandler);
}
} // namespace corvane::test
