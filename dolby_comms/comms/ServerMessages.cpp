/*
 * Builds the item server's frames: each function writes the message type and then its fields in a
 * fixed order into a fresh MessageWriter, and returns the finalized bytes as a string.
 * SetRequestId patches the request id of a frame already built, so one frame can be sent again
 * under another request.
 */
#include "comms/ServerMessages.h"

#include "comms/ItemClient.h"
#include "comms/MessageWriter.h"

namespace Dolby
{
namespace Comms
{
namespace ServerMessages
{

namespace
{
std::string finish (MessageWriter& writer)
{
    // The frame is copied into the returned string, so it outlives the writer.
    const auto frame = writer.Finalize();
    return std::string (frame.first, frame.second);
}

// Byte offset of the four-byte request id in frames that carry one.
constexpr size_t requestIdOffset = 8;
} // namespace

std::string ClientIdFrame (std::uint32_t client)
{
    MessageWriter writer;
    writer.Write (MessageType::CLIENT_ID);
    writer.Write (static_cast<unsigned> (client));
    return finish (writer);
}

std::string ProtocolError (ConnectResponse response)
{
    MessageWriter writer;
    writer.Write (MessageType::PROTOCOL_ERROR);
    writer.Write (response);
    return finish (writer);
}

std::string AccessErrorFrame (RequestId request, AccessError error, Item::Id id)
{
    MessageWriter writer;
    writer.Write (MessageType::ACCESS_ERROR);
    writer.Write (request);
    writer.Write (error);
    writer.Write (id);
    return finish (writer);
}

std::string WriteInfo (RequestId request, Item::Id id, const std::vector<Client::WriteAccess>& holders)
{
    MessageWriter writer;
    writer.Write (MessageType::WRITE_INFO);
    writer.Write (request);
    writer.Write (id);
    // The count precedes the holders so the reader knows how many entries follow.
    writer.Write (static_cast<unsigned> (holders.size()));
    for (const auto holder : holders)
        writer.Write (holder);
    return finish (writer);
}

std::string ItemList (MessageType type, RequestId request, unsigned status, Item::Id id,
                      const std::vector<const Item*>& items)
{
    MessageWriter writer;
    writer.Write (type);
    writer.Write (request);
    writer.Write (status);
    writer.Write (id);
    writer.Write (static_cast<unsigned> (items.size()));
    for (const Item* item : items)
        ItemClient::AddToItemsWrite (writer, *item);
    return finish (writer);
}

void SetRequestId (std::string& frame, RequestId request)
{
    const unsigned value = request.Get();
    // Writes the id big-endian over bytes 8 to 11: 0x01020304 becomes 01 02 03 04. The frame must
    // already hold those bytes.
    for (int i = 0; i < 4; ++i)
        frame[requestIdOffset + static_cast<size_t> (i)] = static_cast<char> ((value >> (24 - 8 * i)) & 0xFF);
}

} // namespace ServerMessages
} // namespace Comms
} // namespace Dolby
