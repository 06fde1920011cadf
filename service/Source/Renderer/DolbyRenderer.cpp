#include "Renderer/DolbyRenderer.h"

#include "Renderer/RendererDictionary.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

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
    if (client.Disconnect())
        client.WaitForDisconnected();
    client.Terminate();
    receiveThread.join();
    sendThread.join();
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
    }
    client.Subscribe (Dolby::Comms::MonitoringSpeakerLayout::ID);
}

void DolbyRenderer::disconnectFromTarget()
{
    {
        const juce::ScopedLock announcing (getListenerLock());
        {
            std::lock_guard<std::mutex> lock (mutex);
            formats.clear();
        }
        listeners.call ([] (Listener& listener) { listener.monitoringFormatsChanged ({}); });
    }
    client.Disconnect();
}

void DolbyRenderer::getAvailableMonitoringFormats (juce::StringArray& list) const
{
    std::lock_guard<std::mutex> lock (mutex);
    list = formats;
}

void DolbyRenderer::getAvailableTargets (juce::StringArray& list) const
{
    std::lock_guard<std::mutex> lock (mutex);
    for (const auto& target : targets)
        list.add (juce::String::fromUTF8 (target.host.c_str()));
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
    return juce::String::fromUTF8 (layoutName.c_str() + separator + 2);
}

void DolbyRenderer::layoutListChanged (const std::vector<std::string>& layoutNames)
{
    juce::StringArray shortened;
    for (const auto& layoutName : layoutNames)
        shortened.add (shortenLayoutName (layoutName));

    const juce::ScopedLock announcing (getListenerLock());
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (shortened == formats)
            return;
        formats = shortened;
    }
    listeners.call ([&shortened] (Listener& listener) { listener.monitoringFormatsChanged (shortened); });
}

void DolbyRenderer::activeLayoutReceived (const std::string& layoutName)
{
    const auto shortened = shortenLayoutName (layoutName);

    const juce::ScopedLock announcing (getListenerLock());
    {
        std::lock_guard<std::mutex> lock (mutex);
        activeFormat = shortened;
    }
    listeners.call ([&shortened] (Listener& listener) { listener.activeMonitoringFormatChanged (shortened); });
}

void DolbyRenderer::clientDisconnected()
{
    // Listeners that kept the old list would report a format while nothing is connected, so a list
    // that empties here is announced like any other change.
    const juce::ScopedLock announcing (getListenerLock());
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (formats.isEmpty())
            return;
        formats.clear();
    }
    listeners.call ([] (Listener& listener) { listener.monitoringFormatsChanged ({}); });
}

void DolbyRenderer::serverDiscovered (const Dolby::Comms::Address& address)
{
    const auto host = juce::String::fromUTF8 (address.host.c_str());

    const juce::ScopedLock announcing (getListenerLock());
    {
        std::lock_guard<std::mutex> lock (mutex);
        targets.push_back (address);
    }
    listeners.call ([&host] (Listener& listener) { listener.targetAdded (host); });
}

void DolbyRenderer::serverDisappeared (const Dolby::Comms::Address& address)
{
    const auto host = juce::String::fromUTF8 (address.host.c_str());

    const juce::ScopedLock announcing (getListenerLock());
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto found = std::find (targets.begin(), targets.end(), address);
        if (found != targets.end())
            targets.erase (found);
    }
    listeners.call ([&host] (Listener& listener) { listener.targetRemoved (host); });
}
