/*
 * Adds soft keys through the base container and records each added key's member control id under
 * the caller's index. A null key records nothing.
 */
#include "IndexedSoftKeyContainer.h"

ControlSwitch* IndexedSoftKeyContainer::addSoftKey (tEuString name, int index)
{
    return remember (SoftKeyContainer::addSoftKey (name, tEuString()), index);
}

ControlSwitch* IndexedSoftKeyContainer::addSoftKey (std::unique_ptr<ControlSwitch>&& key, int index)
{
    auto owned = std::move (key);
    return remember (SoftKeyContainer::addSoftKey (std::move (owned)), index);
}

ControlSwitch* IndexedSoftKeyContainer::remember (ControlSwitch* key, int index)
{
    if (key != nullptr)
        indexMap[index] = key->control.GetMemberControlId();

    return key;
}
