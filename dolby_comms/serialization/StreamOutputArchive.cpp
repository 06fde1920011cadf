/*
 * Prints a walk as text for reading. Each key goes on its own line, indented two spaces per
 * enclosing open key, and each value follows its colon directly. A value closes its key, and the
 * line ends when the outermost key closes. Example: key "a", key "b", int 1, end(), end() gives
 * "a:\n  b:1\n".
 */
#include "serialization/StreamOutputArchive.h"

#include <stdexcept>
#include <string>

namespace Dolby
{
namespace Comms_Serialization
{

StreamOutputArchive::StreamOutputArchive (std::ostream& output)
    : stream (output)
{
}

Archive& StreamOutputArchive::end()
{
    // An end() with no open key is ignored rather than driving openKeys negative.
    if (openKeys > 0 && --openKeys == 0)
        stream << '\n' << std::flush;
    return *this;
}

Archive& StreamOutputArchive::process (const char* key)
{
    if (openKeys > 0)
        stream << '\n' << std::flush << std::string (static_cast<size_t> (openKeys) * 2, ' ');
    ++openKeys;
    stream << key << ':';
    return *this;
}

Archive& StreamOutputArchive::process (std::string& value)
{
    return writeValue (value);
}

Archive& StreamOutputArchive::process (float& value)
{
    return writeValue (value);
}

Archive& StreamOutputArchive::process (double& value)
{
    return writeValue (value);
}

Archive& StreamOutputArchive::process (bool& value)
{
    return writeValue (value ? "true" : "false");
}

Archive& StreamOutputArchive::process (int& value)
{
    return writeValue (value);
}

Archive& StreamOutputArchive::process (long long& value)
{
    return writeValue (value);
}

Archive& StreamOutputArchive::process (unsigned int& value)
{
    return writeValue (value);
}

Archive& StreamOutputArchive::process (unsigned long long& value)
{
    return writeValue (value);
}

// Raw byte blocks have no text form here, so any walk containing one throws.
Archive& StreamOutputArchive::process (ReferencedData)
{
    throw std::runtime_error ("ReferencedData not supported for StreamOutputArchive");
}

} // namespace Comms_Serialization
} // namespace Dolby
