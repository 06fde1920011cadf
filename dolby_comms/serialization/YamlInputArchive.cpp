/*
 * Parses the text YamlOutputArchive writes by replaying the writer's steps. Each key call consumes
 * the line break and indentation the writer would have emitted, then the key and colon, and each
 * value reads the rest of its line. YamlScopes mirrors the writer's stack so that indentation and
 * item prefixes match. position never passes length, which keeps the unsigned length - position
 * checks from wrapping. List counts are not stored in the text, so the "size" key derives them
 * from " []" or by counting item lines ahead.
 */
#include "serialization/YamlInputArchive.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace Dolby
{
namespace Comms_Serialization
{

namespace
{
const char emptyListMarker[] = " []";
} // namespace

YamlInputArchive::YamlInputArchive (const char* data, size_t size)
    : text (data)
    , length (size)
{
}

bool YamlInputArchive::atEndOfInputArchive() const
{
    for (size_t i = position; i < length; ++i)
        if (text[i] != '\n')
            return false;
    return true;
}

// line and lineStart only feed where(). consumeEmptyListMarker and untilLineEnd move position
// directly, which keeps the line count right because neither crosses a newline.
void YamlInputArchive::advance()
{
    if (text[position] == '\n')
    {
        ++line;
        lineStart = position + 1;
    }
    ++position;
}

std::string YamlInputArchive::where() const
{
    return std::to_string (line) + " position " + std::to_string (position - lineStart);
}

void YamlInputArchive::expect (int character)
{
    if (position >= length || text[position] != static_cast<char> (character))
        throw std::runtime_error (std::string ("expected '") + static_cast<char> (character) + "' at " + where());
    advance();
}

void YamlInputArchive::expect (const char* expected)
{
    const size_t size = std::strlen (expected);
    if (length - position < size || std::memcmp (text + position, expected, size) != 0)
        throw std::runtime_error (std::string ("expected '") + expected + "' at line " + where());
    for (size_t i = 0; i < size; ++i)
        advance();
}

void YamlInputArchive::expectLineEnd()
{
    if (position >= length || text[position] != '\n')
        throw std::runtime_error ("expected end-of-line at line " + where());
    advance();
}

bool YamlInputArchive::consumeEmptyListMarker()
{
    const size_t size = sizeof (emptyListMarker) - 1;
    if (length - position < size || std::memcmp (text + position, emptyListMarker, size) != 0)
        return false;
    position += size;
    return true;
}

std::string YamlInputArchive::untilLineEnd()
{
    const size_t start = position;
    while (position < length && text[position] != '\n')
        ++position;
    return std::string (text + start, position - start);
}

unsigned YamlInputArchive::countElems() const
{
    // Item lines of one list share the indentation of the first; deeper lines belong to an item.
    unsigned count = 0;
    size_t itemIndent = 0;
    size_t at = position;
    while (at < length && text[at] == '\n')
    {
        size_t indent = 0;
        ++at;
        while (at + indent < length && text[at + indent] == ' ')
            ++indent;
        const bool isItem = at + indent < length && text[at + indent] == '-';
        // Example: "\n  - 1\n  - 2\nnext:" sets itemIndent to 2, counts both item lines and stops
        // at "next:" with indent 0. A first line that is not an item gives count 0.
        if (count == 0)
        {
            if (!isItem)
                return 0;
            itemIndent = indent;
            ++count;
        }
        else if (indent < itemIndent || (indent == itemIndent && !isItem))
        {
            break;
        }
        else if (indent == itemIndent)
        {
            ++count;
        }
        while (at < length && text[at] != '\n')
            ++at;
    }
    return count;
}

Archive& YamlInputArchive::end()
{
    // Only the outermost close ends a line; a " []" found there tells the next "size" key that its
    // count is zero.
    if (!scopes.empty() && scopes.close())
    {
        if (consumeEmptyListMarker())
            emptyList = true;
        expectLineEnd();
    }
    return *this;
}

Archive& YamlInputArchive::process (const char* key)
{
    // No count is read from the text here; pendingCount carries it to the following unsigned int
    // read.
    if (std::strcmp (key, "size") == 0)
    {
        scopes.openCount();
        if (consumeEmptyListMarker())
            pendingCount = 0;
        else if (emptyList)
        {
            emptyList = false;
            pendingCount = 0;
        }
        else
            pendingCount = countElems();
        return *this;
    }

    // Once " []" has been seen, only a "size" key may come next.
    if (emptyList)
        throw std::runtime_error ("unexpected []");

    if (!scopes.empty())
    {
        // Inside a fresh item the writer put a single space after "  -"; elsewhere it started a
        // new line at the scopes' indentation.
        if (scopes.innermost() == YamlScopes::ITEM)
            expect (' ');
        else
        {
            if (consumeEmptyListMarker())
                emptyList = true;
            expectLineEnd();
            expect (std::string (scopes.indentation(), ' ').c_str());
        }
    }

    if (std::strcmp (key, "elem") == 0)
    {
        expect ("  -");
        scopes.openItem();
        return *this;
    }

    for (const char* character = key; *character != '\0'; ++character)
        expect (*character);
    expect (':');
    scopes.openKey();
    return *this;
}

template <typename T> Archive& YamlInputArchive::readValue (T& value)
{
    expect (' ');
    // The whole rest of the line goes to the stream, and whatever follows the parsed value is
    // dropped with it.
    std::istringstream stream (untilLineEnd());
    stream >> value;
    return end();
}

Archive& YamlInputArchive::process (std::string& value)
{
    expect (' ');
    value = untilLineEnd();
    return end();
}

Archive& YamlInputArchive::process (float& value)
{
    return readValue (value);
}

Archive& YamlInputArchive::process (double& value)
{
    return readValue (value);
}

Archive& YamlInputArchive::process (bool& value)
{
    expect (' ');
    // Only the exact text "true" gives true; any other text gives false.
    value = untilLineEnd() == "true";
    return end();
}

Archive& YamlInputArchive::process (int& value)
{
    return readValue (value);
}

Archive& YamlInputArchive::process (long long& value)
{
    return readValue (value);
}

Archive& YamlInputArchive::process (unsigned int& value)
{
    // A list count takes pendingCount and consumes no text.
    if (!scopes.empty() && scopes.innermost() == YamlScopes::COUNT)
    {
        value = pendingCount;
        return end();
    }
    return readValue (value);
}

Archive& YamlInputArchive::process (unsigned long long& value)
{
    return readValue (value);
}

Archive& YamlInputArchive::process (ReferencedData)
{
    throw std::runtime_error ("ReferencedData not supported for YamlInputArchive");
}

} // namespace Comms_Serialization
} // namespace Dolby
