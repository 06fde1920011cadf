/*
 * Swaps HOME for a fresh temporary folder while the object lives, remembering the old value so
 * that the destructor can put it back.
 */
#include "TemporaryHome.h"

#include "TemporaryFolder.h"

#include <cstdlib>

namespace corvane::test
{
ScopedTemporaryHome::ScopedTemporaryHome()
{
    if (const char* home = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = home;
    }

    folder = createTemporaryFolder ("corvane-home");
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

ScopedTemporaryHome::~ScopedTemporaryHome()
{
    // A HOME that was unset before is unset again, not left empty.
    if (hadHome)
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    folder.deleteRecursively();
}
} // namespace corvane::test
