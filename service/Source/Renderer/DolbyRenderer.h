#pragma once

#include "Renderer/DolbyArcServerDiscovery.h"
#include "Renderer/DolbyRendererClient.h"
#include "Renderer/RendererBase.h"

#include "comms/Address.h"

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

/** The renderer "DOLBY ATMOS RENDERER": follows a Dolby Atmos Renderer over the renderer link. Its
    targets are the renderer servers found by DNS-SD, its formats the layout names of the renderer's
    speaker-layout item, shortened to what follows the first "] ".

    Runs the link's receive and send threads and the discovery thread from construction until
    destruction. Listeners hear targets on the discovery thread and formats on the receive thread
    (the empty list of disconnectFromTarget on the caller's). Registers itself in the registry on
    construction. */
class DolbyRenderer : public RendererBase
{
public:
    /** The renderer link's TCP port. */
    static constexpr int defaultPort = 4826;

    /** How long destruction waits for the renderer to close the link after the goodbye. */
    static constexpr unsigned disconnectLimitMs = 2000;

    /** Browses on the interface (0: all) and connects to targets on the port. */
    explicit DolbyRenderer (std::uint32_t discoveryInterfaceIndex = 0, int port = defaultPort);

    /** Says goodbye to a connected renderer and waits a bounded time for the link to end, then ends
        the three threads and waits for them, the discovery thread a bounded time (stopDiscovery). */
    ~DolbyRenderer() override;

    /** Ends the discovery of renderer servers for good, waiting a bounded time for its thread, which
        is left to end on its own while a zeroconf call holds it (DolbyArcServerDiscovery); the
        targets found stay. Destruction does it unless done before. */
    void stopDiscovery();

    /** Connects to the host and subscribes to its speaker layouts. Blocks until the handshake ends;
        a handshake that does not complete prints a line to standard output and throws
        std::runtime_error "Dolby Renderer Failed to connect.". While a link is up, only subscribes
        again. When no link is up and none can start (the previous one has not ended within the
        link's bound), writes a log line and throws the same error. */
    void connectToTarget (juce::String target) override;

    /** Announces an empty format list, then says goodbye to the renderer. */
    void disconnectFromTarget() override;

    void getAvailableMonitoringFormats (juce::StringArray& list) const override;

    /** Adds the host of every renderer server known, in the order found. */
    void getAvailableTargets (juce::StringArray& list) const override;

    /** The shortened name of the renderer's active layout; "" until one arrives. */
    juce::String getActiveMonitoringFormat() override;

    /** Asks the renderer for the layout of that name; nothing for a name not offered. */
    void requestMonitoringFormat (juce::StringRef format) override;

    /** The text after the first "] " of a layout name; "" when there is none. */
    static juce::String shortenLayoutName (const std::string& layoutName);

    /** Replaces the link's handshake limit, which also bounds how long a connect waits for the
        previous link to end (Dolby::Comms::Client::SetHandshakeLimit). For tests, which give a busy
        machine more time than the link's own limit; the service keeps that. */
    void setHandshakeLimit (unsigned ms) { client.SetHandshakeLimit (ms); }

protected:
    /** The discovery thread object, whose reports reach this renderer. */
    DolbyArcServerDiscovery& getDiscovery() noexcept { return discovery; }

private:
    void layoutListChanged (const std::vector<std::string>& layoutNames);
    void activeLayoutReceived (const std::string& layoutName);
    void clientDisconnected();
    void serverDiscovered (const Dolby::Comms::Address& address);
    void serverDisappeared (const Dolby::Comms::Address& address);
    bool isLinked() const;
    bool isCurrentFormats (std::uint64_t serial) const;

    const int port;

    // Guards the members below; never held while listeners are called.
    mutable std::mutex mutex;
    std::vector<Dolby::Comms::Address> targets;
    juce::StringArray formats;
    juce::String activeFormat;
    // Counts the changes of formats, so an announcement that a newer one overtook is not finished.
    std::uint64_t formatsSerial = 0;
    // Whether a connect completed and neither a disconnect nor the link's end followed.
    bool linked = false;

    DolbyArcServerDiscovery discovery;
    DolbyRendererClient client;
    std::thread receiveThread;
    std::thread sendThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DolbyRenderer)
};
