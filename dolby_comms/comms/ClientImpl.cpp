/*
 * Drives a connection state machine (IDLE, CONNECTING, CONNECTED, DISCONNECTING), guarded by
 * `mutex`, with `changed` woken on each move. Connect moves IDLE to CONNECTING,
 * ReceiveConnectResponse moves it to CONNECTED or back to IDLE, Disconnect moves CONNECTED to
 * DISCONNECTING, and Disconnected or Terminate ends in IDLE; Connect and WaitForConnectResponse
 * block on these moves. Received items are sent by class id to the owner's typed Receive
 * overloads. The Send overloads push onto per-type queues and signal the semaphore, and RunSend,
 * on the send thread, drains the queues into writes until CancelRunSend stops it.
 */
#include "comms/ClientImpl.h"

#include "comms/Factory.h"
#include "comms/Version.h"

#include <stdexcept>

namespace Dolby
{
namespace Comms
{

using namespace Comms_Logging;

namespace
{
// Only the first item is used and the rest are ignored; the caller has already made sure the
// vector is not empty. Throws Item::WrongType when the item's dynamic type is not T, even though
// its class id matched.
template <typename T> const T& firstAs (const std::vector<std::unique_ptr<Item>>& items)
{
    const auto* typed = dynamic_cast<const T*> (items.front().get());
    if (typed == nullptr)
        throw Item::WrongType();
    return *typed;
}

// Every wire value from Status::COUNT upward throws, so no out-of-range enumerator reaches the
// owner.
template <typename Status> Status checkedStatus (unsigned status)
{
    if (status >= static_cast<unsigned> (Status::COUNT))
        throw std::runtime_error ("Invalid ReceivedStatus");
    return static_cast<Status> (status);
}
} // namespace

// Hands the item layer the factory singleton, which builds received items by their id.
Client::Impl::Impl (Comms::Client& owningClient, std::string description)
    : ItemClient (&Factory::Singleton(), std::move (description))
    , owner (owningClient)
{
    DOLBY_COMMS_LOG (logger, INFO) << "Using Comms client " << Version::GetString() << Logger::endl;
}

Client::Impl::~Impl() = default;

// Answers false when an attempt is already running or connected, or when a previous connection
// does not get back to IDLE. Otherwise it starts the TCP connect and answers true; the handshake's
// outcome comes later, through WaitForConnectResponse.
bool Client::Impl::Connect (const Address& address)
{
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (state == ConnectState::CONNECTING || state == ConnectState::CONNECTED)
            return false;
        // A connection told goodbye ends once the peer closes it or the goodbye's time runs out: a
        // switch to another renderer right after the goodbye waits for that end, within a bound.
        if (state == ConnectState::DISCONNECTING)
        {
            // The limit is copied while the lock is held, and the lock is released for logging so
            // that no log write holds the mutex.
            const auto limit = handshakeLimitMs;
            lock.unlock();
            DOLBY_COMMS_LOG (logger, INFO)
                << "waiting up to " << limit << " ms for the previous connection to end" << Logger::endl;
            lock.lock();
            // The predicate guards against spurious wake-ups; wait_for answers its value at the
            // end, so `ended` is false only on a real time-out.
            const bool ended = changed.wait_for (lock, std::chrono::milliseconds (limit),
                                                 [this] { return state != ConnectState::DISCONNECTING; });
            // Another thread's Connect may have moved the state past IDLE meanwhile, so only IDLE
            // lets this call go on.
            const bool idle = state == ConnectState::IDLE;
            lock.unlock();
            if (!ended)
            {
                DOLBY_COMMS_LOG (logger, WARN) << "the previous connection has not ended within " << limit
                                               << " ms; not connecting" << Logger::endl;
            }
            if (!idle)
                return false;
        }
    }
    // A connection closed after a failed handshake or a time-out may still be on its way down: its
    // end must be reported before the new attempt begins, and the connection layer ignores a
    // Connect until it is idle.
    if (!WaitUntilIdle (handshakeLimitMs))
    {
        DOLBY_COMMS_LOG (logger, WARN) << "previous connection still closing; connect may time out" << Logger::endl;
    }
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Checked again because the lock was released in between: of two racing Connect calls,
        // only one gets CONNECTING.
        if (state != ConnectState::IDLE)
            return false;
        state = ConnectState::CONNECTING;
        response = ConnectResponse::UNDEFINED;
        // This time point is the base of WaitForConnectResponse's deadline. With a 3000 ms limit,
        // a wait begun 1000 ms after Connect waits at most 2000 ms more.
        connectStarted = std::chrono::steady_clock::now();
        // Clears a stop left over from an earlier cancel, so that it does not end the next RunSend
        // at once.
        stopSending = false;
    }
    // connectTimeoutMs bounds the TCP connect alone; the handshake's bound is handshakeLimitMs,
    // which WaitForConnectResponse enforces.
    ItemClient::Connect (address, Comms::Client::connectTimeoutMs);
    return true;
}

