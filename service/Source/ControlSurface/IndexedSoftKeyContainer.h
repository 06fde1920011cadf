#pragma once

#include "SoftKeyContainer.h"

#include <map>

/** A bank of soft keys that also finds each key by an index the caller chooses. */
class IndexedSoftKeyContainer : public SoftKeyContainer
{
public:
    using SoftKeyContainer::addSoftKey;
    using SoftKeyContainer::SoftKeyContainer;

    /** Adds a key named `name` under `index` (replacing an older entry for the index). */
    ControlSwitch* addSoftKey (tEuString name, int index);

    /** Adds the given key under `index`; without a processor the key is deleted and null given. */
    ControlSwitch* addSoftKey (std::unique_ptr<ControlSwitch>&& key, int index);

    /** The caller's index to the key's member id. */
    std::map<int, unsigned int> indexMap;

private:
    ControlSwitch* remember (ControlSwitch* key, int index);
};
