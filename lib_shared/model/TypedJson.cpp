/*
 * Builds a ValueTree from JSON in the {type, properties, children} layout: parse reads the text
 * with juce::JSON and hands the result to toValueTree, which recurses into each child.
 */
#include "model/TypedJson.h"

namespace shared
{
juce::ValueTree TypedJson::toValueTree (const juce::var& value)
{
    auto* object = value.getDynamicObject();

    if (object == nullptr)
        return {};

    const auto type = object->getProperty ("type").toString();

    if (type.isEmpty())
        return {};

    juce::ValueTree tree (type);

    if (auto* properties = object->getProperty ("properties").getDynamicObject())
        for (const auto& property : properties->getProperties())
            tree.setProperty (property.name, property.value, nullptr);

    // A child that is no object or has no type gives an invalid tree and is skipped, so one bad
    // entry does not drop its siblings.
    if (const auto* children = object->getProperty ("children").getArray())
        for (const auto& child : *children)
            if (auto childTree = toValueTree (child); childTree.isValid())
                tree.appendChild (childTree, nullptr);

    return tree;
}

juce::ValueTree TypedJson::parse (const juce::String& json)
{
    const auto parsed = juce::JSON::parse (json);
    return parsed.isVoid() ? juce::ValueTree() : toValueTree (parsed);
}
} // namespace shared
