/*
 * Writes a walk as indented YAML-like text. YamlScopes decides for each key whether it follows an
 * item's "-" on the same line or starts a new line at four spaces per open non-list scope. Only
 * the outermost close ends the line. Example: key "a", key "b", int 1, end(), end() gives "a:\n
 * b: 1\n".
 */
#include "serialization/YamlOutputArchive.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace Dolby
{
namespace Comms_Serialization
{

YamlOutputArchive::YamlOutputArchive (std::ostream& output)
    : stream (output)
{
}

Archive& YamlOutputArchive::end()
{
    if (!scopes.empty() && scopes.close())
        stream << '\n' << std::flush;
    return *this;
}

Archive& YamlOutputArchive::process (const char* key)
{
    // A list's count is written as " []" when it is zero, and otherwise shows in its item lines.
    if (std::strcmp (key, "size") == 0)
    {
        // The enclosing key becomes a list scope that adds no indentation, so its item lines sit
        // at the enclosing level plus the "  -" prefix.
        scopes.openCount();
        return *this;
    }

    if (!scopes.empty())
    {
        // The first key of an item stays on its "  -" line, so "elem" followed by key "x" gives "
        // - x:".
        if (scopes.innermost() == YamlScopes::ITEM)
            stream << ' ';
        else
            stream << '\n' << std::flush << std::string (scopes.indentation(), ' ');
    }

    if (std::strcmp (key, "elem") == 0)
    {
        stream << "  -";
        scopes.openItem();
        return *this;
    }

    stream << key << ':';
    scopes.openKey();
    return *this;
}

Archive& YamlOutputArchive::process (std::string& value)
{
    return writeValue (value);
}

Archive& YamlOutputArchive::process (float& value)
{
    return writeValue (value);
}

Archive& YamlOutputArchive::process (double& value)
{
    return writeValue (value);
}

Archive& YamlOutputArchive::process (bool& value)
{
    return writeValue (value ? "true" : "false");
}

Archive& YamlOutputArchive::process (int& value)
{
    return writeValue (value);
}

Archive& YamlOutputArchive::process (long long& value)
{
    return writeValue (value);
}

Archive& YamlOutputArchive::process (unsigned int& value)
{
    // A nonzero count writes nothing; the reader counts the item lines instead.
    if (!scopes.empty() && scopes.innermost() == YamlScopes::COUNT)
    {
        if (value == 0)
            stream << " []";
        return end();
    }
    return writeValue (value);
}

Archive& YamlOutputArchive::process (unsigned long long& value)
{
    return writeValue (value);
}

Archive& YamlOutputArchive::process (ReferencedData)
{
    throw std::runtime_error ("ReferencedData not supported for YamlOutputArchive");
}

} // namespace Comms_Serialization
} // namespace Dolby
