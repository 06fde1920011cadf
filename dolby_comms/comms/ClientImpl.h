#pragma once

#include "comms/Client.h"
#include "comms/ItemClient.h"
#include "comms/MPSCQueue.h"
#include "comms/Semaphore.h"
#include "logging/Logger.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Dolby
{
namespace Comms
{

/** The engine behind Client: the item protocol (as an ItemClient), the connect state that
    WaitForConnectResponse waits on, the dispatch of received items to the owner's Receive overloads,
    and the send path's queues and loop. */
class Client::Impl : public ItemClient
{
public:
    /** One queued vector of binaural channels. */
    struct BinauralModeChannelArray
    {
        unsigned long count = 0;
        std::array<BinauralModeChannel, 128> channels;
    };

    Impl (Comms::Client& owner, std::string description);
    ~Impl() override;

    bool Connect (const Address& address);
    ConnectResponse WaitForConnectResponse();
    void SetHandshakeLimit (unsigned ms);
    bool Disconnect();
    void Terminate();

    void Updated (std::vector<std::unique_ptr<Item>>&& items, RequestId request, unsigned status) override;
    void Receive (std::vector<std::unique_ptr<Item>>&& items, RequestId request, unsigned status) override;
    void ReceiveError (AccessError error, RequestId request, Item::Id id) override;
    void ReceiveWriteAccess (Item::Id id, const std::vector<Comms::Client::WriteAccess>& access,
                             RequestId request) override;
    void ReceiveConnectResponse (ConnectResponse response) override;
    void Disconnected (bool unexpected) override;

    void Send (const DynMetadataChannel& item);
    void Send (const std::vector<DynMetadataChannel>& items);
    void Send (const Trims& item);
    void Send (const Downmix& item);
    void Send (const std::vector<BinauralModeChannel>& items);

    /** The send thread's loop: waits for queued items and writes them, one WRITE_REQ per item type. */
    void RunSend();
    void CancelRunSend();

    /** Sends each queued binaural vector as one WRITE_REQ; answers the number of channels sent. */
    unsigned long DequeueAndWriteBinauralModeChannels();

private:
    enum class ConnectState
    {
        IDLE = 0,
        CONNECTING = 1,
        CONNECTED = 2,
        DISCONNECTING = 3
    };

    template <typename T, std::size_t N> unsigned long drainAndWrite (MPSCQueue<T, N>& queue);

    Comms::Client& owner;
    Comms_Logging::Logger logger{"comms_client"};

    std::mutex mutex;
    std::condition_variable changed;
    ConnectState state = ConnectState::IDLE;
    ConnectResponse response = ConnectResponse::UNDEFINED;
    std::chrono::steady_clock::time_point connectStarted;
    unsigned handshakeLimitMs = Comms::Client::defaultHandshakeLimitMs;

    MPSCQueue<DynMetadataChannel, 4096> objectQueue;
    MPSCQueue<Trims, 64> trimsQueue;
    MPSCQueue<Downmix, 64> downmixQueue;
    MPSCQueue<BinauralModeChannelArray, 64> binauralQueue;
    Semaphore semaphore{4294967295ull};
    std::atomic<bool> stopSending{false};
};

} // namespace Comms
} // namespace Dolby
