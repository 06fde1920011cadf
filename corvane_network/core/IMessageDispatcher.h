#pragma once

#include "core/NetworkMessage.h"

namespace corvane::network
{
/** The receiver of the payloads that a transport (a TCP link, the datagram receiver) reads. */
class IMessageDispatcher
{
public:
    virtual ~IMessageDispatcher() = default;

    /** Takes one received message; the transport reuses its buffer afterwards, so an
        implementation copies what it keeps. May be called from any thread. */
    virtual void dispatch (const NetworkMessage& message) = 0;
};
} // namespace corvane::network
