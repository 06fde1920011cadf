/*
 * Decodes DNS-SD escapes in a name, and splits an unescaped full service name into instance, type
 * and domain by finding its dots from the end.
 */
#include "dns/ServiceName.h"

#include <cctype>
#include <stdexcept>

namespace Dolby
{
namespace DNS
{

namespace
{
bool isDigit (char character)
{
    return std::isdigit (static_cast<unsigned char> (character)) != 0;
}
} // namespace

std::string ServiceName::Unescape (const std::string& text)
{
    std::string result;
    result.reserve (text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 >= text.size())
        {
            result += text[i];
            continue;
        }
        // Three digits need i + 3 inside the text; "a\046b" gives "a.b", while a value above 255
        // such as "\300" falls through, keeps the "3" as the escaped character and leaves "00" as
        // plain text, giving "300".
        if (i + 3 < text.size() && isDigit (text[i + 1]) && isDigit (text[i + 2]) && isDigit (text[i + 3]))
        {
            const int value = (text[i + 1] - '0') * 100 + (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
            if (value <= 255)
            {
                result += static_cast<char> (value);
                i += 3;
                continue;
            }
        }
        result += text[i + 1];
        ++i;
    }
    return result;
}

ServiceName ServiceName::Split (const std::string& fullName)
{
    // The last character is dropped whatever it is, on the assumption that it is the final dot.
    const std::string name = fullName.empty() ? fullName : fullName.substr (0, fullName.size() - 1);
    const size_t domainDot = name.rfind ('.');
    // Each search starts one before the previous dot, and a dot at index 0 ends the search.
    // Example: "My TV._dlb-comms-srv._tcp.local." gives instance "My TV", type "_dlb-comms-srv"
    // and domain "local"; the protocol is not kept.
    const size_t protocolDot =
        domainDot == std::string::npos || domainDot == 0 ? std::string::npos : name.rfind ('.', domainDot - 1);
    const size_t typeDot =
        protocolDot == std::string::npos || protocolDot == 0 ? std::string::npos : name.rfind ('.', protocolDot - 1);
    if (typeDot == std::string::npos)
        throw std::runtime_error ("Invalid reg key");
    return ServiceName{name.substr (0, typeDot), name.substr (typeDot + 1, protocolDot - typeDot - 1),
                       name.substr (domainDot + 1)};
}

} // namespace DNS
} // namespace Dolby
