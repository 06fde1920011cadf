#pragma once

#include "core/BaseMessage.h"

#include <cstdint>

namespace corvane::network
{
/** A message with the common 22-byte header: type, version, type again, sequence number, a
    reserved double and a reserved word, all big-endian. The base of every catalogue message;
    derived classes add their own fields after the header with addAttribute. */
class CorvaneBaseMessage : public BaseMessage
{
public:
    /** Size of the common header on the wire. */
    static constexpr size_t headerSize = 22;

    /** Builds the header for the given type; every header value starts at 0. */
    explicit CorvaneBaseMessage (unsigned char messageType);
    ~CorvaneBaseMessage() override;

    std::uint32_t version = 0;        ///< 1 on every message the network controller sends
    std::uint32_t sequenceNumber = 0; ///< the sending controller's running count
    double reservedReal = 0.0;        ///< always 0.0
    std::uint32_t reservedWord = 0;   ///< always 0

protected:
    CorvaneBaseMessage (const CorvaneBaseMessage&) = default;
    CorvaneBaseMessage& operator= (const CorvaneBaseMessage&) = default;
};
} // namespace corvane::network
