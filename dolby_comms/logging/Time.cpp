/*
 * Reads the calendar time in whole seconds and formats it as local time.
 */
#include "logging/Time.h"

#include <ctime>

namespace Dolby
{
namespace Comms_Logging
{

long Time::now()
{
    return static_cast<long> (std::time (nullptr));
}

std::string Time::format (long time)
{
    const std::time_t t = static_cast<std::time_t> (time);
    std::tm local{};
    // A time that cannot be converted formats as an empty string.
    if (localtime_r (&t, &local) == nullptr)
        return {};
    char text[64];
    // "%F %T" gives the year-month-day date and the hours:minutes:seconds time, 19 characters in
    // all, well within the buffer; strftime returns 0 when the text does not fit.
    const size_t length = std::strftime (text, sizeof (text), "%F %T", &local);
    return std::string (text, length);
}

} // namespace Comms_Logging
} // namespace Dolby