ConnectResponse Client::Impl::WaitForConnectResponse()
{
    std::unique_lock<std::mutex> lock (mutex);
    const auto deadline = connectStarted + std::chrono::milliseconds (handshakeLimitMs);
    // Answers the response set by ReceiveConnectResponse or Disconnected. A call made when the
    // state is not CONNECTING returns at once with the last response.
    if (changed.wait_until (lock, deadline, [this] { return state != ConnectState::CONNECTING; }))
        return response;

    // A host that accepts the connection but never answers HELLO must not hold the caller for ever.
    state = ConnectState::IDLE;
    response = ConnectResponse::CONNECT_TIMEOUT;
    changed.notify_all();
    lock.unlock();
    DOLBY_COMMS_LOG (logger, WARN) << "no answer to HELLO within " << handshakeLimitMs << " ms, closing the connection"
                                   << Logger::endl;
    // Called after unlocking, since Disconnected takes the same mutex.
    CloseConnection();
    return ConnectResponse::CONNECT_TIMEOUT;
}

// Applies to later waits: Connect's wait for a previous end, its idle wait, and the handshake
// deadline.
void Client::Impl::SetHandshakeLimit (unsigned ms)
{
    std::lock_guard<std::mutex> lock (mutex);
    handshakeLimitMs = ms;
}

// Works only from CONNECTED. The state stays DISCONNECTING until Disconnected sets IDLE, and a
// Connect in that window waits for it.
bool Client::Impl::Disconnect()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (state != ConnectState::CONNECTED)
            return false;
        state = ConnectState::DISCONNECTING;
    }
    Comms_Connection::Client::Disconnect();
    return true;
}

// DISCONNECTING is set first so that a connect answer arriving during teardown is dropped. The
// send loop is stopped before the connection ends, and IDLE is set afterwards with a notify, which
// releases any Connect or WaitForConnectResponse still blocked.
void Client::Impl::Terminate()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        state = ConnectState::DISCONNECTING;
    }
    CancelRunSend();
    Comms_Connection::Client::Terminate();
    std::lock_guard<std::mutex> lock (mutex);
    state = ConnectState::IDLE;
    changed.notify_all();
}

// Only COMPLETED leads to CONNECTED; every other answer returns the state to IDLE. The owner is
// called outside the lock, and waiters are woken only after its callback returns.
void Client::Impl::ReceiveConnectResponse (ConnectResponse newResponse)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        // An attempt given up (time-out) or a client on its way down takes no late answer.
        if (state == ConnectState::IDLE || state == ConnectState::DISCONNECTING)
            return;
        response = newResponse;
        state = newResponse == ConnectResponse::COMPLETED ? ConnectState::CONNECTED : ConnectState::IDLE;
    }
    owner.ReceiveConnectResponse (newResponse);
    std::lock_guard<std::mutex> lock (mutex);
    changed.notify_all();
}

// A connection that ends while CONNECTING leaves UNDEFINED, so WaitForConnectResponse answers
// UNDEFINED. One refused with HANDSHAKE_FAILED is already IDLE, so that refusal stays as the
// response.
void Client::Impl::Disconnected (bool unexpected)
{
    ItemClient::Disconnected (unexpected);
    {
        std::lock_guard<std::mutex> lock (mutex);
        // A refusal or time-out stays the answer of its attempt; an ordinary end of a connection
        // leaves no answer.
        if (response == ConnectResponse::COMPLETED || state == ConnectState::CONNECTING)
            response = ConnectResponse::UNDEFINED;
        state = ConnectState::IDLE;
        changed.notify_all();
    }
    owner.Disconnected();
}

void Client::Impl::Updated (std::vector<std::unique_ptr<Item>>&& items, RequestId request, unsigned status)
{
    // Updates pushed by the server take the same path as answers to reads.
    Receive (std::move (items), request, status);
}

// The first item's class id chooses the overload, and the request id is unused. Channel items are
// gathered whole into a vector, while single items pass only the first. Recording's status is
// checked against its own enumeration, and an unknown id is dropped.
void Client::Impl::Receive (std::vector<std::unique_ptr<Item>>&& items, RequestId, unsigned status)
{
    if (items.empty())
        return;

    switch (items.front()->GetClassInfo().id)
    {
        case Attenuation::ID:
            owner.Receive (firstAs<Attenuation> (items), checkedStatus<ReceivedStatus> (status));
            break;
        case BinauralModeChannel::ID:
        {
            const auto values = CreateVector<BinauralModeChannel> (items);
            owner.Receive (values, checkedStatus<ReceivedStatus> (status));
            break;
        }
        case Downmix::ID:
            owner.Receive (firstAs<Downmix> (items), checkedStatus<ReceivedStatus> (status));
            break;
        case FrameRate::ID:
            owner.Receive (firstAs<FrameRate> (items), checkedStatus<ReceivedStatus> (status));
            break;
        case InputChannel::ID:
        {
            const auto values = CreateVector<InputChannel> (items);
            owner.Receive (values, checkedStatus<ReceivedStatus> (status));
            break;
        }
        case InputSource::ID:
            owner.Receive (firstAs<InputSource> (items), checkedStatus<ReceivedStatus> (status));
            break;
        case MonitoringSpeakerLayout::ID:
            owner.Receive (firstAs<MonitoringSpeakerLayout> (items), checkedStatus<ReceivedStatus> (status));
            break;
        case Trims::ID:
            owner.Receive (firstAs<Trims> (items), checkedStatus<ReceivedStatus> (status));
            break;
        case RendererStatus::ID:
            owner.Receive (firstAs<RendererStatus> (items), checkedStatus<ReceivedStatus> (status));
            break;
        case InputChannelMaster::ID:
        {
            const auto values = CreateVector<InputChannelMaster> (items);
            owner.Receive (values, checkedStatus<ReceivedStatus> (status));
            break;
        }
        case BinauralModeChannelMaster::ID:
        {
            const auto values = CreateVector<BinauralModeChannelMaster> (items);
            owner.Receive (values, checkedStatus<ReceivedStatus> (status));
            break;
        }
        case Recording::ID:
            owner.Receive (firstAs<Recording> (items), checkedStatus<ReceivedRecordingStatus> (status));
            break;
        default:
            break;
    }
}

