/*
 * Introduces itself on the link and turns received speaker-layout items into calls to the three
 * callbacks given at construction. Receive stores the last accepted layout under layoutMutex.
 * RequestLayout copies that stored layout, changes only its active index and writes it back, so
 * every other field goes out as received. Disconnected passes the link's end on, and the other
 * receive hooks ignore what they get.
 */
#include "Renderer/DolbyRendererClient.h"

DolbyRendererClient::DolbyRendererClient (LayoutListCallback layoutList, ActiveLayoutCallback activeLayout,
                                          DisconnectedCallback disconnectedCallback)
    : Dolby::Comms::Client ("Corvane VEXA")
    , layoutListChanged (std::move (layoutList))
    , activeLayoutReceived (std::move (activeLayout))
    , disconnected (std::move (disconnectedCallback))
{
}

void DolbyRendererClient::RequestLayout (int index)
{
    Dolby::Comms::MonitoringSpeakerLayout requested;
    {
        std::lock_guard<std::mutex> lock (layoutMutex);
        if (index < 0 || static_cast<size_t> (index) >= layout.availableLayouts.size())
            return;
        // The copy is taken under the lock and written outside it, so a Receive arriving during
        // the Write is not held up by it.
        requested = layout;
    }
    requested.activeLayout = index;
    Write (requested);
}

void DolbyRendererClient::Receive (const Dolby::Comms::MonitoringSpeakerLayout& received,
                                   Dolby::Comms::ReceivedStatus status)
{
    if (status != Dolby::Comms::ReceivedStatus::OK)
        return;

    {
        std::lock_guard<std::mutex> lock (layoutMutex);
        layout = received;
    }

    // The list goes out empty when the layout may not be switched, yet the active name below is
    // still reported if its index is in range.
    layoutListChanged (received.isSwitchable ? received.availableLayouts : std::vector<std::string>());

    const auto active = received.activeLayout;
    if (active >= 0 && static_cast<size_t> (active) < received.availableLayouts.size())
        activeLayoutReceived (received.availableLayouts[static_cast<size_t> (active)]);
}

void DolbyRendererClient::ReceiveAccessError (Dolby::Comms::Item::Id, Dolby::Comms::AccessError) {}

void DolbyRendererClient::ReceiveWriteAccess (Dolby::Comms::Item::Id,
                                              const std::vector<Dolby::Comms::Client::WriteAccess>&)
{
}

void DolbyRendererClient::ReceiveConnectResponse (Dolby::Comms::ConnectResponse) {}

void DolbyRendererClient::Disconnected()
{
    disconnected();
}
