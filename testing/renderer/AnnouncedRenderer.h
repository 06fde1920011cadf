#pragma once

#include "testing/renderer/RendererHostAnnouncement.h"
#include "testing/renderer/ScriptedRendererServer.h"

#include <string>
#include <vector>

namespace corvane::test
{
/** A renderer as a user's renderer on another computer is found: it serves the renderer port on a
    loopback address of its own and is announced by DNS-SD under a host name of its own
    (RendererHostAnnouncement), which leads to that address. Every connection that says HELLO gets
    its client id, and a subscription gets the renderer's speaker layouts (item 8) with the active
    one; the renderer records what each client sent. Loopback only. Any thread. */
class AnnouncedRenderer
{
public:
    /** The port the renderer link connects to. */
    static constexpr int rendererPort = 4826;

    /** What the renderer has seen of its clients. */
    struct Clients
    {
        /** Connections that said HELLO, closed ones too; a discovery's probe says nothing. */
        int hellos = 0;

        /** Whether a connection that subscribed is still open. */
        bool subscribed = false;
    };

    /** Serves on `address` and announces `label`.local there (see RendererHostAnnouncement for
        what they must be); std::invalid_argument when refused, std::runtime_error when the address
        cannot be listened on. `layouts` are the layout names as the renderer words them ("[1]
        5.1"), `active` the index of the active one. */
    AnnouncedRenderer (const std::string& label, const std::string& address, const std::vector<std::string>& layouts,
                       int active);

    const std::string& getLabel() const noexcept { return label; }
    const std::string& getAddress() const noexcept { return address; }
    const RendererHostAnnouncement& getAnnouncement() const noexcept { return announcement; }

    Clients clients();

private:
    const std::string label;
    const std::string address;
    ScriptedRendererServer server;
    RendererHostAnnouncement announcement;
};
} // namespace corvane::test
