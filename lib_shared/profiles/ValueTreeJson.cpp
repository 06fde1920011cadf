/*
 * Converts between a value tree and the JSON text of profile files. treeToVar builds one
 * DynamicObject per tree, with properties first and then children keyed by their type, and merges
 * repeated types into an array; toJsonString hands that var to JsonWriter. fromJsonString parses
 * with parseBoundedJson, and objectToTree walks the object back: object members and arrays of
 * objects become children, and anything else becomes a property.
 */
#include "profiles/ValueTreeJson.h"

#include "profiles/BoundedJson.h"
#include "profiles/JsonWriter.h"

namespace shared::ValueTreeHelpers
{
namespace
{
//==============================================================================
juce::var treeToVar (const juce::ValueTree& tree)
{
    // The var holds a reference to the object, so the object stays alive while the function fills
    // it through the raw pointer.
    auto* object = new juce::DynamicObject();
    juce::var result (object);

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);

        // A var holding an array shares it with every copy, the tree's own property included:
        // children of the same name are appended to a fresh array, never to the tree's.
        if (auto* array = value.getArray())
            object->setProperty (name, juce::Array<juce::var> (*array));
        else
            object->setProperty (name, value);
    }

    for (const auto& child : tree)
    {
        const auto type = child.getType();
        auto childVar = treeToVar (child);

        // Example: children A, B, A produce member A as an object and B as an object, and then A
        // becomes [first A, second A] in A's original place, so the A array stays before B.
        if (!object->hasProperty (type))
            object->setProperty (type, childVar);
        else if (auto* array = object->getProperty (type).getArray())
            array->add (childVar);
        else
            // setProperty keeps an existing member's position.
            object->setProperty (type, juce::Array<juce::var>{object->getProperty (type), childVar});
    }

    return result;
}

//==============================================================================
juce::ValueTree objectToTree (juce::DynamicObject& object, const juce::Identifier& type)
{
    juce::ValueTree tree (type);
    const auto& members = object.getProperties();

    for (int i = 0; i < members.size(); ++i)
    {
        const auto name = members.getName (i);
        const auto& value = members.getValueAt (i);

        // A member with a null name cannot name a property or a child type, so it is skipped.
        if (name.isNull())
            continue;

        if (auto* array = value.getArray())
        {
            for (const auto& element : *array)
            {
                // At the first element that is not an object, the whole array is stored as one
                // property and the loop ends. An empty array adds nothing.
                if (auto* childObject = element.getDynamicObject())
                {
                    tree.appendChild (objectToTree (*childObject, name), nullptr);
                }
                else
                {
                    tree.setProperty (name, value, nullptr);
                    break;
                }
            }
        }
        else if (auto* childObject = value.getDynamicObject())
        {
            tree.appendChild (objectToTree (*childObject, name), nullptr);
        }
        else
        {
            tree.setProperty (name, value, nullptr);
        }
    }

    return tree;
}

} // namespace

juce::String toJsonString (const juce::ValueTree& tree, int maximumDecimalPlaces, int initialIndentLevel)
{
    if (!tree.isValid())
        return {};

    juce::MemoryOutputStream out;
    // A negative indent level is clamped to zero.
    shared::JsonWriter (out, maximumDecimalPlaces).write (treeToVar (tree), juce::jmax (0, initialIndentLevel));
    return out.toUTF8();
}

juce::ValueTree fromJsonString (const juce::String& text, juce::Identifier rootType)
{
    // A null type cannot name the root, so the text is not even parsed.
    if (rootType.isNull())
        return {};

    juce::var parsed;
    const auto parse = parseBoundedJson (text, parsed);

    if (parse.failed())
    {
        juce::Logger::writeToLog (parse.getErrorMessage());
        return {};
    }

    // A top-level array or scalar gives an invalid tree, and only a parse failure writes a log
    // line.
    if (auto* object = parsed.getDynamicObject())
        return objectToTree (*object, rootType);

    return {};
}
} // namespace shared::ValueTreeHelpers
