#pragma once

#include <cstdint>

namespace Dolby
{
namespace Comms
{

/** The four ASCII characters of a message type, read as a big-endian 32-bit value. */
constexpr std::uint32_t fourCharacterCode (const char (&text)[5])
{
    return (static_cast<std::uint32_t> (static_cast<unsigned char> (text[0])) << 24) |
           (static_cast<std::uint32_t> (static_cast<unsigned char> (text[1])) << 16) |
           (static_cast<std::uint32_t> (static_cast<unsigned char> (text[2])) << 8) |
           static_cast<std::uint32_t> (static_cast<unsigned char> (text[3]));
}

/** The type of a frame of the renderer link. */
enum class MessageType : std::uint32_t
{
    HELLO = fourCharacterCode ("Cmms"),
    CLIENT_ID = fourCharacterCode ("ClId"),
    PROTOCOL_ERROR = fourCharacterCode ("ProE"),
    DESC = fourCharacterCode ("Desc"),
    SUBSCRIBE = fourCharacterCode ("Subs"),
    SUBSCRIBED = fourCharacterCode ("Subd"),
    UPDATED = fourCharacterCode ("Updd"),
    WRITE_REQ = fourCharacterCode ("WrRq"),
    ACCESS_ERROR = fourCharacterCode ("AccE"),
    WRITE_ACCESS_REQ = fourCharacterCode ("WARq"),
    WRITE_ACCESS_RELEASE = fourCharacterCode ("WARl"),
    WRITE_INFO_REQ = fourCharacterCode ("WIRq"),
    WRITE_INFO = fourCharacterCode ("WInf"),
    TOUCH = fourCharacterCode ("Tou1"),
    UNTOUCH = fourCharacterCode ("Tou0"),
    BYE = fourCharacterCode ("Bye!")
};

/** The type's name, or "-- Unexpected MessageType --" for a value that names none. */
const char* ToString (MessageType type);

} // namespace Comms
} // namespace Dolby
