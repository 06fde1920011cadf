// A EuCon runtime library for the loading tests: it exports the entry point (unless built without
// it), takes every call, and lets the test count the calls that reached it.

#include "EuCon/EuConBackEnd.h"

#include <mutex>
#include <string>
#include <vector>

#ifndef TEST_RUNTIME_VERSION
#define TEST_RUNTIME_VERSION kEuConRuntimeInterfaceVersion
#endif

#define TEST_RUNTIME_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
std::mutex lock;
std::vector<std::string> methods;

class TestRuntime : public EuConBackEnd
{
public:
    int onCall (const EuConCall& call) override
    {
        std::lock_guard<std::mutex> guard (lock);
        methods.emplace_back (call.method);
        return 0;
    }

    tEuString formatEntry (float value, int) override { return std::to_wstring (value); }
};

EuConBackEnd* create()
{
    return new TestRuntime();
}

void release (EuConBackEnd* backEnd)
{
    delete backEnd;
}

const EuConRuntimeEntryTable entryTable{TEST_RUNTIME_VERSION, create, release};
} // namespace

#ifndef TEST_RUNTIME_WITHOUT_ENTRY
TEST_RUNTIME_EXPORT const EuConRuntimeEntryTable* EuConRuntimeEntry()
{
    return &entryTable;
}
#endif

/** How many calls of that method reached this runtime. */
TEST_RUNTIME_EXPORT int EuConTestRuntimeCallCount (const char* method)
{
    std::lock_guard<std::mutex> guard (lock);
    int count = 0;

    for (const auto& m : methods)
        count += m == method ? 1 : 0;

    return count;
}
