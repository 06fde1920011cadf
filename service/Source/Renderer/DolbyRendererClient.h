#pragma once

#include "comms/Client.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

/** The renderer link client of the Dolby renderer adapter: introduces itself as "Corvane VEXA",
    passes the renderer's speaker layouts (item 8) on to the adapter and writes the layout the user
    asks for back. Its callbacks run on the client's receive thread. */
class DolbyRendererClient : public Dolby::Comms::Client
{
public:
    using LayoutListCallback = std::function<void (std::vector<std::string>)>;
    using ActiveLayoutCallback = std::function<void (std::string)>;
    using DisconnectedCallback = std::function<void()>;

    DolbyRendererClient (LayoutListCallback layoutListChanged, ActiveLayoutCallback activeLayoutReceived,
                         DisconnectedCallback disconnected);

    /** Asks the renderer to make the layout at the index of the last received list the active one;
        writes nothing for an index outside that list. Any thread. */
    void RequestLayout (int index);

    /** An accepted layout replaces the stored one; the layout-list callback gets its names (none when
        the layout may not be switched) and the active-layout callback the active name, if it names
        one of the list. A layout with any status but OK is ignored. */
    void Receive (const Dolby::Comms::MonitoringSpeakerLayout& layout, Dolby::Comms::ReceivedStatus status) override;
    void ReceiveAccessError (Dolby::Comms::Item::Id id, Dolby::Comms::AccessError error) override;
    void ReceiveWriteAccess (Dolby::Comms::Item::Id id,
                             const std::vector<Dolby::Comms::Client::WriteAccess>& access) override;
    void ReceiveConnectResponse (Dolby::Comms::ConnectResponse response) override;
    void Disconnected() override;

    using Dolby::Comms::Client::Receive;

private:
    const LayoutListCallback layoutListChanged;
    const ActiveLayoutCallback activeLayoutReceived;
    const DisconnectedCallback disconnected;

    // Written on the receive thread, read by RequestLayout on the caller's.
    std::mutex layoutMutex;
    Dolby::Comms::MonitoringSpeakerLayout layout;
};
