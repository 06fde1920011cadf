/*
 * Runs the server end of the item protocol on top of the connection server. Each accepted socket
 * becomes an ItemClientEndpoint with a fresh client id, recorded in clients, and each complete
 * frame in its reader is dispatched by type. SUBSCRIBE sends the cache's channels and joins
 * subscriptions[id], the set that later receives UPDATED and WRITE_INFO frames. Write requests
 * pass subscription and access checks before their items are decoded and handed to the delegate,
 * whose Update or Refuse answers them; a disconnect drops the endpoint from every set and frees
 * its access.
 */
#include "comms/ItemServer.h"

#include "comms/ItemSerialization.h"
#include "comms/ReceivedRecordingStatus.h"
#include "comms/ReceivedStatus.h"
#include "comms/Recording.h"
#include "comms/ServerMessages.h"

#include <sstream>
#include <stdexcept>

namespace Dolby
{
namespace Comms
{

using namespace Comms_Logging;

namespace
{
Comms_Connection::Buffer bufferOf (const std::string& frame)
{
    return Comms_Connection::Buffer{frame.data(), frame.size()};
}

/** The holder of one channel as the viewing client sees it. */
Client::WriteAccess seenBy (ServerWriteAccess holder, ClientId viewer)
{
    // ANY and UNASSIGNED are tested first, so the viewer is compared only when one client holds
    // the channel: that holder sees ME, everyone else OTHER.
    if (holder.IsAny())
        return Client::ANY;
    if (holder.IsUnassigned())
        return Client::UNASSIGNED;
    return holder.IsHeldBy (viewer) ? Client::ME : Client::OTHER;
}

// One entry per slot, in slot order, so a WRITE_INFO frame lists holders in the order the cache
// keeps them.
std::vector<Client::WriteAccess> holdersSeenBy (const std::vector<ItemCache::AccessControlledItem>& slots,
                                                ClientId viewer)
{
    std::vector<Client::WriteAccess> holders;
    holders.reserve (slots.size());
    for (const auto& slot : slots)
        holders.push_back (seenBy (slot.holder, viewer));
    return holders;
}

std::string textOf (AccessError error)
{
    std::ostringstream stream;
    stream << error;
    return stream.str();
}
} // namespace

ItemServer::ItemServer (const ItemFactory* itemFactory)
    : factory (itemFactory)
{
}

ItemServer::~ItemServer() = default;

// Any previous delegate is destroyed here. A null delegate is allowed, since every call site
// checks for it, and the cache's borrowed pointer is updated to match.
void ItemServer::SetDelegate (std::unique_ptr<ServerDelegate>&& newDelegate)
{
    delegate = std::move (newDelegate);
    if (delegate != nullptr)
        delegate->SetServer (this);
    cache.SetServerDeleagte (delegate.get());
}

// Goes straight into the cache: no subscriber gets a frame, unlike Update.
void ItemServer::WriteToCache (std::unique_ptr<Item>&& item)
{
    cache.Write (std::move (item));
}

ClientId ItemServer::GetClientId (const Comms_Connection::Endpoint& endpoint) const
{
    const auto* client = dynamic_cast<const ItemClientEndpoint*> (&endpoint);
    return client == nullptr ? ClientId() : client->GetClientId();
}

// Post-increment, so ids run 1, 2, 3 in accept order; a disconnect does not give its id back.
ClientId ItemServer::NewClientId()
{
    return ClientId (nextClientId++);
}

ItemClientEndpoint* ItemServer::GetClientConnectionWithId (ClientId client) const
{
    const auto found = clients.find (client);
    return found == clients.end() ? nullptr : found->second;
}

void ItemServer::ServerStarted()
{
    if (delegate != nullptr)
        delegate->ServerStarted();
}

std::unique_ptr<Comms_Connection::Endpoint> ItemServer::CreateEndpoint (Comms_Connection::Socket&& socket,
                                                                        const Comms_Connection::Address& remote)
{
    // The id is assigned at accept time, before any HELLO, so every frame from this socket is tied
    // to a client id.
    const ClientId id = NewClientId();
    DOLBY_COMMS_LOG (logger, INFO) << "assigning client id " << id.Get() << " to socket " << socket.GetFileDescriptor()
                                   << Logger::endl;
    auto endpoint = std::make_unique<ItemClientEndpoint> (std::move (socket), remote, id);
    // The connection layer owns the endpoint; clients keeps a borrowed pointer that
    // DestroyEndpoint erases.
    clients[id] = endpoint.get();
    return endpoint;
}

void ItemServer::DestroyEndpoint (std::unique_ptr<Comms_Connection::Endpoint>&& endpoint)
{
    auto* client = dynamic_cast<ItemClientEndpoint*> (endpoint.get());
    if (client == nullptr)
        return;
    const ClientId id = client->GetClientId();
    // The delegate hears of the disconnect while the id is still in clients and before any access
    // is freed.
    if (delegate != nullptr)
        delegate->ClientDisconnected (id);
    clients.erase (id);

    // The departing endpoint leaves each item's subscriber set before its access is released, so
    // the WRITE_INFO broadcast after a NONE result reaches only the remaining clients; the empty
    // ClientRequestId marks the change as nobody's request.
    for (const Item::Id itemId : cache.GetItemIds())
    {
        subscriptions[itemId].erase (client);
        if (cache.ReleaseAllWriteAccess (id, itemId) == AccessError::NONE)
            ReportWriteAccessChange (itemId, ClientRequestId{});
    }
    // Also clears it from sets of ids the cache does not list, so no set keeps a pointer to the
    // endpoint once it is destroyed.
    for (auto& entry : subscriptions)
        entry.second.erase (client);
}

bool ItemServer::ReceiveFrom (Comms_Connection::Endpoint& endpoint, const Comms_Connection::Buffer& data)
{
    auto* client = dynamic_cast<ItemClientEndpoint*> (&endpoint);
    if (client == nullptr)
        return false;
    MessageReader& reader = client->GetReader();
    // A partial frame stays in the reader until a later chunk completes it; one chunk may also
    // hold several frames.
    reader.Append (data.data, static_cast<size_t> (data.size));
    while (reader.HasMessage())
    {
        // False stops at once, leaving any later frames of this chunk unhandled.
        if (!HandleMessage (*client))
            return false;
        // Steps past whatever the handler left unread, so the next frame starts at its own type
        // field.
        reader.SkipToFrameEnd();
    }
    return true;
}

void ItemServer::HandleWakeUp()
{
    if (delegate != nullptr)
        delegate->HandleWakeUp();
}

bool ItemServer::HandleMessage (ItemClientEndpoint& client)
{
    MessageReader& reader = client.GetReader();
    MessageType type;
    reader.Read (type);
    const ClientId id = client.GetClientId();
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL)
        << "Received message: " << ToString (type) << " from client: " << id.Get() << Logger::endl;
    switch (type)
    {
        case MessageType::BYE:
            return false;
        case MessageType::HELLO:
            return HandleHello (client);
        case MessageType::DESC:
        {
            std::string description;
            reader.Read (description);
            if (delegate != nullptr)
                delegate->ClientDescription (id, description);
            DOLBY_COMMS_LOG (logger, INFO)
                << "description for client id " << id.Get() << ": " << description << Logger::endl;
            return true;
        }
        case MessageType::SUBSCRIBE:
            HandleSubscribe (client);
            return true;
        case MessageType::TOUCH:
        case MessageType::UNTOUCH:
        {
            const unsigned value = reader.ReadUInt32();
            if (delegate != nullptr)
            {
                if (type == MessageType::TOUCH)
                    delegate->Touched (id, value);
                else
                    delegate->Untouched (id, value);
            }
            return true;
        }
        case MessageType::WRITE_ACCESS_REQ:
            HandleWriteAccess (client, true);
            return true;
        case MessageType::WRITE_ACCESS_RELEASE:
            HandleWriteAccess (client, false);
            return true;
        case MessageType::WRITE_INFO_REQ:
            HandleWriteInfoRequest (client);
            return true;
        case MessageType::WRITE_REQ:
            HandleWriteRequest (client);
            return true;
        // Unknown types throw instead of returning false; ReceiveFrom does not catch it.
        default:
            throw std::runtime_error ("unknown keyword");
    }
}

bool ItemServer::HandleHello (ItemClientEndpoint& client)
{
    MessageReader& reader = client.GetReader();
    reader.ReadUInt32(); // library version, not checked
    reader.ReadUInt32();
    const unsigned protocolMajor = reader.ReadUInt32();
    const unsigned protocolMinor = reader.ReadUInt32();
    std::string name;
    reader.Read (name);

    // Only protocol 1.0 passes: major 0 is too old, while major 2 or more, or any minor other than
    // 0, is too new, so 1.1 is refused as too new. A refused client gets the error frame and then
    // false, ending processing.
    if (protocolMajor == 0)
    {
        Send (client, ServerMessages::ProtocolError (ConnectResponse::ERROR_CLIENT_PROTOCOL_IS_TOO_OLD));
        return false;
    }
    if (protocolMajor >= 2 || protocolMinor != 0)
    {
        Send (client, ServerMessages::ProtocolError (ConnectResponse::ERROR_CLIENT_PROTOCOL_IS_TOO_NEW));
        return false;
    }

    const ClientId id = client.GetClientId();
    DOLBY_COMMS_LOG (logger, INFO) << "info for client id " << id.Get() << ": " << name << Logger::endl;
    if (delegate != nullptr)
    {
        const auto& remote = client.GetRemoteAddress();
        delegate->ClientConnected (id, Address{remote.host, remote.port}, name);
    }
    // The delegate learns of the client before the CLIENT_ID frame completing the handshake is
    // sent.
    Send (client, ServerMessages::ClientIdFrame (id.Get()));
    return true;
}

void ItemServer::HandleSubscribe (ItemClientEndpoint& client)
{
    MessageReader& reader = client.GetReader();
    RequestId request;
    Item::Id id;
    reader.Read (request);
    reader.Read (id);

    // A count of zero is how the cache reports an id it does not hold.
    const size_t count = cache.GetChannelCount (id);
    if (count == 0)
    {
        Send (client, ServerMessages::AccessErrorFrame (request, AccessError::ERROR_INVALID_ITEM_ID, id));
        return;
    }
    // Every channel from 0 to count−1 goes out in one SUBSCRIBED frame with status OK.
    std::vector<const Item*> items;
    for (size_t channel = 0; channel < count; ++channel)
        items.push_back (&cache.Read (id, channel));
    Send (client, ServerMessages::ItemList (MessageType::SUBSCRIBED, request,
                                            static_cast<unsigned> (ReceivedStatus::OK), id, items));
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL) << "Sent update to client after a Subscribe. Item id: " << id
                                          << ". Client: " << client.GetClientId().Get() << Logger::endl;
    // The endpoint joins the set only after the snapshot is sent; a repeated SUBSCRIBE sends a
    // fresh snapshot while the set keeps one entry.
    subscriptions[id].insert (&client);
}

