#pragma once

#include "comms/AccessError.h"
#include "comms/Address.h"
#include "comms/Attenuation.h"
#include "comms/BinauralModeChannel.h"
#include "comms/BinauralModeChannelMaster.h"
#include "comms/ConnectResponse.h"
#include "comms/Downmix.h"
#include "comms/DynMetadataChannel.h"
#include "comms/FrameRate.h"
#include "comms/InputChannel.h"
#include "comms/InputChannelMaster.h"
#include "comms/InputSource.h"
#include "comms/MonitoringSpeakerLayout.h"
#include "comms/ReceivedRecordingStatus.h"
#include "comms/ReceivedStatus.h"
#include "comms/Recording.h"
#include "comms/RendererStatus.h"
#include "comms/Trims.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** The application's link to one renderer: connect and wait for the handshake, subscribe to items,
    write them directly or through the send queues, and receive every item through the Receive
    overload of its type. The library starts no thread: the owner runs RunReceive and RunSend on two
    threads of its own, and every callback arrives on the receive thread. */
class Client
{
public:
    /** Who holds write access to a channel, seen from the receiving client. */
    enum WriteAccess : std::int32_t
    {
        UNASSIGNED = 0,
        ME = 1,
        OTHER = 2,
        ANY = -1
    };

    struct InvalidChannelCount : std::exception
    {
        const char* what() const noexcept override { return "InvalidChannelCount"; }
    };

    class Impl;

    /** The TCP connect time-out of every attempt. */
    static constexpr unsigned connectTimeoutMs = 500;

    /** How long WaitForConnectResponse waits, from Connect, for the handshake's outcome. */
    static constexpr unsigned defaultHandshakeLimitMs = 2000;

    /** The description goes into every HELLO. */
    explicit Client (std::string description);
    virtual ~Client();

    Client (const Client&) = delete;
    Client& operator= (const Client&) = delete;

    /** Starts connecting; false, doing nothing, while a connection is up or opening. A connection
        still ending after Disconnect is waited for, at most the handshake limit; false, after a
        log line, when it has not ended by then. Does not wait for the new connection. */
    bool Connect (const Address& address);

    /** Blocks while connecting, then answers the last response. A handshake that has not ended by the
        handshake limit closes the connection and answers CONNECT_TIMEOUT. */
    ConnectResponse WaitForConnectResponse();

    /** Replaces the handshake limit (tests use a short one). */
    void SetHandshakeLimit (unsigned ms);

    void Subscribe (Item::Id id);

    void Write (const Attenuation& item);
    void Write (const Downmix& item);
    void Write (const InputSource& item);
    /** The next three refuse an invalid item with its Invalid exception, sending nothing. */
    void Write (const MonitoringSpeakerLayout& item);
    void Write (const Recording& item);
    void Write (const Trims& item);
    void Write (const std::vector<BinauralModeChannel>& items);
    void Write (const std::vector<InputChannel>& items);

    /** Queued sends, written by the send thread. DynMetadataChannel values that are not finite are
        refused with DynMetadataChannel::Invalid; a full queue raises "MPSCQueue: queue full". */
    void Send (const DynMetadataChannel& item);
    void Send (const std::vector<DynMetadataChannel>& items);
    void Send (const Trims& item);
    void Send (const Downmix& item);
    void Send (const std::vector<BinauralModeChannel>& items);

    void AcquireWriteAccess (Item::Id id, const std::set<unsigned long>& channels);
    void ReleaseWriteAccess (Item::Id id, const std::set<unsigned long>& channels);
    void InspectWriteAccess (Item::Id id);
    void Touch (unsigned long channel);
    void Untouch (unsigned long channel);
    void WriteClientDescription (std::string description);

    /** {0} for 1 channel, {0..127} for 128; InvalidChannelCount otherwise. */
    static const std::set<unsigned long>& AllChannelIndices (unsigned long channelCount);

    /** Says goodbye and closes; false, doing nothing, unless connected. May take up to 500 ms. */
    bool Disconnect();
    void WaitForDisconnected();

    /** Waits at most ms for a disconnect under way to end; answers whether it has. */
    bool WaitForDisconnected (unsigned ms);

    /** Stops both threads' loops and closes any connection. The client is not reused afterwards. */
    void Terminate();

    void RunReceive();
    void RunSend();

    virtual void Receive (const Attenuation&, ReceivedStatus) {}
    virtual void Receive (const Downmix&, ReceivedStatus) {}
    virtual void Receive (const FrameRate&, ReceivedStatus) {}
    virtual void Receive (const InputSource&, ReceivedStatus) {}
    virtual void Receive (const MonitoringSpeakerLayout&, ReceivedStatus) {}
    virtual void Receive (const Recording&, ReceivedRecordingStatus) {}
    virtual void Receive (const RendererStatus&, ReceivedStatus) {}
    virtual void Receive (const Trims&, ReceivedStatus) {}
    virtual void Receive (const std::vector<BinauralModeChannel>&, ReceivedStatus) {}
    virtual void Receive (const std::vector<BinauralModeChannelMaster>&, ReceivedStatus) {}
    virtual void Receive (const std::vector<InputChannel>&, ReceivedStatus) {}
    virtual void Receive (const std::vector<InputChannelMaster>&, ReceivedStatus) {}
    virtual void ReceiveAccessError (Item::Id id, AccessError error) = 0;
    virtual void ReceiveWriteAccess (Item::Id id, const std::vector<WriteAccess>& access) = 0;
    virtual void ReceiveConnectResponse (ConnectResponse response) = 0;
    virtual void Disconnected() = 0;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace Comms
} // namespace Dolby
