#include "profiles/ValueTreeJson.h"

#include "profiles/BoundedJson.h"

namespace shared::ValueTreeHelpers
{
namespace
{
constexpr int indentSize = 2;
constexpr const char* lineEnd = "\r\n";
constexpr double largestFixedPointValue = 1.0e15;

//==============================================================================
juce::var treeToVar (const juce::ValueTree& tree)
{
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
/** Writes the layout of JUCE's JSON formatter, but keeps text outside ASCII as UTF-8 (JUCE 7
    escapes it as \u, and its parser cannot read escaped surrogate pairs back) and honours the
    decimal-place limit. */
class JsonWriter
{
public:
    JsonWriter (juce::MemoryOutputStream& output, int decimalPlaces)
        : out (output)
        , maximumDecimalPlaces (decimalPlaces)
    {
    }

    void write (const juce::var& v, int indent)
    {
        if (v.isString())
            writeString (v.toString());
        else if (v.isBool())
            out << (static_cast<bool> (v) ? "true" : "false");
        else if (v.isInt() || v.isInt64())
            out << v.toString();
        else if (v.isDouble())
            writeDouble (static_cast<double> (v));
        else if (auto* array = v.getArray())
            writeArray (*array, indent);
        else if (auto* object = v.getDynamicObject())
            writeObject (*object, indent);
        else
            out << "null"; // void, undefined, and kinds JSON cannot hold
    }

private:
    void writeDouble (double d)
    {
        if (!std::isfinite (d))
        {
            out << "null";
            return;
        }

        // Whole digits beyond 64 bits overflow JUCE's number parser, so readers refuse them:
        // large values are written the way JUCE writes them, with an exponent.
        if (maximumDecimalPlaces <= 0 || std::abs (d) >= largestFixedPointValue)
        {
            out << juce::var (d).toString();
            return;
        }

        auto text = juce::String (d, maximumDecimalPlaces);

        if (text.containsChar ('.'))
        {
            text = text.trimCharactersAtEnd ("0");

            if (text.endsWithChar ('.'))
                text << '0';
        }

        out << text;
    }

    void writeString (const juce::String& text)
    {
        out << '"';

        for (auto p = text.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            switch (c)
            {
                case '"':
                    out << "\\\"";
                    break;
                case '\\':
                    out << "\\\\";
                    break;
                case '\b':
                    out << "\\b";
                    break;
                case '\f':
                    out << "\\f";
                    break;
                case '\t':
                    out << "\\t";
                    break;
                case '\r':
                    out << "\\r";
                    break;
                case '\n':
                    out << "\\n";
                    break;
                default:
                    if (c < 32)
                        out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                    else
                        out << juce::String::charToString (c);
                    break;
            }
        }

        out << '"';
    }

    void writeArray (const juce::Array<juce::var>& array, int indent)
    {
        out << '[';

        if (!array.isEmpty())
        {
            out << lineEnd;

            for (int i = 0; i < array.size(); ++i)
            {
                out.writeRepeatedByte (' ', (size_t) (indent + indentSize));
                write (array.getReference (i), indent + indentSize);
                out << (i < array.size() - 1 ? "," : "") << lineEnd;
            }

            out.writeRepeatedByte (' ', (size_t) indent);
        }

        out << ']';
    }

    void writeObject (juce::DynamicObject& object, int indent)
    {
        out << '{' << lineEnd;
        const auto& properties = object.getProperties();

        for (int i = 0; i < properties.size(); ++i)
        {
            out.writeRepeatedByte (' ', (size_t) (indent + indentSize));
            writeString (properties.getName (i).toString());
            out << ": ";
            write (properties.getValueAt (i), indent + indentSize);
            out << (i < properties.size() - 1 ? "," : "") << lineEnd;
        }

        out.writeRepeatedByte (' ', (size_t) indent);
        out << '}';
    }

    juce::MemoryOutputStream& out;
    const int maximumDecimalPlaces;
};

//==============================================================================
juce::ValueTree objectToTree (juce::DynamicObject& object, const juce::Identifier& type)
{
    juce::ValueTree tree (type);
    const auto& members = object.getProperties();

    for (int i = 0; i < members.size(); ++i)
    {
        const auto name = members.getName (i);
        const auto& value = members.getValueAt (i);

        if (name.isNull())
            continue;

        if (auto* array = value.getArray())
        {
            for (const auto& element : *array)
            {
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
    JsonWriter (out, maximumDecimalPlaces).write (treeToVar (tree), juce::jmax (0, initialIndentLevel));
    return out.toUTF8();
}

juce::ValueTree fromJsonString (const juce::String& text, juce::Identifier rootType)
{
    if (rootType.isNull())
        return {};

    juce::var parsed;
    const auto parse = parseBoundedJson (text, parsed);

    if (parse.failed())
    {
        juce::Logger::writeToLog (parse.getErrorMessage());
        return {};
    }

    if (auto* object = parsed.getDynamicObject())
        return objectToTree (*object, rootType);

    return {};
}
} // namespace shared::ValueTreeHelpers
