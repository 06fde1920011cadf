/*
 * Owns the SoundID link's TCP side. start binds the bounded connection server with two callbacks
 * that report new and lost connections by id. Each connection that is added is given the shared
 * dispatcher, which passes its payloads to the handler map. A lost connection is removed later on
 * the message thread. sendMessage serialises one message into a buffer of bufferSize bytes and
 * sends it to one id; stop, which the destructor also calls, halts the listener before dropping
 * the connections.
 */
#include "SoundId/NetworkController.h"

#include "core/CorvaneNetworkException.h"
#include "core/NetworkStream.h"

namespace Corvane::VexaSoundId
{
NetworkController::NetworkController (juce::StringRef controllerName, unsigned int serialisingBufferSize,
                                      bool callbacksOnMessageThread)
    : bufferSize (serialisingBufferSize)
    , name (controllerName)
    , connectionServer (*this, callbacksOnMessageThread, maxFrameSize, maxConnections)
    , dispatcher (messageHandlers)
{
}

NetworkController::~NetworkController()
{
    // The connections hold the dispatcher: they go before the members do.
    stop();
}

bool NetworkController::start (const juce::String& bindAddress)
{
    // A second start returns true without binding again.
    if (started.load())
        return true;

    const auto listening =
        connectionServer.start ([this] (corvane::network::Connection& c) { return handleConnectionMade (c); },
                                [this] (int id) { handleConnectionLost (id); }, bindAddress);
    // Stores the result, so a failed bind leaves the controller stopped and a later start tries
    // again.
    started = listening;
    return listening;
}

void NetworkController::stop()
{
    // Stop accepting first, so no connection arrives after the others have gone.
    connectionServer.stop();
    terminateAllConnections();
    started = false;
}

int NetworkController::getBoundPort() const
{
    const auto port = connectionServer.getBoundPort();
    // Any port outside 1 to 65535 that the server reports becomes 0.
    return port > 0 && port <= 65535 ? port : 0;
}

void NetworkController::connectionAdded (corvane::network::Connection* connection)
{
    // Every connection registers the same dispatcher, a member of this controller.
    connection->registerMessageDispatcher (&dispatcher);
}

int NetworkController::handleConnectionMade (corvane::network::Connection& connection)
{
    const auto id = connection.getId();

    // The callback may be empty; either way the connection's id goes back to the server.
    if (onConnectionAccepted)
        onConnectionAccepted (id);

    return id;
}

void NetworkController::handleConnectionLost (int connectionId)
{
    if (onConnectionClosed)
        onConnectionClosed (connectionId);

    // The lost connection's own callback is running: destroy it once that has returned, so its
    // place counts towards maxConnections no longer and its buffers are freed.
    juce::MessageManager::callAsync (
        [self = juce::WeakReference<NetworkController> (this), connectionId]
        {
            // The weak reference is null once the controller is destroyed, and then the queued
            // removal does nothing.
            if (self != nullptr)
                self->removeConnection (connectionId);
        });
}

void NetworkController::sendMessage (const VexaSoundIdBaseMessage& message, int connectionId)
{
    // A message larger than bufferSize makes serialise throw, which the catch below handles.
    corvane::network::NetworkMessage buffer (bufferSize);
    buffer.peerAddress = message.peerAddress;

    try
    {
        auto stream = corvane::network::NetworkStream::forWriting (buffer);
        message.serialise (stream);
        // Only the bytes written are sent, not the whole buffer.
        buffer.size = (std::uint32_t) stream.getWrittenSize();
    }
    catch (const corvane::network::CorvaneNetworkException& e)
    {
        // The message is dropped; the log line gives the controller name, the message type and the
        // connection id.
        juce::Logger::writeToLog (name + ": message " + juce::String ((int) message.getType()) + " to connection " +
                                  juce::String (connectionId) + " not sent: " + e.what());
        return;
    }

    sendMessageTo (connectionId, buffer);
}
} // namespace Corvane::VexaSoundId