bool ItemServer::CheckSubscribed (ItemClientEndpoint& client, RequestId request, Item::Id id)
{
    // An unknown id passes here so the cache's own check reports it, as an invalid id rather than
    // as not subscribed.
    if (cache.GetChannelCount (id) == 0)
        return true;
    const auto found = subscriptions.find (id);
    if (found != subscriptions.end() && found->second.count (&client) != 0)
        return true;
    SendAccessError (client, request, AccessError::ERROR_NOT_SUBSCRIBED, id, "Acquire write access failed for client ");
    return false;
}

void ItemServer::SendAccessError (ItemClientEndpoint& client, RequestId request, AccessError error, Item::Id id,
                                  const char* logPrefix)
{
    DOLBY_COMMS_LOG (logger, INFO) << logPrefix << client.GetClientId().Get() << " item id " << id << ": "
                                   << textOf (error) << Logger::endl;
    Send (client, ServerMessages::AccessErrorFrame (request, error, id));
}

void ItemServer::HandleWriteRequest (ItemClientEndpoint& client)
{
    MessageReader& reader = client.GetReader();
    RequestId request;
    Item::Id id;
    reader.Read (request);
    reader.Read (id);
    const unsigned count = reader.ReadUInt32();
    // The count is checked against the reader before any entry is read or memory is reserved for
    // it.
    reader.CheckCount (count, 8);

    // First pass: only channel numbers are collected and each blob is stepped over, so the whole
    // frame's lengths are checked and the access check sees every channel before anything is
    // decoded.
    reader.StoreReadIndex();
    std::vector<size_t> channels;
    channels.reserve (count);
    for (unsigned i = 0; i < count; ++i)
    {
        channels.push_back (reader.ReadUInt32());
        reader.GetData (reader.ReadUInt32());
    }

    // A refused write decodes nothing; the client gets one access error for the whole frame.
    if (!CheckSubscribed (client, request, id))
        return;
    const int check = cache.CheckWriteAccess (client.GetClientId(), id, channels);
    if (check != ItemCache::WRITE_ALLOWED)
    {
        // UNKNOWN_ID maps to an invalid item id, CHANNEL_OUT_OF_RANGE to an invalid index, any
        // other refusal to no write access.
        const AccessError error = check == ItemCache::UNKNOWN_ID             ? AccessError::ERROR_INVALID_ITEM_ID
                                  : check == ItemCache::CHANNEL_OUT_OF_RANGE ? AccessError::ERROR_INVALID_ITEM_INDEX
                                                                             : AccessError::ERROR_NO_WRITE_ACCESS;
        SendAccessError (client, request, error, id, "Write failed for client ");
        return;
    }

    // Second pass from the stored position: entries (channel 3, blob A) then (channel 5, blob B)
    // become two factory-built items for channels 3 and 5, in that order.
    reader.RestoreReadIndex();
    std::vector<std::unique_ptr<Item>> items;
    items.reserve (count);
    for (unsigned i = 0; i < count; ++i)
    {
        const unsigned channel = reader.ReadUInt32();
        auto item = factory->CreateItem (id, channel);
        // A null item throws, as does a blob that fails to decode; nothing reaches the delegate
        // then.
        if (item == nullptr)
            throw std::runtime_error ("unknown item id " + std::to_string (id));
        const unsigned length = reader.ReadUInt32();
        ItemSerialization::Deserialize (*item, reader.GetData (length), length);
        items.push_back (std::move (item));
    }
    // The server neither writes the cache nor replies here; the ClientRequestId lets a later
    // Update or Refuse reach this request. Without a delegate the items are dropped.
    if (delegate != nullptr)
        delegate->WriteRequested (ClientRequestId{request, client.GetClientId()}, std::move (items));
}

