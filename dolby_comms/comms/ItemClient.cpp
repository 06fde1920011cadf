/*
 * Speaks the item protocol over one connection. After connecting it sends HELLO with the library
 * and protocol versions and the description, and only a CLIENT_ID reply completes the handshake.
 * Incoming bytes collect in a reader that splits them into frames, and each frame's type is
 * dispatched to the matching receive callback. Each outgoing request is built in a fresh
 * MessageWriter and sent as one frame. handshakeDone is set by CLIENT_ID and cleared on
 * disconnect; it gates both incoming item messages and sending BYE.
 */
#include "comms/ItemClient.h"

#include "comms/ClientProtocolVersion.h"
#include "comms/Version.h"

#include <stdexcept>

namespace Dolby
{
namespace Comms
{

ItemClient::ItemClient (const ItemFactory* itemFactory, std::string clientDescription)
    : factory (itemFactory)
    , description (std::move (clientDescription))
{
}

ItemClient::~ItemClient() = default;

void ItemClient::Connect (const Address& address, unsigned timeoutMs)
{
    // Passes host and port on to the connection layer unchanged.
    Comms_Connection::Client::Connect (Comms_Connection::Address{address.host, address.port}, timeoutMs);
}

void ItemClient::SendFrame (MessageWriter& writer)
{
    // Finalize yields the frame as a data pointer and size pair, which is wrapped into a Buffer
    // for Send.
    const auto frame = writer.Finalize();
    Send (Comms_Connection::Buffer{frame.first, frame.second});
}

void ItemClient::SendSimple (MessageType type)
{
    MessageWriter writer;
    writer.Write (type);
    SendFrame (writer);
}

void ItemClient::Connected()
{
    // Drops leftover bytes from an earlier connection, so the first frame is read from its start.
    reader.Clear();
    const ClientProtocolVersion protocol = ClientProtocolVersion::Current();
    MessageWriter writer;
    writer.Write (MessageType::HELLO);
    writer.Write (Version::GetMajor());
    writer.Write (Version::GetMinor());
    writer.Write (protocol.majorVersion);
    writer.Write (protocol.minorVersion);
    writer.Write (description);
    SendFrame (writer);
}

void ItemClient::ConnectFailed (Comms_Connection::Client::ConnectResult result)
{
    // Maps connection results 0 to 4 onto the response one above them, e.g. result 2 becomes
    // response 3; any larger result becomes CONNECT_FAILED.
    ReceiveConnectResponse (result <= 4 ? static_cast<ConnectResponse> (result + 1) : ConnectResponse::CONNECT_FAILED);
}

void ItemClient::Disconnected (bool)
{
    // Clearing the flag makes the next connection's CLIENT_ID valid again and stops BYE from being
    // sent over a closed link.
    handshakeDone.exchange (false);
    reader.Clear();
}

bool ItemClient::SendDisconnectRequest()
{
    // Returns false without sending anything when the handshake has not completed, so the caller
    // knows that no BYE went out.
    if (!handshakeDone.load())
        return false;
    SendSimple (MessageType::BYE);
    return true;
}

void ItemClient::ReceiveData (const Comms_Connection::Buffer& data)
{
    // Appending before parsing lets a frame split across reads wait until HasMessage sees all of
    // it, while several frames in one read are all handled by the loop.
    reader.Append (data.data, static_cast<size_t> (data.size));
    while (reader.HasMessage())
    {
        MessageType type;
        reader.Read (type);
        // False means the session is ending, so the rest of the buffered bytes is dropped.
        if (!Dispatch (type))
        {
            reader.Clear();
            return;
        }
        // Skips whatever the handler left unread, so a frame holding more than was parsed does not
        // shift the next frame.
        reader.SkipToFrameEnd();
    }
}

bool ItemClient::Dispatch (MessageType type)
{
    if (type == MessageType::CLIENT_ID)
    {
        // exchange sets the flag and returns its old value, so a second CLIENT_ID on one
        // connection throws instead of completing twice.
        if (handshakeDone.exchange (true))
            throw std::runtime_error ("unexpected message type CLIENT_ID");
        // The client id value is read and discarded.
        reader.ReadUInt32();
        ReceiveConnectResponse (ConnectResponse::COMPLETED);
        return true;
    }
    if (type == MessageType::PROTOCOL_ERROR)
    {
        ConnectResponse response;
        reader.Read (response);
        // The renderer refused us: close first, so that an owner woken by the response finds the
        // connection on its way down and a new Connect is not ignored.
        CloseConnection();
        ReceiveConnectResponse (response);
        return false;
    }
    // Any other message before CLIENT_ID, e.g. UPDATED arriving first, closes the connection,
    // reports HANDSHAKE_FAILED and throws out of ReceiveData.
    if (!handshakeDone.load())
    {
        CloseConnection();
        ReceiveConnectResponse (ConnectResponse::HANDSHAKE_FAILED);
        throw std::runtime_error (std::string ("handshake failed: ") + ToString (type) + " before CLIENT_ID");
    }

    switch (type)
    {
        case MessageType::SUBSCRIBED:
        case MessageType::UPDATED:
        {
            // SUBSCRIBED and UPDATED share one layout: request, status, then the items; only the
            // callback differs.
            RequestId request;
            reader.Read (request);
            const unsigned status = reader.ReadUInt32();
            auto items = ReadItems();
            if (type == MessageType::SUBSCRIBED)
                Receive (std::move (items), request, status);
            else
                Updated (std::move (items), request, status);
            return true;
        }
        case MessageType::ACCESS_ERROR:
        {
            RequestId request;
            AccessError error;
            Item::Id id;
            reader.Read (request);
            reader.Read (error);
            reader.Read (id);
            ReceiveError (error, request, id);
            return true;
        }
        case MessageType::WRITE_INFO:
        {
            RequestId request;
            Item::Id id;
            reader.Read (request);
            reader.Read (id);
            const unsigned count = reader.ReadUInt32();
            // Checks the count against at least 4 bytes per entry before a vector of that size is
            // built.
            reader.CheckCount (count, 4);
            std::vector<Dolby::Comms::Client::WriteAccess> access (count);
            for (auto& holder : access)
                reader.Read (holder);
            ReceiveWriteAccess (id, access, request);
            return true;
        }
        default:
            // Any type not handled above throws, which leaves ReceiveData without skipping the
            // frame.
            throw std::runtime_error ("unknown message type");
    }
}

std::vector<std::unique_ptr<Item>> ItemClient::ReadItems()
{
    Item::Id id;
    reader.Read (id);
    const unsigned count = reader.ReadUInt32();
    // Every entry holds at least a channel index and a blob length.
    reader.CheckCount (count, 8);

    std::vector<std::unique_ptr<Item>> items;
    // The reserve follows CheckCount, so its size is bounded by the data received.
    items.reserve (count);
    for (unsigned i = 0; i < count; ++i)
    {
        const unsigned channel = reader.ReadUInt32();
        // Every entry of one message shares the id and differs only in channel; the factory picks
        // the class from id and channel.
        auto item = factory->CreateItem (id, channel);
        if (item == nullptr)
            throw std::runtime_error ("unknown item id " + std::to_string (id));
        const unsigned length = reader.ReadUInt32();
        // The next length bytes of the frame are the item's serialized blob.
        const char* blob = reader.GetData (length);
        ItemSerialization::Deserialize (*item, blob, length);
        items.push_back (std::move (item));
    }
    return items;
}

// Writes only the header, and the count comes before the entries: the caller must then call
// AddToItemsWrite exactly count times before sending the frame.
void ItemClient::StartItemsWrite (MessageWriter& writer, Item::Id id, unsigned count, RequestId request)
{
    writer.Write (MessageType::WRITE_REQ);
    writer.Write (request);
    writer.Write (id);
    writer.Write (count);
}

void ItemClient::AddToItemsWrite (MessageWriter& writer, const Item& item)
{
    // Each entry is the channel index, followed by the item serialized straight into the size
    // bytes that WriteData returns.
    writer.Write (static_cast<unsigned> (item.GetChannelIndex()));
    const size_t size = ItemSerialization::GetSerializationSize (item);
    ItemSerialization::Serialize (item, writer.WriteData (size), size);
}

// A SUBSCRIBED reply is handed to Receive along with the request id it carries.
void ItemClient::Subscribe (Item::Id id, RequestId request)
{
    MessageWriter writer;
    writer.Write (MessageType::SUBSCRIBE);
    writer.Write (request);
    writer.Write (id);
    SendFrame (writer);
}

// The new description is not stored, so the HELLO on a later reconnect still carries the one given
// at construction.
void ItemClient::WriteClientDescription (std::string newDescription)
{
    MessageWriter writer;
    writer.Write (MessageType::DESC);
    writer.Write (newDescription);
    SendFrame (writer);
}

void ItemClient::Touch (unsigned long channel)
{
    MessageWriter writer;
    writer.Write (MessageType::TOUCH);
    writer.Write (static_cast<unsigned> (channel));
    SendFrame (writer);
}

void ItemClient::Untouch (unsigned long channel)
{
    MessageWriter writer;
    writer.Write (MessageType::UNTOUCH);
    writer.Write (static_cast<unsigned> (channel));
    SendFrame (writer);
}

namespace
{
// Shared layout of acquire and release requests: type, request, id, then the channel set.
void writeAccessRequest (MessageWriter& writer, MessageType type, Item::Id id, const std::set<unsigned long>& channels,
                         RequestId request)
{
    writer.Write (type);
    writer.Write (request);
    writer.Write (id);
    writer.Write (channels);
}
} // namespace

void ItemClient::AcquireWriteAccess (Item::Id id, const std::set<unsigned long>& channels, RequestId request)
{
    MessageWriter writer;
    writeAccessRequest (writer, MessageType::WRITE_ACCESS_REQ, id, channels, request);
    SendFrame (writer);
}

void ItemClient::ReleaseWriteAccess (Item::Id id, const std::set<unsigned long>& channels, RequestId request)
{
    MessageWriter writer;
    writeAccessRequest (writer, MessageType::WRITE_ACCESS_RELEASE, id, channels, request);
    SendFrame (writer);
}

// Asks who holds each channel of the item; a WRITE_INFO reply goes to ReceiveWriteAccess.
void ItemClient::InspectWriteAccess (Item::Id id, RequestId request)
{
    MessageWriter writer;
    writer.Write (MessageType::WRITE_INFO_REQ);
    writer.Write (request);
    writer.Write (id);
    SendFrame (writer);
}

} // namespace Comms
} // namespace Dolby
