/*
 * Filters received datagrams by their first byte: MessageAdmission judges that type against the
 * local role, refused ones are logged and dropped, and admitted ones go to the next dispatcher
 * unchanged.
 */
#include "controller/DatagramGate.h"

#include "controller/MessageAdmission.h"
#include "core/NetworkMessage.h"

namespace corvane::network
{
DatagramGate::DatagramGate (NodeType role, IMessageDispatcher& nextDispatcher, RefusalLog& refusalLog)
    : localRole (role)
    , next (nextDispatcher)
    , refusals (refusalLog)
{
}

void DatagramGate::dispatch (const NetworkMessage& message)
{
    // Empty datagrams have no type byte and are dropped without a log entry.
    if (message.size == 0 || message.data.empty())
        return;

    const auto type = message.data[0];

    if (!MessageAdmission::admitsDatagram (type, localRole))
    {
        refusals.refused (message.peerAddress, "datagram type " + juce::String (type),
                          "Dropped datagram message of type " + juce::String (type) + " from " + message.peerAddress);
        return;
    }

    next.dispatch (message);
}
} // namespace corvane::network