void ItemServer::HandleWriteAccess (ItemClientEndpoint& client, bool acquire)
{
    MessageReader& reader = client.GetReader();
    RequestId request;
    Item::Id id;
    std::set<unsigned long> channels;
    reader.Read (request);
    reader.Read (id);
    reader.Read (channels);

    if (!CheckSubscribed (client, request, id))
        return;
    const std::set<size_t> requested (channels.begin(), channels.end());
    const AccessError result = acquire ? cache.AcquireWriteAccess (client.GetClientId(), id, requested)
                                       : cache.ReleaseWriteAccess (client.GetClientId(), id, requested);
    // Success is broadcast to every subscriber, the requester included; a failure goes only to the
    // requester.
    if (result == AccessError::NONE)
        ReportWriteAccessChange (id, ClientRequestId{request, client.GetClientId()});
    else
        SendAccessError (client, request, result, id, "Acquire write access failed for client ");
}

void ItemServer::HandleWriteInfoRequest (ItemClientEndpoint& client)
{
    MessageReader& reader = client.GetReader();
    RequestId request;
    Item::Id id;
    reader.Read (request);
    reader.Read (id);

    // The same two checks as CheckSubscribed, but an unknown id is reported here as invalid since
    // no cache check follows.
    if (cache.GetChannelCount (id) == 0)
    {
        SendAccessError (client, request, AccessError::ERROR_INVALID_ITEM_ID, id, "Inspect failed for client ");
        return;
    }
    const auto found = subscriptions.find (id);
    if (found == subscriptions.end() || found->second.count (&client) == 0)
    {
        SendAccessError (client, request, AccessError::ERROR_NOT_SUBSCRIBED, id, "Inspect failed for client ");
        return;
    }
    // The holders are shown as this client sees them, with ME on its own channels.
    Send (client, ServerMessages::WriteInfo (request, id, holdersSeenBy (cache.At (id), client.GetClientId())));
}

