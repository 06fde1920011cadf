// The library's client against the library's server half: every item kind the client decodes, and
// every request the client encodes, each once across a real connection.

#include "FilledItems.h"
#include "RecordingClient.h"
#include "RunningServer.h"

#include "comms/Factory.h"
#include "comms/ItemSerialization.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace Dolby::Comms;

namespace
{
/** Keeps a copy of every item received, by item id and channel, and records "received <id>". */
class ItemKeepingClient : public RecordingClient
{
public:
    // Each overload stores a copy through keep and records one event; the received status is not
    // used.
    void Receive (const Attenuation& item, ReceivedStatus) override { keep (item); }
    void Receive (const Downmix& item, ReceivedStatus) override { keep (item); }
    void Receive (const FrameRate& item, ReceivedStatus) override { keep (item); }
    void Receive (const InputSource& item, ReceivedStatus) override { keep (item); }
    void Receive (const MonitoringSpeakerLayout& item, ReceivedStatus) override { keep (item); }
    void Receive (const Recording& item, ReceivedRecordingStatus) override { keep (item); }
    void Receive (const RendererStatus& item, ReceivedStatus) override { keep (item); }
    void Receive (const Trims& item, ReceivedStatus) override { keep (item); }
    // The list overloads store each element under its own channel but record a single "received"
    // event for the whole list.
    void Receive (const std::vector<BinauralModeChannel>& items, ReceivedStatus) override { keep (items); }
    void Receive (const std::vector<BinauralModeChannelMaster>& items, ReceivedStatus) override { keep (items); }
    void Receive (const std::vector<InputChannel>& items, ReceivedStatus) override { keep (items); }
    void Receive (const std::vector<InputChannelMaster>& items, ReceivedStatus) override { keep (items); }

    // Records the item id and then each holder's value as an integer, in list order, for example
    // "write access 3: 1".
    void ReceiveWriteAccess (Item::Id id, const std::vector<WriteAccess>& access) override
    {
        std::string text = "write access " + std::to_string (id) + ":";
        for (const auto holder : access)
            text += " " + std::to_string (static_cast<int> (holder));
        record (text);
    }

    /** The copy received for the channel, or null. */
    const Item* received (Item::Id id, unsigned long channel)
    {
        // The map is shared with keep, which fills it from the receive callbacks, so reads take
        // the same mutex.
        std::lock_guard<std::mutex> lock (itemsMutex);
        const auto found = items.find ({id, channel});
        return found == items.end() ? nullptr : found->second.get();
    }

private:
    template <typename T> void keep (const T& item)
    {
        {
            std::lock_guard<std::mutex> lock (itemsMutex);
            // A later item with the same id and channel replaces the earlier copy.
            items[{T::ID, item.GetChannelIndex()}] = std::make_unique<T> (item);
        }
        // Recorded only after the lock is released and the copy is stored, so a test woken by this
        // event always finds the copy.
        record ("received " + std::to_string (T::ID));
    }

    template <typename T> void keep (const std::vector<T>& list)
    {
        {
            std::lock_guard<std::mutex> lock (itemsMutex);
            for (const auto& item : list)
                items[{T::ID, item.GetChannelIndex()}] = std::make_unique<T> (item);
        }
        record ("received " + std::to_string (T::ID));
    }

    std::mutex itemsMutex;
    // Keyed by item id and channel index; storing through unique_ptr<Item> keeps each copy's
    // concrete type for Equals.
    std::map<std::pair<Item::Id, unsigned long>, std::unique_ptr<Item>> items;
};

/** The filled items, each channel item preceded by default items of its lower channels, so that
    the server's cache has no gaps. */
std::vector<std::unique_ptr<Item>> cacheOf (const std::vector<std::unique_ptr<Item>>& filled)
{
    // For example, a filled item on channel 2 gives factory defaults for channels 0 and 1,
    // followed by its own copy on channel 2.
    std::vector<std::unique_ptr<Item>> cache;
    for (const auto& item : filled)
    {
        const auto id = item->GetClassInfo().id;
        for (unsigned long channel = 0; channel < item->GetChannelIndex(); ++channel)
            cache.push_back (Factory::Singleton().CreateItem (id, channel));
        // The copy is a factory item of the same id and channel, filled by a serialize and
        // deserialize round trip of the filled item.
        auto copy = Factory::Singleton().CreateItem (id, item->GetChannelIndex());
        std::string blob (ItemSerialization::GetSerializationSize (*item), '\0');
        ItemSerialization::Serialize (*item, blob.data(), blob.size());
        ItemSerialization::Deserialize (*copy, blob.data(), blob.size());
        cache.push_back (std::move (copy));
    }
    return cache;
}
} // namespace

