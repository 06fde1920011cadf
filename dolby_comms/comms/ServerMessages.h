#pragma once

#include "comms/AccessError.h"
#include "comms/Client.h"
#include "comms/ConnectResponse.h"
#include "comms/Item.h"
#include "comms/MessageType.h"
#include "comms/RequestId.h"

#include <string>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** The frames the item server sends, each built whole. */
namespace ServerMessages
{
std::string ClientIdFrame (std::uint32_t client);
std::string ProtocolError (ConnectResponse response);
std::string AccessErrorFrame (RequestId request, AccessError error, Item::Id id);
std::string WriteInfo (RequestId request, Item::Id id, const std::vector<Client::WriteAccess>& holders);

/** SUBSCRIBED or UPDATED: the request, the status, the id and one entry (channel, blob) per item. */
std::string ItemList (MessageType type, RequestId request, unsigned status, Item::Id id,
                      const std::vector<const Item*>& items);

/** Rewrites the request id of a frame built above, which stands right after the type. */
void SetRequestId (std::string& frame, RequestId request);
} // namespace ServerMessages

} // namespace Comms
} // namespace Dolby
