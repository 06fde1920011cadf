#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <unordered_map>

/** The params of one client message that are sent their current values back: each once, in the
    order it was first refused, at a constant cost per refusal however many the message holds.

    A juce::ValueTree shows no identity to hash, so a param is filed under the address of its
    first property's value, which stays put while a message is applied: applying a client's value
    edits replaces values in place and adds no property to a param that has its `value`. Equality
    of the trees decides among those filed under one address, so an address that moved (a `value`
    added to a param without one) or that another param took over can at worst answer a param
    twice, never skip one. Params without properties are all filed under one key and compared in
    turn. Message thread, for one message. */
class RefusedParams
{
public:
    /** Adds the param unless it is here already. */
    void add (const juce::ValueTree& param);

    bool isEmpty() const noexcept { return params.isEmpty(); }

    /** The params added, in the order first added. */
    const juce::Array<juce::ValueTree>& getParams() const noexcept { return params; }

private:
    juce::Array<juce::ValueTree> params;
    std::unordered_multimap<const juce::var*, int> indexByFirstProperty;
};
