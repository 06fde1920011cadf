#pragma once

#include "core/IMessageDispatcher.h"
#include "core/MessageClientMap.h"
#include "core/RefusalLog.h"

#include <functional>

namespace corvane::network
{
class ConnectionManager;

/** The dispatcher of the controller's TCP links. It runs on the message thread (the links call
    back there) and hands each message on at once, in the order the link delivered it, so an
    announce has marked its link accepted before the next message of that link is judged.
    Messages that MessageAdmission refuses for the link's state are dropped and noted in the
    refusal log. */
class LinkGate : public IMessageDispatcher
{
public:
    /** Chooses the map a link's message goes to (null drops it). */
    using RouteFunction = std::function<MessageClientMap*(const NetworkMessage&)>;

    /** Judges links by their acceptance in the manager. */
    LinkGate (const ConnectionManager& links, RouteFunction route, RefusalLog& refusals);

    void dispatch (const NetworkMessage& message) override;

private:
    const ConnectionManager& links;
    RouteFunction route;
    RefusalLog& refusals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkGate)
};
} // namespace corvane::network
