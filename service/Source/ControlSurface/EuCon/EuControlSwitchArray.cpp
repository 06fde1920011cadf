/*
 * Holds a bank's keys in a map by member id. Each key is adopted so that its own removal reaches
 * memberGone, which drops its entry. The destructor detaches the keys still held.
 */
#include "EuCon/EuControlSwitchArray.h"

#include "EuCon/EuControlSwitch.h"

EuControlSwitchArray::EuControlSwitchArray (EuProcessor* processorToUse)
    : EuControl (processorToUse)
{
}

EuControlSwitchArray::~EuControlSwitchArray()
{
    leaveMembers (members);
}

int EuControlSwitchArray::PushBack (EuControlSwitch* control, unsigned int& memberId)
{
    // A null key is reported and refused with 1, and memberId keeps whatever it held.
    if (control == nullptr)
    {
        report ("PushBack", {control});
        return 1;
    }

    // Ids come from a counter that only grows, so a removed key's id is never handed out again.
    memberId = nextMemberId++;
    members[memberId] = control;
    adopt (*control, memberId);
    report ("PushBack", {control, (long long) memberId});
    return 0;
}

EuControl* EuControlSwitchArray::getMember (unsigned int memberId) const
{
    const auto found = members.find (memberId);
    return found != members.end() ? found->second : nullptr;
}

void EuControlSwitchArray::memberGone (EuControl& member)
{
    forgetMember (members, member);
}