void Client::Impl::ReceiveError (AccessError error, RequestId, Item::Id id)
{
    owner.ReceiveAccessError (id, error);
}

void Client::Impl::ReceiveWriteAccess (Item::Id id, const std::vector<Comms::Client::WriteAccess>& access, RequestId)
{
    owner.ReceiveWriteAccess (id, access);
}

void Client::Impl::Send (const DynMetadataChannel& item)
{
    // Each Send signals once per call, so a vector signals once for all its items; RunSend drains
    // every queue on any wake, and extra signals only cause empty passes.
    objectQueue.Push (item);
    semaphore.Signal (1);
}

void Client::Impl::Send (const std::vector<DynMetadataChannel>& items)
{
    if (items.empty())
        return;
    for (const auto& item : items)
        objectQueue.Push (item);
    semaphore.Signal (1);
}

void Client::Impl::Send (const Trims& item)
{
    trimsQueue.Push (item);
    semaphore.Signal (1);
}

void Client::Impl::Send (const Downmix& item)
{
    downmixQueue.Push (item);
    semaphore.Signal (1);
}

void Client::Impl::Send (const std::vector<BinauralModeChannel>& items)
{
    if (items.empty())
        return;
    // The queue holds fixed-size arrays, so at most 128 channels fit. A vector of 3 fills count 3
    // and the first three slots; the other slots are not sent.
    if (items.size() > 128)
        throw std::runtime_error ("BinauralModeChannel vector size out of range");
    BinauralModeChannelArray array;
    array.count = items.size();
    std::copy (items.begin(), items.end(), array.channels.begin());
    binauralQueue.Push (array);
    semaphore.Signal (1);
}

// Everything queued at this moment goes out as one Write, and the answer is how many items it
// held. An empty queue writes nothing.
template <typename T, std::size_t N> unsigned long Client::Impl::drainAndWrite (MPSCQueue<T, N>& queue)
{
    std::vector<T> items;
    while (!queue.IsEmpty())
        items.push_back (queue.Pop());
    if (!items.empty())
        Write (items, RequestId());
    return items.size();
}

// Each queued vector is its own Write. Two vectors of 4 and 2 channels make two writes and answer
// 6.
unsigned long Client::Impl::DequeueAndWriteBinauralModeChannels()
{
    unsigned long channels = 0;
    while (!binauralQueue.IsEmpty())
    {
        const BinauralModeChannelArray array = binauralQueue.Pop();
        const std::vector<BinauralModeChannel> items (array.channels.begin(),
                                                      array.channels.begin() + static_cast<long> (array.count));
        Write (items, RequestId());
        channels += array.count;
    }
    return channels;
}

void Client::Impl::RunSend()
{
    // A cancel that came before the loop started is consumed here and ends RunSend before its
    // first wait.
    if (stopSending.exchange (false))
        return;
    for (;;)
    {
        semaphore.Wait();
        // On each wake, objects are written first, then trims, downmix and binaural channels.
        const unsigned long objects = drainAndWrite (objectQueue);
        unsigned long programItems = drainAndWrite (trimsQueue);
        programItems += drainAndWrite (downmixQueue);
        programItems += DequeueAndWriteBinauralModeChannels();

        if (objects != 0)
        {
            DOLBY_COMMS_LOG (logger, TRACE)
                << "Client::Impl::RunSend Writing " << objects << " DynMetadataChannels items" << Logger::endl;
        }
        if (programItems != 0)
        {
            DOLBY_COMMS_LOG (logger, TRACE)
                << "Client::Impl::RunSend Writing " << programItems << " program level metadata items" << Logger::endl;
        }
        // Checked after draining, so the items queued when CancelRunSend signalled are still
        // written before the loop returns.
        if (stopSending.exchange (false))
            return;
    }
}

void Client::Impl::CancelRunSend()
{
    // The flag is set before the signal, so the Wait that the signal ends already sees the stop
    // request after its pass.
    stopSending = true;
    semaphore.Signal (1);
}

} // namespace Comms
} // namespace Dolby
