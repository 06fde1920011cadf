#pragma once

#include "comms/AccessError.h"
#include "comms/Address.h"
#include "comms/Client.h"
#include "comms/ConnectResponse.h"
#include "comms/Item.h"
#include "comms/ItemFactory.h"
#include "comms/ItemSerialization.h"
#include "comms/MessageReader.h"
#include "comms/MessageWriter.h"
#include "comms/RequestId.h"
#include "connection/Client.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** The client side of the item protocol over one connection: HELLO on connect, dispatch of every
    received frame to the pure operations below, and a builder per client message.

    Received input is checked as it is read. A frame that breaks the protocol (bad length, field past
    its end, unknown type or item, a second CLIENT_ID, a frame before the handshake, an item that does
    not decode) raises a runtime error that the connection layer turns into one WARN line and a
    closed connection. */
class ItemClient : public Comms_Connection::Client
{
public:
    ItemClient (const ItemFactory* factory, std::string description);
    ~ItemClient() override;

    /** Connects the connection layer to the host and port. */
    void Connect (const Address& address, unsigned timeoutMs);

    void Connected() override;
    void ConnectFailed (Comms_Connection::Client::ConnectResult result) override;
    void Disconnected (bool unexpected) override;
    void ReceiveData (const Comms_Connection::Buffer& data) override;
    bool SendDisconnectRequest() override;

    virtual void Updated (std::vector<std::unique_ptr<Item>>&& items, RequestId request, unsigned status) = 0;
    virtual void Receive (std::vector<std::unique_ptr<Item>>&& items, RequestId request, unsigned status) = 0;
    virtual void ReceiveError (AccessError error, RequestId request, Item::Id id) = 0;
    virtual void ReceiveWriteAccess (Item::Id id, const std::vector<Dolby::Comms::Client::WriteAccess>& access,
                                     RequestId request) = 0;
    virtual void ReceiveConnectResponse (ConnectResponse response) = 0;

    void Subscribe (Item::Id id, RequestId request);

    /** One WRITE_REQ with the item under its own channel index. */
    template <typename T> void Write (const T& item, RequestId request)
    {
        MessageWriter writer;
        StartItemsWrite (writer, item.GetClassInfo().id, 1, request);
        AddToItemsWrite (writer, item);
        SendFrame (writer);
    }

    /** One WRITE_REQ with an entry per element, in order. */
    template <typename T> void Write (const std::vector<T>& items, RequestId request)
    {
        MessageWriter writer;
        StartItemsWrite (writer, T::ID, static_cast<unsigned> (items.size()), request);
        for (const auto& item : items)
            AddToItemsWrite (writer, item);
        SendFrame (writer);
    }

    void WriteClientDescription (std::string description);
    void Touch (unsigned long channel);
    void Untouch (unsigned long channel);
    void AcquireWriteAccess (Item::Id id, const std::set<unsigned long>& channels, RequestId request);
    void ReleaseWriteAccess (Item::Id id, const std::set<unsigned long>& channels, RequestId request);
    void InspectWriteAccess (Item::Id id, RequestId request);

    /** Copies received items into values of T; Item::WrongType for an item of another class. */
    template <typename T> static std::vector<T> CreateVector (const std::vector<std::unique_ptr<Item>>& items)
    {
        std::vector<T> values;
        values.reserve (items.size());
        for (const auto& item : items)
        {
            const auto* typed = dynamic_cast<const T*> (item.get());
            if (typed == nullptr)
                throw Item::WrongType();
            values.push_back (*typed);
        }
        return values;
    }

    static void StartItemsWrite (MessageWriter& writer, Item::Id id, unsigned count, RequestId request);
    static void AddToItemsWrite (MessageWriter& writer, const Item& item);

protected:
    /** Sends the finished frame in one piece. */
    void SendFrame (MessageWriter& writer);

private:
    /** Handles the frame at the reader's position; false when the rest of the chunk is to be dropped. */
    bool Dispatch (MessageType type);
    std::vector<std::unique_ptr<Item>> ReadItems();
    void SendSimple (MessageType type);

    MessageReader reader;
    const ItemFactory* factory;
    const std::string description;
    std::atomic<bool> handshakeDone{false};
};

} // namespace Comms
} // namespace Dolby
