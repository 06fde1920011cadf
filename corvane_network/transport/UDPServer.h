#pragma once

#include "core/IMessageDispatcher.h"
#include "core/NetworkMessage.h"
#include "core/PollWaker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace corvane::network
{
/** The datagram receiver of a peer endpoint: a thread ("UDPServer Thread") that reads each
    datagram into one reused buffer and hands it to a dispatcher. A datagram carries one message
    and nothing else; its sender's address goes into peerAddress, transport is 0. */
class UDPServer : private juce::Thread
{
public:
    /** Allocates the receive buffer (the configuration's udpBufferSize); starts nothing. */
    explicit UDPServer (unsigned int bufferSize);

    /** Stops the thread and deletes the socket. */
    ~UDPServer() override;

    /** Binds a new socket to port (0: the system chooses) and address (empty: every interface)
        and starts the thread; false when the bind fails. */
    bool start (int port, const juce::String& bindAddress, IMessageDispatcher* dispatcher);

    /** The bound port, or -1 without a bound socket. */
    int getBoundPort() const;

    /** Stops the thread (waiting up to 10 s) and deletes the socket; only when running. */
    void stop();

    /** Whether the receiving thread runs. */
    bool isRunning() const noexcept { return running.load(); }

    /** Joins an IPv4 multicast group. */
    bool joinGroup (const juce::String& group);

    /** Leaves an IPv4 multicast group. */
    bool leaveGroup (const juce::String& group);

private:
    void run() override;

    NetworkMessage receiveMessage;
    std::atomic<IMessageDispatcher*> dispatcher{nullptr};
    std::unique_ptr<juce::DatagramSocket> socket;
    std::atomic<bool> running{false};
    PollWaker waker; ///< ends the thread's wait on stop

    /** The wait between checks for the end when no event descriptor could be made. */
    static constexpr int fallbackSliceMs = 250;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UDPServer)
};
} // namespace corvane::network
