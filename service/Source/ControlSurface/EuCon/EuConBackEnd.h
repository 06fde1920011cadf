#pragma once

#include "EuCon/EuConTypes.h"

#include <variant>
#include <vector>

class EuCommon;

/** One argument of a reported call: an integer, a number, a text or an object of the client. */
using EuConArgument = std::variant<long long, double, tEuString, EuCommon*>;

/** One call made into the EuCon client: the object it was made on (null for the manager and the
    process-wide instance), the method's name and its arguments in order. Out-parameters are
    reported with the value the call gives back. */
struct EuConCall
{
    EuCommon* object = nullptr;
    const char* method = "";
    std::vector<EuConArgument> arguments;
};

/** The runtime behind the EuCon client classes. The classes keep the object model themselves and
    report every call here; the runtime shows the model on the surfaces and reports surface
    changes back, on a thread of its own, through the processors' OnPrimitiveCallback.
    Its methods may be called on any thread.
*/
class EuConBackEnd
{
public:
    virtual ~EuConBackEnd() = default;

    /** Takes one call. Only the result of EuConManager::Initialize is used: 0 means ready. */
    virtual int onCall (const EuConCall& call) = 0;

    /** The text the runtime shows for a table entry holding `value` with `decimals` decimals
        (-1: as the runtime likes). */
    virtual tEuString formatEntry (float value, int decimals) = 0;
};

/** The interface version of EuConRuntimeEntryTable and EuConBackEnd. A runtime library built
    against another version is refused. */
constexpr unsigned int kEuConRuntimeInterfaceVersion = 1;

/** What a runtime library's entry point gives: the version first, so any later layout can
    still be told apart, then how to make and release its back end. */
struct EuConRuntimeEntryTable
{
    unsigned int version;
    EuConBackEnd* (*create)();
    void (*release) (EuConBackEnd*);
};

/** The one C symbol a runtime library exports: a function without arguments returning a pointer
    to its entry table (EuConRuntimeEntryFunction). */
#define EUCON_RUNTIME_ENTRY_POINT "EuConRuntimeEntry"

using EuConRuntimeEntryFunction = const EuConRuntimeEntryTable* (*) ();
