/*
 * Turns a finished real-time record back into log text. The constructor reads the first entry, the
 * logger name that begin() wrote; writeTo then walks the remaining entries, using each tag byte to
 * pick the type the matching RtLogger operator stored, and writes each value to the output's line
 * in progress. A zero byte where a tag would be ends the values, since cleared records are
 * zero-filled. Overflow marks and undecodable entries end the line with a fixed text.
 */
#include "logging/RtLoggerParser.h"

#include "logging/Output.h"

#include <cstdint>
#include <cstring>

namespace Dolby
{
namespace Comms_Logging
{

namespace
{
constexpr const char* lineOverflow = "(LINE OVERFLOW)";
constexpr const char* internalError = "(INTERNAL ERROR)";

/** Writes the number stored at the position and moves past it; false when the buffer ends first. */
template <typename T> bool writeNumber (const unsigned char* data, std::size_t& position, Output& output)
{
    // A payload that would run past the buffer is refused rather than read.
    if (position + sizeof (T) > RtLogger::bufferSize)
        return false;
    T value;
    std::memcpy (&value, data + position, sizeof (T));
    position += sizeof (T);
    output.write (value);
    return true;
}
} // namespace

RtLoggerParser::RtLoggerParser (const RtLogger& parsedRecord)
    : record (parsedRecord)
{
    // 's' is a whole name and 'x' a cut one; any other first byte leaves valuesStart at 0, which
    // writeTo reports as an internal error.
    const unsigned char tag = record.data()[0];
    if (tag == 's' || tag == 'x')
    {
        valuesStart = 1;
        name = readText (valuesStart);
    }
}

std::string RtLoggerParser::readText (std::size_t& position) const
{
    const unsigned char* data = record.data();
    const std::size_t start = position;
    // For example, a name "abc" at bytes 1 to 3 has its terminator at 4, so the values start at 5.
    while (position < RtLogger::bufferSize && data[position] != '\0')
        ++position;
    std::string text (reinterpret_cast<const char*> (data + start), position - start);
    // The terminator is skipped only when one was found; a text cut at the buffer end leaves
    // position at bufferSize.
    if (position < RtLogger::bufferSize)
        ++position;
    return text;
}

void RtLoggerParser::writeTo (Output& output) const
{
    const unsigned char* data = record.data();
    // A record always begins with the name; a name cut short leaves no values.
    if (valuesStart == 0 || data[0] == 'x')
    {
        output.write (valuesStart == 0 ? internalError : lineOverflow);
        return;
    }

    std::size_t position = valuesStart;
    while (position < RtLogger::bufferSize && data[position] != '\0')
    {
        bool decoded = true;
        // The position moves past the tag here, so each case reads its payload right after it.
        switch (data[position++])
        {
            case 'h':
                decoded = writeNumber<std::int16_t> (data, position, output);
                break;
            case 't':
                decoded = writeNumber<std::uint16_t> (data, position, output);
                break;
            case 'i':
                decoded = writeNumber<std::int32_t> (data, position, output);
                break;
            case 'u':
                decoded = writeNumber<std::uint32_t> (data, position, output);
                break;
            case 'I':
                decoded = writeNumber<std::int64_t> (data, position, output);
                break;
            case 'U':
                decoded = writeNumber<std::uint64_t> (data, position, output);
                break;
            case 'f':
                decoded = writeNumber<float> (data, position, output);
                break;
            case 'F':
                decoded = writeNumber<double> (data, position, output);
                break;
            case 'c':
                decoded = writeNumber<char> (data, position, output);
                break;
            // Booleans carry no payload; the tag byte itself is the value.
            case '0':
                output.write (false);
                break;
            case '1':
                output.write (true);
                break;
            case 's':
                output.write (readText (position));
                break;
            // The text runs to the buffer end, and nothing can follow it.
            case 'x':
                output.write (readText (position));
                output.write (lineOverflow);
                return;
            // The record had no room for the next value, so nothing after the mark is read.
            case 'X':
                output.write (lineOverflow);
                return;
            default:
                // An unknown tag makes the rest of the buffer unreadable, so the line stops here.
                decoded = false;
                break;
        }
        if (!decoded)
        {
            output.write (internalError);
            return;
        }
    }
    // Set when a value was refused with the buffer full and no mark written, so the loop ended at
    // the buffer end with no sign of the loss.
    if (record.lostValues())
        output.write (lineOverflow);
}

} // namespace Comms_Logging
} // namespace Dolby
