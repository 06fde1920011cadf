/*
 * Runs a listener thread that polls the listening socket through a PollWaker so stop() can end its
 * wait, and passes each accepted socket either straight to makeConnection or into a pending list
 * guarded by lock. That list is worked on the message thread: handleAsyncUpdate asks the approval
 * callback about unseen sockets and then acts on approved and rejected ones, approveConnection
 * settles those left awaiting, and the timer drops those that wait too long. An entry moves from
 * unseen to asking and then to awaiting, approved or rejected; it leaves the list in
 * actOnDecisions once decided, or in timerCallback when it expires.
 */
#include "transport/InterprocessConnectionServer.h"

#include <poll.h>

namespace corvane::network
{
InterprocessConnectionServer::InterprocessConnectionServer (ApprovalCallback callback)
    : juce::Thread ("JUCE IPC server")
    , approvalCallback (std::move (callback))
{
}

InterprocessConnectionServer::~InterprocessConnectionServer()
{
    // The thread is stopped first so no new socket can be queued; the timer and the pending update
    // are cancelled before the pending sockets are destroyed.
    stop();
    stopTimer();
    cancelPendingUpdate();

    const juce::ScopedLock sl (lock);
    pendingSockets.clear();
}

bool InterprocessConnectionServer::beginWaitingForSocket (int port, const juce::String& bindAddress)
{
    // Ends any running listener first, so that only one listener thread and one listening socket
    // ever exist.
    stop();

    auto socket = std::make_unique<juce::StreamingSocket>();

    if (!socket->createListener (port, bindAddress))
        return false;

    listener = std::move (socket);
    // stop() above woke the waker; it is cleared before the new thread starts waiting on it.
    waker.clear();
    startThread();
    return true;
}

int InterprocessConnectionServer::getBoundPort() const
{
    return listener != nullptr ? listener->getBoundPort() : -1;
}

void InterprocessConnectionServer::stop()
{
    signalThreadShouldExit();
    // Wakes the poll and closes the listener so that the thread sees the exit request; the
    // listener is reset only after the thread has ended, because run() reads it.
    waker.wake();

    if (listener != nullptr)
        listener->close();

    stopThread (4000);
    listener.reset();
}

void InterprocessConnectionServer::run()
{
    while (!threadShouldExit() && listener != nullptr)
    {
        // Sleeps until a connection comes or stop() wakes it, rather than blocking in accept.
        const auto ready = waker.wait (listener->getRawSocketHandle(), POLLIN, fallbackSliceMs);

        // A poll failure or an error or invalid flag on the descriptor, as after stop closes the
        // listener, ends the thread.
        if (ready < 0 || (ready & (POLLERR | POLLNVAL)) != 0)
            break;

        // A timeout or a wake with no incoming connection loops back to check the exit request.
        if ((ready & POLLIN) == 0)
            continue;

        std::unique_ptr<juce::StreamingSocket> socket (listener->waitForNextConnection());

        // A socket accepted while stopping is dropped and closed.
        if (threadShouldExit())
            break;

        if (socket != nullptr)
            handleIncomingSocket (std::move (socket));
    }
}

void InterprocessConnectionServer::handleIncomingSocket (std::unique_ptr<juce::StreamingSocket> socket)
{
    // Without a callback the connection is made right here, on the listener thread.
    if (!approvalCallback)
    {
        makeConnection (std::move (socket));
        return;
    }

    const juce::ScopedLock sl (lock);
    const auto host = socket->getHostName();
    const auto fromHost = std::count_if (pendingSockets.begin(), pendingSockets.end(),
                                         [&host] (const PendingSocket& p) { return p.host == host; });

    // A fifth socket from a host that already has 4 pending, or a 33rd socket overall, is closed
    // at once.
    if (fromHost >= maxPendingPerHost || (int) pendingSockets.size() >= maxPendingInAll)
    {
        juce::Logger::writeToLog ("Connection request from " + host + " refused: too many pending connection requests");
        return; // the socket closes as it goes out of scope
    }

    // The arrival time is used for expiry; the decision itself is moved to the message thread.
    pendingSockets.push_back ({std::move (socket), host, juce::Time::getMillisecondCounter(), PendingState::unseen});
    triggerAsyncUpdate();
}

void InterprocessConnectionServer::handleAsyncUpdate()
{
    const juce::ScopedLock sl (lock);

    // The approval callback may run a modal loop that delivers this update again; the outer
    // call finishes the work, so a nested one only asks for another round.
    if (updating)
    {
        triggerAsyncUpdate();
        return;
    }

    const juce::ScopedValueSetter<bool> setter (updating, true);
    askAboutNewSockets();
    actOnDecisions();

    const auto anyWaiting = std::any_of (pendingSockets.begin(), pendingSockets.end(),
                                         [] (const PendingSocket& p) { return p.state == PendingState::awaiting; });

    // The check runs at a quarter of the timeout, kept within 10 to 1000 ms: the default 300000 ms
    // gives 1000 ms and a 20 ms timeout gives 10 ms. The timer is started only when it is not
    // already running, so later updates do not restart its period.
    if (anyWaiting && !isTimerRunning())
        startTimer (juce::jlimit (10, 1000, pendingTimeoutMs / 4));
    else if (!anyWaiting)
        stopTimer();
}

void InterprocessConnectionServer::askAboutNewSockets()
{
    // Indexes are used, with the size read again on each pass, because the callback runs inside
    // the loop and may change the list.
    for (size_t i = 0; i < pendingSockets.size(); ++i)
    {
        if (pendingSockets[i].state != PendingState::unseen)
            continue;

        // If an earlier socket from host A got PENDING, a second socket from A becomes awaiting
        // with no further call to the callback.
        if (isHostAwaitingDecision (pendingSockets[i].host))
        {
            // Joins the question already put to the user about this host.
            pendingSockets[i].state = PendingState::awaiting;
            continue;
        }

        pendingSockets[i].state = PendingState::asking;
        auto* socket = pendingSockets[i].socket.get();
        const auto outcome = approvalCallback (socket);

        // The callback may have called approveConnection already, or changed the list; find
        // the socket again and keep a decision that was made meanwhile.
        for (auto& p : pendingSockets)
        {
            // Only an entry still in asking takes the outcome, so a decision made by
            // approveConnection during the callback is kept.
            if (p.socket.get() != socket || p.state != PendingState::asking)
                continue;

            p.state = outcome == ACCEPT   ? PendingState::approved
                      : outcome == REJECT ? PendingState::rejected
                                          : PendingState::awaiting;
        }
    }
}

void InterprocessConnectionServer::actOnDecisions()
{
    // Rejected sockets are moved into toClose and closed when it goes out of scope; all entries
    // are erased before any connection is made.
    std::vector<std::unique_ptr<juce::StreamingSocket>> toConnect, toClose;

    for (auto it = pendingSockets.begin(); it != pendingSockets.end();)
    {
        if (it->state == PendingState::approved)
            toConnect.push_back (std::move (it->socket));
        else if (it->state == PendingState::rejected)
            toClose.push_back (std::move (it->socket));
        else
        {
            ++it;
            continue;
        }

        it = pendingSockets.erase (it);
    }

    for (auto& socket : toConnect)
        makeConnection (std::move (socket));
}

void InterprocessConnectionServer::makeConnection (std::unique_ptr<juce::StreamingSocket> socket)
{
    // When no connection object is returned, the socket is closed as it goes out of scope.
    if (auto* connection = createConnectionObject())
    {
        connection->adoptSocket (std::move (socket));
        connection->startReading();
    }
}

bool InterprocessConnectionServer::isHostAwaitingDecision (const juce::String& host) const
{
    return std::any_of (pendingSockets.begin(), pendingSockets.end(),
                        [&host] (const PendingSocket& p) {
                            // A host whose question is still being asked counts as well, so later
                            // sockets from it join that question.
                            return p.host == host &&
                                   (p.state == PendingState::awaiting || p.state == PendingState::asking);
                        });
}

void InterprocessConnectionServer::approveConnection (const juce::String& host, bool accept)
{
    const juce::ScopedLock sl (lock);
    bool decided = false;

    for (auto& p : pendingSockets)
    {
        // Entries already decided are skipped, so a repeated call cannot reverse an earlier
        // decision.
        if (p.host != host || p.state == PendingState::approved || p.state == PendingState::rejected)
            continue;

        // Both waits run whatever the decision: an accepted peer must already have sent data
        // (its announce) or closed its side; a silent one is closed even when accepted.
        const auto ready = passesReadinessTest (*p.socket);
        // An accepted socket whose peer sends nothing within 100 ms fails the readable test and is
        // rejected.
        p.state = accept && ready ? PendingState::approved : PendingState::rejected;
        decided = true;
    }

    // A host with no undecided sockets changes nothing and triggers no update.
    if (decided)
        triggerAsyncUpdate();
}

bool InterprocessConnectionServer::passesReadinessTest (juce::StreamingSocket& socket)
{
    const auto writable = socket.waitUntilReady (false, 100);
    const auto readable = socket.waitUntilReady (true, 100);
    // waitUntilReady returns 1 only when the socket is ready, so a timeout (0) or an error (-1)
    // fails the test.
    return writable == 1 && readable == 1;
}

void InterprocessConnectionServer::timerCallback()
{
    const juce::ScopedLock sl (lock);
    const auto now = juce::Time::getMillisecondCounter();
    bool anyLeft = false;

    for (auto it = pendingSockets.begin(); it != pendingSockets.end();)
    {
        // Only unseen and awaiting entries can expire; decided entries are left for
        // actOnDecisions.
        const auto waiting = it->state == PendingState::awaiting || it->state == PendingState::unseen;

        // The unsigned subtraction survives the wrap of the millisecond counter: an arrival at
        // 4294967000 and a now of 300 give 596 ms.
        if (waiting && (int) (now - it->arrivalTime) >= pendingTimeoutMs)
        {
            juce::Logger::writeToLog ("Connection request from " + it->host + " expired without a decision");
            it = pendingSockets.erase (it);
            continue;
        }

        anyLeft = anyLeft || waiting;
        ++it;
    }

    // The timer stops once nothing waits; handleAsyncUpdate starts it again when needed.
    if (!anyLeft)
        stopTimer();
}

int InterprocessConnectionServer::getNumPendingSockets() const
{
    const juce::ScopedLock sl (lock);
    return (int) pendingSockets.size();
}

void InterprocessConnectionServer::setPendingSocketTimeout (int milliseconds)
{
    // Zero or negative values become 1 ms, so such sockets expire on the next timer tick.
    pendingTimeoutMs = juce::jmax (1, milliseconds);
}
} // namespace corvane::network
