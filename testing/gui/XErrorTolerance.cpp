#include "XErrorTolerance.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <set>
#include <utility>

namespace corvane::test
{
namespace
{
int logAndContinue (Display*, XErrorEvent* event)
{
    // Each kind of error is logged once: every window a test creates repeats the same ones.
    static std::set<std::pair<int, int>> seen;

    if (seen.insert ({(int) event->error_code, (int) event->request_code}).second)
        std::fprintf (stderr, "X error %d (request %d) ignored by the test program\n", (int) event->error_code,
                      (int) event->request_code);

    return 0;
}
} // namespace

void XErrorTolerance::install()
{
    static const bool installed = []
    {
        XSetErrorHandler (logAndContinue);
        return true;
    }();
    (void) installed;
}
} // namespace corvane::test