void ItemServer::ReportWriteAccessChange (Item::Id id, ClientRequestId request)
{
    const auto& slots = cache.At (id);
    for (ItemClientEndpoint* subscriber : subscriptions[id])
    {
        // The requester sees its own request id and every other subscriber OtherClientRequest, and
        // each gets holders from its own point of view, so one change yields a different frame per
        // subscriber.
        const RequestId shown = subscriber->GetClientId() == request.client ? request.request : OtherClientRequest();
        Send (*subscriber, ServerMessages::WriteInfo (shown, id, holdersSeenBy (slots, subscriber->GetClientId())));
    }

    std::vector<ServerWriteAccess> raw;
    for (const auto& slot : slots)
        raw.push_back (slot.holder);
    if (delegate != nullptr)
        delegate->WriteAccessChanged (id, raw);
}

void ItemServer::Send (ItemClientEndpoint& client, const std::string& frame)
{
    SendTo (client, bufferOf (frame));
}

void ItemServer::ReleaseWriteAccess (Item::Id id, ClientRequestId request, const std::set<size_t>& channels)
{
    // Frees the channels whoever holds them, then reports as a client release does.
    cache.ForceReleaseWriteAccess (id, channels);
    ReportWriteAccessChange (id, request);
}

bool ItemServer::HasWriteAccess (ClientId client, Item::Id id, size_t channel) const
{
    return cache.HasWriteAccess (client, id, channel);
}

