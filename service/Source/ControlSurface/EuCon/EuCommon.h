#pragma once

#include "EuCon/EuConBackEnd.h"

#include <map>
#include <optional>
#include <variant>

/** What every EuCon object has: a persistence id, two names and numbered attributes. Each call is
    kept in the object and reported to the runtime. Message thread only.
*/
class EuCommon
{
public:
    /** An attribute's value: a number or a text. */
    using Attribute = std::variant<int, tEuString>;

    virtual ~EuCommon() = default;

    int SetPersistenceID (const tEuString& id);
    int SetUserVisibleName (const tEuString& name);
    int SetSimpleFriendlyName (const tEuString& name);

    int SetAttribute2 (unsigned int id, int value, bool flag);
    int SetAttribute2 (unsigned int id, const tEuString& value, bool flag);
    int SetAttribute (int id, int value, unsigned int flags);
    int SetAttribute (int id, const tEuString& value, unsigned int flags);

    const tEuString& getPersistenceID() const { return persistenceId; }
    const tEuString& getUserVisibleName() const { return userVisibleName; }
    const tEuString& getSimpleFriendlyName() const { return simpleFriendlyName; }

    /** The attribute's last value, or nothing when it was never set. */
    std::optional<Attribute> getAttribute (unsigned int id) const;

protected:
    /** Reports a call made on this object to the runtime. */
    void report (const char* method, std::vector<EuConArgument> arguments = {});

private:
    tEuString persistenceId, userVisibleName, simpleFriendlyName;
    std::map<unsigned int, Attribute> attributes;
};
