#pragma once

#include <string>

namespace Dolby
{
namespace DNS
{

/** The parts of a full DNS-SD service name ("instance.type.protocol.domain."). */
struct ServiceName
{
    std::string instance;
    std::string type;
    std::string domain;

    /** Decodes every DNS-SD escape: a backslash and three decimal digits is that byte, a backslash
        and any other character is that character. */
    static std::string Unescape (const std::string& text);

    /** Splits an unescaped full name from the end: the final dot is dropped, then the last label is
        the domain, the one before it the protocol, the one before that the type, and the rest (dots
        and all) the instance. A runtime error "Invalid reg key" for a name with fewer than three
        dots. */
    static ServiceName Split (const std::string& fullName);
};

} // namespace DNS
} // namespace Dolby