bool ItemServer::ItemIsAssigned (Item::Id id, size_t channel) const
{
    for (const auto& entry : clients)
        if (cache.HasWriteAccess (entry.first, id, channel))
            return true;
    return false;
}

bool ItemServer::EqualsCache (const std::vector<std::unique_ptr<Item>>& items) const
{
    for (const auto& item : items)
        if (!EqualsCache (item))
            return false;
    // An empty list never equals the cache; one null or differing item makes the whole list
    // unequal.
    return !items.empty();
}

bool ItemServer::EqualsCache (const std::unique_ptr<Item>& item) const
{
    if (item == nullptr)
        return false;
    const Item::Id id = item->GetClassInfo().id;
    const size_t channel = item->GetChannelIndex();
    // Has is checked first, so Read is reached only for a channel the cache holds.
    return cache.Has (id, channel) && cache.Read (id, channel).Equals (*item);
}

void ItemServer::Update (std::vector<std::unique_ptr<Item>> items, ClientRequestId request)
{
    // Every entry is framed under the first item's id, so a null first item drops the whole call.
    if (items.empty() || items.front() == nullptr)
        return;
    const Item::Id id = items.front()->GetClassInfo().id;

    // Only items that differ from the cache go on: of 3 items with 1 unchanged, the frame carries
    // 2. When none differ, no client gets a frame, the requester included.
    std::vector<std::unique_ptr<Item>> changed;
    for (auto& item : items)
        if (item != nullptr && !EqualsCache (item))
            changed.push_back (std::move (item));
    if (changed.empty())
        return;

    std::vector<const Item*> entries;
    for (const auto& item : changed)
        entries.push_back (item.get());
    // The frame is built once and only its request id is patched per subscriber: the requester
    // gets its own id, the others OtherClientRequest.
    std::string frame = ServerMessages::ItemList (MessageType::UPDATED, OtherClientRequest(),
                                                  static_cast<unsigned> (ReceivedStatus::OK), id, entries);
    for (ItemClientEndpoint* subscriber : subscriptions[id])
    {
        ServerMessages::SetRequestId (frame, subscriber->GetClientId() == request.client ? request.request
                                                                                         : OtherClientRequest());
        Send (*subscriber, frame);
    }
    // The cache takes the new values only after every subscriber was sent the frame; the
    // comparisons above ran against the old values.
    for (auto& item : changed)
        cache.Update (std::move (item));
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL)
        << "Sent update for itemId: " << id << " to its subscribed clients." << Logger::endl;
}

void ItemServer::Update (std::unique_ptr<Item>&& item, ClientRequestId request)
{
    std::vector<std::unique_ptr<Item>> items;
    items.push_back (std::move (item));
    Update (std::move (items), request);
}

void ItemServer::Refuse (Item::Id id, ClientRequestId request, unsigned status)
{
    ItemClientEndpoint* client = GetClientConnectionWithId (request.client);
    if (client == nullptr)
        return;
    // Recording statuses are checked against their own COUNT, every other item's against
    // ReceivedStatus; an out-of-range status throws.
    const bool valid = id == Recording::ID ? status < static_cast<unsigned> (ReceivedRecordingStatus::COUNT)
                                           : status < static_cast<unsigned> (ReceivedStatus::COUNT);
    if (!valid)
        throw std::runtime_error ("Invalid ReceivedStatus for ItemId");

    // Only the requester gets UPDATED, carrying the cache's current value of every channel with
    // the given status; other subscribers hear nothing.
    std::vector<const Item*> items;
    for (size_t channel = 0; channel < cache.GetChannelCount (id); ++channel)
        items.push_back (&cache.Read (id, channel));
    Send (*client, ServerMessages::ItemList (MessageType::UPDATED, request.request, status, id, items));
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL)
        << "Sent update to client after a Refused Write. Item id: " << id << ". Client: " << request.client.Get()
        << " RequestId: " << request.request.Get() << Logger::endl;
}

void ItemServer::WakeUp()
{
    // IServer's WakeUp is met by the connection server's own.
    Comms_Connection::Server::WakeUp();
}

} // namespace Comms
} // namespace Dolby
