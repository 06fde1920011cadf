/*
 * Runs a scripted renderer server on a loopback address and announces a host label there, then
 * reports from the frames the server recorded which clients greeted it and whether a subscriber is
 * still connected. The script answers the handshake, waits for a Subs frame and replies with a
 * Subd frame carrying the layouts.
 */
#include "testing/renderer/AnnouncedRenderer.h"

#include "testing/renderer/RendererBytes.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace corvane::test
{
namespace
{
/** The speaker-layout item's id. */
constexpr std::uint32_t layoutItem = 8;

/** HELLO answered with the client id, then the subscription with the layouts, status OK. */
ScriptedRendererServer::Script rendererScript (const std::vector<std::string>& layouts, int active)
{
    // After the handshake the Subd payload is two zero u32 values followed by a single-entry list
    // for item 8 holding the layout blob with the active index.
    auto script = ScriptedRendererServer::handshake();
    script.push_back (ScriptedRendererServer::awaitFrame ("Subs"));
    const auto layoutList =
        RendererBytes::singleEntryList (layoutItem, 0, RendererBytes::layoutBlob (layouts, active, true));
    script.push_back (ScriptedRendererServer::send (
        RendererBytes::frame ("Subd", RendererBytes::u32 (0) + RendererBytes::u32 (0) + layoutList)));
    return script;
}

/** The address, once everything is checked: before anything listens or is announced. */
const std::string& checked (const std::string& label, const std::string& address,
                            const std::vector<std::string>& layouts, int active)
{
    if (!RendererHostAnnouncement::isHostLabel (label))
        throw std::invalid_argument ("not a host-name label: " + label);

    if (!RendererHostAnnouncement::isLoopbackAddress (address))
        throw std::invalid_argument ("not a loopback address: " + address);

    // For example three layouts allow active values 0 to 2; an active value of 3 or -1 is refused.
    if (layouts.empty() || active < 0 || active >= (int) layouts.size())
        throw std::invalid_argument ("a renderer needs layouts and an active one among them");

    return address;
}
} // namespace

// Member order matters: address is set through checked before server and announcement are built,
// so bad input throws before anything listens or is announced.
AnnouncedRenderer::AnnouncedRenderer (const std::string& hostLabel, const std::string& hostAddress,
                                      const std::vector<std::string>& layouts, int active)
    : label (hostLabel)
    , address (checked (hostLabel, hostAddress, layouts, active))
    , server (address, rendererPort, rendererScript (layouts, active))
    , announcement (label, address, rendererPort)
{
}

AnnouncedRenderer::Clients AnnouncedRenderer::clients()
{
    Clients seen;

    for (std::size_t i = 0; i < server.connectionCount(); ++i)
    {
        const auto types = server.frameTypes (i);
        const auto said = [&] (const char* type)
        { return std::find (types.begin(), types.end(), type) != types.end(); };

        if (said ("Cmms"))
            ++seen.hellos;

        // A subscriber counts only while its connection is not closed; the zero wait makes this a
        // check without waiting.
        if (said ("Subs") && !server.waitForClientClose (i, std::chrono::milliseconds (0)))
            seen.subscribed = true;
    }

    return seen;
}
} // namespace corvane::test
