#include "SoundId/Server.h"

#include "core/NetworkConfiguration.h"
#include "servus/Servus.h"

namespace Corvane::VexaSoundId
{
/** The server's state: the zeroconf object of its service type, whether it runs, the controller
    it starts, and where the link listens and is announced. */
class Server::Impl
{
public:
    Impl (NetworkController& c, const std::string& serviceType)
        : zeroconf (serviceType)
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

        const auto result = zeroconf.announce (
            (unsigned short) controller.getBoundPort(), juce::SystemStats::getComputerName().toStdString(),
            static_cast<servus::Servus::Interface> (configuration.getZeroconfInterfaceIndex()));
        juce::Logger::writeToLog ("DNS Announce rtn: " + juce::String (result.getString()));

        started = true;
        return true;
    }

    void stop()
    {
        if (!started)
            return;

        zeroconf.withdraw();
        juce::Logger::writeToLog ("VexaSoundId::Server stopping");

        if (controller.isStarted())
            controller.stop();

        started = false;
    }

    servus::Servus zeroconf;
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
