#pragma once

#include "comms/ClientId.h"
#include "comms/RequestId.h"

namespace Dolby
{
namespace Comms
{

/** A client's request number together with the client that sent it. */
struct ClientRequestId
{
    RequestId request;
    ClientId client;
};

} // namespace Comms
} // namespace Dolby
