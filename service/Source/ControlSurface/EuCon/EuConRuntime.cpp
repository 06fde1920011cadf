#include "EuCon/EuConRuntime.h"

#include "EuCon/EuConRuntimeLibrary.h"

#include <mutex>

namespace
{
// All runtime state sits behind one mutex: an installed back end for tests, a library path, and
// the active back end.
struct RuntimeState
{
    std::mutex lock;
    std::shared_ptr<EuConBackEnd> installed;
    std::string libraryPath;
    std::shared_ptr<EuConBackEnd> active;
};

RuntimeState& state()
{
    static RuntimeState s;
    return s;
}

// Callers get a copy of the shared pointer taken under the lock and call it outside, so a
// concurrent stop cannot free the back end mid-call.
std::shared_ptr<EuConBackEnd> activeBackEnd()
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);
    return s.active;
}
} // namespace

void EuConRuntime::install (std::shared_ptr<EuConBackEnd> backEnd)
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);
    s.installed = std::move (backEnd);
}

void EuConRuntime::setLibraryPath (const std::string& path)
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);
    s.libraryPath = path;
}

int EuConRuntime::start (tThreadPriority priority, unsigned long value)
{
    auto& s = state();
    std::shared_ptr<EuConBackEnd> chosen;

    {
        std::lock_guard<std::mutex> guard (s.lock);

        // When a back end is already active, start returns 0 and sends no second Initialize.
        if (s.active != nullptr)
            return 0;

        chosen = s.installed;
        // An empty path falls back to the library's default location.
        const auto path = s.libraryPath.empty() ? std::string (EuConRuntimeLibrary::defaultPath) : s.libraryPath;

        if (chosen == nullptr)
            chosen = EuConRuntimeLibrary::load (path);
    }

    if (chosen == nullptr)
        return 1;

    // Initialize runs with the lock released; a back end that refuses is dropped here, and the
    // runtime stays inactive.
    const auto result =
        chosen->onCall ({nullptr, "EuConManager::Initialize", {(long long) priority, (long long) value}});

    if (result != 0)
        return result;

    std::lock_guard<std::mutex> guard (s.lock);
    s.active = std::move (chosen);
    return 0;
}

bool EuConRuntime::stop()
{
    std::shared_ptr<EuConBackEnd> stopped;

    {
        auto& s = state();
        std::lock_guard<std::mutex> guard (s.lock);
        // Clearing active under the lock makes later reports go nowhere even before Destroy is
        // sent.
        stopped = std::move (s.active);
        s.active = nullptr;
    }

    if (stopped == nullptr)
        return false;

    // The back end is released when stopped goes out of scope, unless a report still holds a copy.
    stopped->onCall ({nullptr, "EuConManager::Destroy", {}});
    return true;
}

void EuConRuntime::report (const EuConCall& call)
{
    if (auto backEnd = activeBackEnd())
        backEnd->onCall (call);
}

tEuString EuConRuntime::formatEntry (float value, int decimals)
{
    if (auto backEnd = activeBackEnd())
        return backEnd->formatEntry (value, decimals);

    return {};
}
