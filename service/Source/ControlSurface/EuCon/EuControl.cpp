/*
 * Base EuCon control: keeps its id, frozen flag, processor, the array holding it and its
 * primitives, and reports each public call. Arrays use adopt, leaveMembers and forgetMember to
 * keep two-way links with their members, and the destructor unhooks the control from its processor
 * and array.
 */
#include "EuCon/EuControl.h"

#include "EuCon/EuPrimitiveControl.h"
#include "EuCon/EuProcessor.h"

EuControl::EuControl (EuProcessor* processorToUse)
    : processor (processorToUse)
{
    report ("EuControl", {processorToUse});
}

EuControl::~EuControl()
{
    // Gone without being removed: neither the processor nor the array may keep a dangling control.
    if (processor != nullptr)
        processor->forgetControl (*this);

    if (array != nullptr)
        array->memberGone (*this);
}

int EuControl::SetId (unsigned int newId)
{
    id = newId;
    report ("SetId", {(long long) newId});
    return 0;
}

int EuControl::Freeze()
{
    frozen = true;
    report ("Freeze");
    return 0;
}

int EuControl::Thaw()
{
    frozen = false;
    report ("Thaw");
    return 0;
}

int EuControl::GetPrimitive (unsigned int primitiveId, EuPrimitiveControl** primitive)
{
    report ("GetPrimitive", {(long long) primitiveId});

    // A null out-parameter is still reported and then gives 1.
    if (primitive == nullptr)
        return 1;

    *primitive = findPrimitive (primitiveId);
    return *primitive != nullptr ? 0 : 1;
}

unsigned int EuControl::GetMemberControlId()
{
    report ("GetMemberControlId");
    // Stays 0 until an array adopts the control.
    return memberControlId;
}

EuPrimitiveControl* EuControl::findPrimitive (unsigned int primitiveId) const
{
    const auto found = primitives.find (primitiveId);
    return found != primitives.end() ? found->second.get() : nullptr;
}

void EuControl::adopt (EuControl& member, unsigned int newMemberId)
{
    member.array = this;
    member.memberControlId = newMemberId;
}

void EuControl::leaveMembers (const std::map<unsigned int, EuControl*>& members)
{
    // Clears only each member's back-link; the caller's map is left as it is.
    for (const auto& member : members)
        member.second->array = nullptr;
}

void EuControl::forgetMember (std::map<unsigned int, EuControl*>& members, const EuControl& member)
{
    // Erases every key that points at the member, stepping on with the iterator that erase
    // returns.
    for (auto it = members.begin(); it != members.end();)
        it = it->second == &member ? members.erase (it) : std::next (it);
}
