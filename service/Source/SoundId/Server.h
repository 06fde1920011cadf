#pragma once

#include "SoundId/NetworkController.h"

#include <memory>
#include <string>

namespace Corvane::VexaSoundId
{
/** The SoundID link's server: starts the controller's listener and announces it by zeroconf
    under the computer's name, with no TXT records, and takes both back on stop. The announcement
    is made again when the zeroconf daemon loses it (a restart) or does not answer yet.

    Under the loopback network setting (see corvane::network::NetworkConfiguration) the listener
    binds 127.0.0.1 and the announcement is made on the loopback interface only; otherwise both
    cover every interface. Message thread. */
class Server
{
public:
    /** Builds the server for the controller (not owned) and the zeroconf service type; nothing is
        opened. */
    Server (NetworkController& controller, const std::string& serviceType);

    /** Stops (see stop). */
    virtual ~Server();

    /** Starts the controller's listener and announces it. Returns the controller's result; true
        at once when already started. A failed announcement is logged, and tried again after a
        pause when no daemon answers yet: the listener runs. */
    bool start();

    /** Withdraws the announcement, closes every connection and stops listening. Does nothing when
        not started. */
    void stop();

    /** Whether start succeeded and stop has not run since. */
    bool isStarted() const noexcept;

    /** The TCP port the listener is bound to (1 to 65535), or 0 when it does not listen. */
    int getBoundPort() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Server)
};
} // namespace Corvane::VexaSoundId
