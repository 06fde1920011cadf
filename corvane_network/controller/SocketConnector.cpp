#include "controller/SocketConnector.h"

#include "core/DetachedThread.h"

namespace corvane::network
{
namespace
{
/** Carries a socket through JUCE's copyable callbacks, so that it has exactly one owner. */
using SocketHolder = std::shared_ptr<std::unique_ptr<juce::StreamingSocket>>;
} // namespace

SocketConnector::~SocketConnector()
{
    cancelAll();
}

int SocketConnector::open (const SocketAddress& address, int timeoutMs, Completion completion)
{
    if (++lastAttempt <= 0)
        lastAttempt = 1;

    const auto attempt = lastAttempt;
    completions[attempt] = std::move (completion);

    // The thread gets copies of what it needs and a weak reference it only hands back to the
    // message thread, which alone looks at it.
    const auto deliver = [self = juce::WeakReference<SocketConnector> (this), attempt] (SocketHolder holder)
    {
        juce::MessageManager::callAsync (
            [self, attempt, holder]
            {
                if (self != nullptr)
                    self->finish (attempt, std::move (*holder));
            });
    };

    const auto started = DetachedThread::start (
        threadName,
        [deliver, host = address.getAddressText(), port = address.port, timeoutMs]
        {
            auto socket = std::make_unique<juce::StreamingSocket>();

            if (!socket->connect (host, port, timeoutMs))
                socket.reset();

            deliver (std::make_shared<std::unique_ptr<juce::StreamingSocket>> (std::move (socket)));
        });

    if (started.failed())
    {
        juce::Logger::writeToLog ("Connecting to " + address.toString() + ": no thread could be started for it (" +
                                  started.getErrorMessage() + ")");
        deliver (std::make_shared<std::unique_ptr<juce::StreamingSocket>>());
    }

    return attempt;
}

void SocketConnector::finish (int attempt, std::unique_ptr<juce::StreamingSocket> socket)
{
    const auto it = completions.find (attempt);

    if (it == completions.end())
        return; // cancelled: the socket closes here

    auto completion = std::move (it->second);
    completions.erase (it);
    completion (std::move (socket));
}

void SocketConnector::cancel (int attempt)
{
    completions.erase (attempt);
}

void SocketConnector::cancelAll()
{
    completions.clear();
}
} // namespace corvane::network
