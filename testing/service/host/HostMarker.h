#pragma once

#include "messages/SoundIdTextMessage.h"

class NetworkDeviceServer;

namespace corvane::test
{
/** A known point over a client's own link to the host's service, for tests that check that
    something did not happen. A client sends a marker: a text message 112, which otherwise only
    travels from a service to its clients, over its link. The host sets the text as the
    `hostMarker` property of the service's `Node` tree, and that change reaches every client
    behind every change of the tree made before it. Once a client's mirror holds its marker, the
    service has handled everything the client sent before the marker (in the link's order), and
    the client has applied everything the service sent before the answer. */
struct HostMarker
{
    using Message = shared::messages::SoundIdExportAbortedMessage;

    /** The property of the service's `Node` tree that holds the latest marker's text. */
    static constexpr const char* property = "hostMarker";

    /** Answers the markers that reach the service's link controller from now on; answers none
        (with a log line) when something there handles type 112 already. Message thread. */
    static void answerMarkers (NetworkDeviceServer& server);
};
} // namespace corvane::test
