#pragma once

#include "core/SocketAddress.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>

namespace corvane::network
{
/** Opens TCP sockets without blocking the message thread. A connect may take until its timeout
    (a port that silently drops connection attempts answers nothing), so each attempt connects on
    a thread of its own and hands its socket, connected, or null when no connection was made, to
    the message thread.

    A connect cannot be interrupted, so an attempt holds nothing of its connector: when the
    connector has gone, or has cancelled the attempt, by the time the connect returns, the socket
    is closed there and the thread ends; nobody waits for it. Message thread only. */
class SocketConnector
{
public:
    /** The name each attempt's thread runs under. */
    static constexpr const char* threadName = "Link connect";

    /** Receives an attempt's socket: connected, or null when no connection was made. */
    using Completion = std::function<void (std::unique_ptr<juce::StreamingSocket> socket)>;

    SocketConnector() = default;

    /** Cancels every attempt under way. */
    ~SocketConnector();

    /** Starts connecting to the address within the timeout; the completion runs later on the
        message thread unless the attempt is cancelled first. Returns the attempt's number. */
    int open (const SocketAddress& address, int timeoutMs, Completion completion);

    /** Drops the attempt: its completion never runs, and its socket is closed once connected. */
    void cancel (int attempt);

    /** Cancels every attempt under way. */
    void cancelAll();

    /** Whether the attempt's completion is still to run. */
    bool isOpening (int attempt) const { return completions.count (attempt) != 0; }

private:
    void finish (int attempt, std::unique_ptr<juce::StreamingSocket> socket);

    std::map<int, Completion> completions;
    int lastAttempt = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SocketConnector)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SocketConnector)
};
} // namespace corvane::network
