/*
 * Turns each message type into its enumerator name for logs and errors. Values read from the wire
 * are cast without checking, so any 32-bit value can arrive here.
 */
#include "comms/MessageType.h"

namespace Dolby
{
namespace Comms
{

const char* ToString (MessageType type)
{
    switch (type)
    {
        case MessageType::HELLO:
            return "HELLO";
        case MessageType::CLIENT_ID:
            return "CLIENT_ID";
        case MessageType::PROTOCOL_ERROR:
            return "PROTOCOL_ERROR";
        case MessageType::DESC:
            return "DESC";
        case MessageType::SUBSCRIBE:
            return "SUBSCRIBE";
        case MessageType::SUBSCRIBED:
            return "SUBSCRIBED";
        case MessageType::UPDATED:
            return "UPDATED";
        case MessageType::WRITE_REQ:
            return "WRITE_REQ";
        case MessageType::ACCESS_ERROR:
            return "ACCESS_ERROR";
        case MessageType::WRITE_ACCESS_REQ:
            return "WRITE_ACCESS_REQ";
        case MessageType::WRITE_ACCESS_RELEASE:
            return "WRITE_ACCESS_RELEASE";
        case MessageType::WRITE_INFO_REQ:
            return "WRITE_INFO_REQ";
        case MessageType::WRITE_INFO:
            return "WRITE_INFO";
        case MessageType::TOUCH:
            return "TOUCH";
        case MessageType::UNTOUCH:
            return "UNTOUCH";
        case MessageType::BYE:
            return "BYE";
    }
    // Reached for any value that is none of the sixteen enumerators, for example a type code from
    // the peer that this side does not know.
    return "-- Unexpected MessageType --";
}

} // namespace Comms
} // namespace Dolby
