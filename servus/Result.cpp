/*
 * Positive codes get the C library's strerror text; zero and negative codes get the plain word
 * "result".
 */
#include "servus/Result.h"

#include <cstring>

namespace servus
{
std::string Result::getString() const
{
    return resultCode > 0 ? std::string (std::strerror (resultCode)) : std::string ("result");
}

std::ostream& operator<< (std::ostream& os, const Result& result)
{
    return os << result.getString() << " (" << result.getCode() << ")";
}
} // namespace servus
