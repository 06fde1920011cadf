#include "SoundId/Server.h"

#include "core/NetworkConfiguration.h"
#include "discovery/StandingAnnouncement.h"

namespace Corvane::VexaSoundId
{
/** The server's state: the announcement of its service type, whether it runs, the controller it
    starts, and where the link listens and is announced. */
class Server::Impl
{
public:
    Impl (NetworkController& c, const std::string& type)
        : serviceType (type)
        , controller (c)
        , configuration (juce::String (serviceType))
    {
    }

    virtual ~Impl() { stop(); }

    bool start()
    {
        if (started)
            return true;

        if (!controller.start (configuration.bindAddress))
        {
            juce::Logger::writeToLog ("VexaSoundId::Server failed to start");
            return false;
        }

        juce::Logger::writeToLog ("VexaSoundId::Server started");

        // Kept registered while the zeroconf daemon restarts or comes up late.
        corvane::network::NetworkDiscovery::StandingAnnouncement::Details details;
        details.serviceType = serviceType;
        details.instance = juce::SystemStats::getComputerName().toStdString();
        details.port = (unsigned short) controller.getBoundPort();
        details.iface = static_cast<servus::Servus::Interface> (configuration.getZeroconfInterfaceIndex());
        // The first registration's result comes from the registration thread, on the message
        // thread, once the daemon has answered.
        announcement.start (std::move (details), {},
                            [] (int result)
                            {
                                juce::Logger::writeToLog ("DNS Announce rtn: " +
                                                          juce::String (servus::Servus::Result (result).getString()));
                            });

        started = true;
        return true;
    }

    void stop()
    {
        if (!started)
            return;

        announcement.stop();
        juce::Logger::writeToLog ("VexaSoundId::Server stopping");

        if (controller.isStarted())
            controller.stop();

        started = false;
    }

    const std::string serviceType;
    corvane::network::NetworkDiscovery::StandingAnnouncement announcement;
    bool started = false;
    NetworkController& controller;
    const corvane::network::NetworkConfiguration configuration;

    JUCE_DECLARE_NON_COPYABLE (Impl)
};

Server::Server (NetworkController& controller, const std::string& serviceType)
    : impl (std::make_unique<Impl> (controller, serviceType))
{
}

Server::~Server() = default;

bool Server::start()
{
    return impl->start();
}

void Server::stop()
{
    impl->stop();
}

bool Server::isStarted() const noexcept
{
    return impl->started;
}

int Server::getBoundPort() const
{
    return impl->controller.getBoundPort();
}
} // namespace Corvane::VexaSoundId
