/*
 * Keeps each refused param once, in first-refused order, filed by the address of its first
 * property's value.
 */
#include "Network/RefusedParams.h"

void RefusedParams::add (const juce::ValueTree& param)
{
    const auto* key = param.getNumProperties() > 0 ? param.getPropertyPointer (param.getPropertyName (0)) : nullptr;
    const auto [first, last] = indexByFirstProperty.equal_range (key);

    // Keys can collide, so tree equality decides whether it is already here.
    for (auto entry = first; entry != last; ++entry)
        if (params.getReference (entry->second) == param)
            return;

    indexByFirstProperty.emplace (key, params.size());
    params.add (param);
}
