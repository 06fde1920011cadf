#include "Renderer/DolbyRenderer.h"

#include "Renderer/RendererDictionary.h"
#include "corvane_text/ExternalText.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace
{
/** A host name as discovery reported it; nothing (logged once) when it is not UTF-8, since a
    target shown other than it was reported could not be connected to by its name. */
std::optional<juce::String> hostOf (const Dolby::Comms::Address& address)
{
    return shared::ExternalText::refuseInvalid (address.host, "renderer discovery (host name)");
}
} // namespace

DolbyRenderer::DolbyRenderer (std::uint32_t discoveryInterfaceIndex, int rendererPort)
    : RendererBase ("DOLBY ATMOS RENDERER", true, true)
    , port (rendererPort)
    , discovery (
          discoveryInterfaceIndex, [this] (const Dolby::Comms::Address& address) { serverDiscovered (address); },
          [this] (const Dolby::Comms::Address& address) { serverDisappeared (address); })
    , client ([this] (std::vector<std::string> names) { layoutListChanged (names); },
              [this] (std::string layoutName) { activeLayoutReceived (layoutName); }, [this] { clientDisconnected(); })
    , receiveThread ([this] { client.RunReceive(); })
    , sendThread ([this] { client.RunSend(); })
{
    RendererDictionary::getInstance()->addRenderer (this);
    discovery.startThread();
}

DolbyRenderer::~DolbyRenderer()
{
    // Terminate below ends whatever is left of the link, so the goodbye's end is waited for only
    // so long.
    if (client.Disconnect() && !client.WaitForDisconnected (disconnectLimitMs))
        juce::Logger::writeToLog ("Dolby renderer: the renderer link did not end within " +
                                  juce::String (disconnectLimitMs) + " ms of the goodbye; closing it");
    client.Terminate();
    receiveThread.join();
    sendThread.join();
    stopDiscovery();
}

void DolbyRenderer::stopDiscovery()
{
    discovery.stopDiscovery();
}

void DolbyRenderer::connectToTarget (juce::String target)
{
    if (client.Connect ({target.toStdString(), port}))
    {
        if (client.WaitForConnectResponse() != Dolby::Comms::ConnectResponse::COMPLETED)
        {
            std::cout << "Exiting with error on step: "
                      << "Checking Connect response" << std::endl;
            throw std::runtime_error ("Dolby Renderer Failed to connect.");
        }
        std::lock_guard<std::mutex> lock (mutex);
        linked = true;
    }
    else if (!isLinked())
    {
        // Refused while no link is up or opening: the previous link did not end in time. Nothing
        // connects, so the caller must not take the target for connected.
        juce::Logger::writeToLog ("Dolby renderer: no connection to " + target +
                                  " started, the previous connection has not ended");
        throw std::runtime_error ("Dolby Renderer Failed to connect.");
    }
    client.Subscribe (Dolby::Comms::MonitoringSpeakerLayout::ID);
}

void DolbyRenderer::disconnectFromTarget()
{
    std::uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock (mutex);
        formats.clear();
        serial = ++formatsSerial;
        linked = false;
    }
    callListeners ([] (Listener& listener) { listener.monitoringFormatsChanged ({}); },
                   [this, serial] { return isCurrentFormats (serial); });
    client.Disconnect();
}

bool DolbyRenderer::isLinked() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return linked;
}

bool DolbyRenderer::isCurrentFormats (std::uint64_t serial) const
{
    std::lock_guard<std::mutex> lock (mutex);
    return serial == formatsSerial;
}

void DolbyRenderer::getAvailableMonitoringFormats (juce::StringArray& list) const
{
    std::lock_guard<std::mutex> lock (mutex);
    list = formats;
}

void DolbyRenderer::getAvailableTargets (juce::StringArray& list) const
{
    std::lock_guard<std::mutex> lock (mutex);
    // Only hosts whose names are UTF-8 are held.
    for (const auto& target : targets)
        list.add (hostOf (target).value_or (juce::String()));
}

juce::String DolbyRenderer::getActiveMonitoringFormat()
{
    std::lock_guard<std::mutex> lock (mutex);
    return activeFormat;
}

void DolbyRenderer::requestMonitoringFormat (juce::StringRef format)
{
    int index = -1;
    {
        std::lock_guard<std::mutex> lock (mutex);
        index = formats.indexOf (format);
    }
    client.RequestLayout (index);
}

juce::String DolbyRenderer::shortenLayoutName (const std::string& layoutName)
{
    const auto separator = layoutName.find ("] ");
    if (separator == std::string::npos)
        return {};

    // A name is kept in the list with its bad bytes replaced, so every name keeps its place and
    // each format still requests the layout at its own index.
    const auto start = separator + 2;
    return shared::ExternalText::replaceInvalid (layoutName.data() + start, layoutName.size() - start,
                                                 "the renderer link (layout name)");
}

void DolbyRenderer::layoutListChanged (const std::vector<std::string>& layoutNames)
{
    juce::StringArray shortened;
    for (const auto& layoutName : layoutNames)
        shortened.add (shortenLayoutName (layoutName));

    std::uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (shortened == formats)
            return;
        formats = shortened;
        serial = ++formatsSerial;
    }
    callListeners ([&shortened] (Listener& listener) { listener.monitoringFormatsChanged (shortened); },
                   [this, serial] { return isCurrentFormats (serial); });
}

void DolbyRenderer::activeLayoutReceived (const std::string& layoutName)
{
    const auto shortened = shortenLayoutName (layoutName);

    {
        std::lock_guard<std::mutex> lock (mutex);
        activeFormat = shortened;
    }
    callListeners ([&shortened] (Listener& listener) { listener.activeMonitoringFormatChanged (shortened); });
}

void DolbyRenderer::clientDisconnected()
{
    // Listeners that kept the old list would report a format while nothing is connected, so a list
    // that empties here is announced like any other change.
    std::uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock (mutex);
        linked = false;
        if (formats.isEmpty())
            return;
        formats.clear();
        serial = ++formatsSerial;
    }
    callListeners ([] (Listener& listener) { listener.monitoringFormatsChanged ({}); },
                   [this, serial] { return isCurrentFormats (serial); });
}

void DolbyRenderer::serverDiscovered (const Dolby::Comms::Address& address)
{
    const auto host = hostOf (address);

    if (!host)
        return;

    {
        std::lock_guard<std::mutex> lock (mutex);
        targets.push_back (address);
    }
    callListeners ([&host] (Listener& listener) { listener.targetAdded (*host); });
}

void DolbyRenderer::serverDisappeared (const Dolby::Comms::Address& address)
{
    // A host refused when it was found was never held nor announced.
    const auto host = hostOf (address);

    if (!host)
        return;

    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto found = std::find (targets.begin(), targets.end(), address);
        if (found != targets.end())
            targets.erase (found);
    }
    callListeners ([&host] (Listener& listener) { listener.targetRemoved (*host); });
}
