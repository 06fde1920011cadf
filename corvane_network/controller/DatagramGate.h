#pragma once

#include "core/IMessageDispatcher.h"
#include "core/NodeType.h"
#include "core/RefusalLog.h"

namespace corvane::network
{
/** Sits between the datagram receiver and the controller's queued dispatcher: passes on only
    the datagram types MessageAdmission allows for the program's role and notes the rest in the
    refusal log. Called
    on the datagram thread. */
class DatagramGate : public IMessageDispatcher
{
public:
    /** Passes admitted datagrams to next. */
    DatagramGate (NodeType localRole, IMessageDispatcher& next, RefusalLog& refusals);

    void dispatch (const NetworkMessage& message) override;

private:
    const NodeType localRole;
    IMessageDispatcher& next;
    RefusalLog& refusals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DatagramGate)
};
} // namespace corvane::network
