/*
 * Keeps the persistence id, names and numbered attributes of every EuCon object and reports each
 * setter call, with its arguments, to the runtime. Both SetAttribute and SetAttribute2 write one
 * map keyed by id, so a later call of either kind replaces the earlier value, even when the type
 * differs. Every setter returns 0.
 */
#include "EuCon/EuCommon.h"

#include "EuCon/EuConRuntime.h"

int EuCommon::SetPersistenceID (const tEuString& id)
{
    persistenceId = id;
    report ("SetPersistenceID", {id});
    return 0;
}

int EuCommon::SetUserVisibleName (const tEuString& name)
{
    userVisibleName = name;
    report ("SetUserVisibleName", {name});
    return 0;
}

int EuCommon::SetSimpleFriendlyName (const tEuString& name)
{
    simpleFriendlyName = name;
    report ("SetSimpleFriendlyName", {name});
    return 0;
}

int EuCommon::SetAttribute2 (unsigned int id, int value, bool flag)
{
    attributes[id] = value;
    report ("SetAttribute2", {(long long) id, (long long) value, (long long) flag});
    return 0;
}

int EuCommon::SetAttribute2 (unsigned int id, const tEuString& value, bool flag)
{
    attributes[id] = value;
    report ("SetAttribute2", {(long long) id, value, (long long) flag});
    return 0;
}

int EuCommon::SetAttribute (int id, int value, unsigned int flags)
{
    // A negative id becomes a large unsigned key; -1, for example, turns into the largest unsigned
    // int.
    attributes[(unsigned int) id] = value;
    report ("SetAttribute", {(long long) id, (long long) value, (long long) flags});
    return 0;
}

int EuCommon::SetAttribute (int id, const tEuString& value, unsigned int flags)
{
    attributes[(unsigned int) id] = value;
    report ("SetAttribute", {(long long) id, value, (long long) flags});
    return 0;
}

std::optional<EuCommon::Attribute> EuCommon::getAttribute (unsigned int id) const
{
    const auto found = attributes.find (id);

    // An id that was never set gives nothing, not a default value.
    if (found == attributes.end())
        return std::nullopt;

    return found->second;
}

void EuCommon::report (const char* method, std::vector<EuConArgument> arguments)
{
    // The value is stored before the report, so it stays readable even while no back end is active
    // and the report goes nowhere.
    EuConRuntime::report ({this, method, std::move (arguments)});
}
