#include "discovery/StandingAnnouncement.h"

#include "discovery/NetworkPermissionsChecker.h"

namespace corvane::network::NetworkDiscovery
{
namespace
{
/** The one entry of the retry schedule: this object keeps one registration. */
constexpr juce::int64 registrationKey = 0;

juce::String describe (int code)
{
    return juce::String (servus::Servus::Result (code).getString()) + " (" + juce::String (code) + ")";
}
} // namespace

StandingAnnouncement::StandingAnnouncement (const servus::dnssd::DnsSdFunctions& dnsSd)
    : functions (dnsSd)
    , retry ([this] (juce::int64) { registerNow(); })
{
    registerInstance =
        [] (servus::Servus& zeroconf, unsigned short port, const std::string& instance, servus::Servus::Interface iface)
    { return zeroconf.announce (port, instance, iface).getCode(); };
}

StandingAnnouncement::~StandingAnnouncement()
{
    stop();
}

int StandingAnnouncement::start (Details detailsToAnnounce, std::function<void()> onPermissionDenied)
{
    stop();
    details = std::move (detailsToAnnounce);
    permissionDenied = std::move (onPermissionDenied);
    registerNow();
    return lastResultCode;
}

void StandingAnnouncement::stop()
{
    retry.clear();
    unwatch();

    if (servus != nullptr)
        servus->withdraw();

    servus.reset();
}

bool StandingAnnouncement::isAnnounced() const
{
    return servus != nullptr && servus->isAnnounced();
}

bool StandingAnnouncement::isRetried (int code) noexcept
{
    using Result = servus::Servus::Result;

    // No daemon answers (yet), or the name is still taken, most often by this computer's
    // previous program, whose withdrawal the daemon handles a moment later.
    return code == Result::UNKNOWN || code == Result::SERVICE_NOT_RUNNING || code == Result::NAME_CONFLICT;
}

void StandingAnnouncement::registerNow()
{
    servus = std::make_unique<servus::Servus> (details.serviceType, functions);

    for (const auto& [key, value] : details.records)
        servus->set (key, value);

    lastResultCode = registerInstance (*servus, details.port, details.instance, details.iface);

    if (lastResultCode == 0)
    {
        juce::Logger::writeToLog ("Zeroconf registration of " + juce::String (details.instance) + " on port " +
                                  juce::String (details.port) + " done");
        registeredAtMs = juce::Time::getMillisecondCounter();
        watch();
        return;
    }

    servus.reset();

    if (isRetried (lastResultCode))
    {
        retryLater ("failed", lastResultCode);
        return;
    }

    juce::Logger::writeToLog ("Zeroconf registration of " + juce::String (details.instance) +
                              " failed: " + describe (lastResultCode));

    if (!NetworkPermissionsChecker::hasNetworkingEntitlements (lastResultCode) && permissionDenied)
        permissionDenied();
}

void StandingAnnouncement::retryLater (const juce::String& failure, int code)
{
    const auto delay = retry.schedule (registrationKey);
    juce::Logger::writeToLog ("Zeroconf registration of " + juce::String (details.instance) + " " + failure + ": " +
                              describe (code) + "; registering it again in " + juce::String (delay) + " ms");
}

void StandingAnnouncement::handleEvents()
{
    if (servus == nullptr)
        return;

    // Not watched while the daemon's news is handled: a lost registration closes its socket.
    unwatch();
    const auto outcome = servus->handleAnnouncementEvents().getCode();

    if (outcome == 0 && servus->isAnnounced())
    {
        watch();
        return;
    }

    // A registration that stood for the longest pause starts the pauses from the first again;
    // one the daemon keeps losing at once is made ever less often.
    if (juce::Time::getMillisecondCounter() - registeredAtMs >= (juce::uint32) ConnectRetry::linkLastedMs)
        retry.forget (registrationKey);

    servus.reset();
    lastResultCode = outcome != 0 ? outcome : servus::Servus::Result::UNKNOWN;
    retryLater ("lost", lastResultCode);
}

void StandingAnnouncement::watch()
{
    jassert (watchedSocket < 0);
    watchedSocket = servus != nullptr ? servus->getAnnouncementSocket() : -1;

    if (watchedSocket < 0)
        return;

    // JUCE may still call a callback it collected before this object went or stopped watching.
    juce::LinuxEventLoop::registerFdCallback (watchedSocket,
                                              [self = juce::WeakReference<StandingAnnouncement> (this)] (int socket)
                                              {
                                                  if (self != nullptr && self->watchedSocket == socket)
                                                      self->handleEvents();
                                              });
}

void StandingAnnouncement::unwatch()
{
    if (watchedSocket < 0)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (watchedSocket);
    watchedSocket = -1;
}
} // namespace corvane::network::NetworkDiscovery