TEST (ClientRoundTrip, EveryItemKindAndEveryRequestCrossesTheLink)
{
    const auto filled = CommsTestItems::filledItems();
    // The server starts with every filled item cached, so each Subscribe below is answered with
    // the cached items.
    RunningServer running (cacheOf (filled));
    RunningClientOf<ItemKeepingClient> connection;
    auto& client = connection.client;
    ASSERT_TRUE (client.Connect ({"127.0.0.1", running.port()}));
    ASSERT_EQ (client.WaitForConnectResponse(), ConnectResponse::COMPLETED);

    for (const auto& item : filled)
    {
        const auto id = item->GetClassInfo().id;
        SCOPED_TRACE ("item " + std::to_string (id));
        client.Subscribe (id);
        if (id == DynMetadataChannel::ID)
            continue; // no Receive overload takes object metadata
        ASSERT_TRUE (client.waitFor ("received " + std::to_string (id)));
        // Channels below the filled one must arrive equal to factory defaults, which matches the
        // gap filling done by cacheOf.
        for (unsigned long channel = 0; channel <= item->GetChannelIndex(); ++channel)
        {
            const Item* received = client.received (id, channel);
            ASSERT_NE (received, nullptr) << "channel " << channel;
            if (channel == item->GetChannelIndex())
                EXPECT_TRUE (received->Equals (*item)) << "channel " << channel;
            else
                EXPECT_TRUE (received->Equals (*Factory::Singleton().CreateItem (id, channel)))
                    << "channel " << channel;
        }
    }

    struct Request
    {
        const char* name;
        std::function<void()> send;
        std::string clientEvent; // empty: none expected
        std::string serverEvent; // empty: none expected
    };
    // Event texts follow ReceiveWriteAccess's format: for the two-channel request the list covers
    // channels 0 to 17, with 1 only at the two acquired channels, 0 and 17.
    const std::vector<Request> requests = {
        {"acquire", [&] { client.AcquireWriteAccess (Downmix::ID, {0}); }, "write access 3: 1", "access 3: 1"},
        {"inspect", [&] { client.InspectWriteAccess (Downmix::ID); }, "write access 3: 1", ""},
        {"release", [&] { client.ReleaseWriteAccess (Downmix::ID, {0}); }, "write access 3: 0", "access 3: 0"},
        {"acquire two channels",
         [&] {
             client.AcquireWriteAccess (BinauralModeChannel::ID, {0, 17});
         },
         "write access 2: 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", ""},
        {"touch", [&] { client.Touch (4); }, "", "touched 1 4"},
        {"untouch", [&] { client.Untouch (127); }, "", "untouched 1 127"},
        {"description", [&] { client.WriteClientDescription ("Mixing stage"); }, "", "description 1 Mixing stage"},
    };
    for (const auto& r : requests)
    {
        SCOPED_TRACE (r.name);
        // Counting beforehand matters because inspect expects the same text that acquire already
        // produced; waiting for one more occurrence keeps an old event from satisfying the wait.
        const auto seenBefore = client.count (r.clientEvent);
        r.send();
        if (!r.clientEvent.empty())
        {
            EXPECT_TRUE (client.waitFor (r.clientEvent, seenBefore + 1));
        }
        if (!r.serverEvent.empty())
        {
            EXPECT_TRUE (running.delegate->waitFor (r.serverEvent));
        }
    }
    // No recorded event may start with "access error"; rfind from position 0 checks the prefix
    // only.
    for (const auto& event : client.events())
        EXPECT_EQ (event.rfind ("access error", 0), std::string::npos) << event;
}
