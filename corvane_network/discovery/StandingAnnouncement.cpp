#include "discovery/StandingAnnouncement.h"

#include "core/DetachedThread.h"
#include "corvane_text/ExternalText.h"
#include "discovery/NetworkPermissionsChecker.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace corvane::network::NetworkDiscovery
{
namespace
{
juce::String describe (int code)
{
    return juce::String (servus::Servus::Result (code).getString()) + " (" + juce::String (code) + ")";
}
} // namespace

/** What the registration thread uses, owned by that thread and by the announcement that started
    it: when stop leaves the thread inside a daemon call, the thread still has all of it. */
class StandingAnnouncement::Registrar
{
public:
    Registrar (const servus::dnssd::DnsSdFunctions& dnsSd, Details whatToRegister, RegisterFunction registerFunction,
               juce::WeakReference<StandingAnnouncement> announcement, juce::uint32 startNumber)
        : functions (dnsSd)
        , details (std::move (whatToRegister))
        , registerInstance (std::move (registerFunction))
        , owner (std::move (announcement))
        , generation (startNumber)
        , wakeUp (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
        , wakeUpError (wakeUp < 0 ? errno : 0)
        , listedName (details.instance)
    {
        // Made on the owner's thread: said once, here.
        if (wakeUp < 0)
            juce::Logger::writeToLog ("Zeroconf registration of " + instanceName() +
                                      " cannot make its wake-up descriptor (" +
                                      juce::String (std::strerror (wakeUpError)) + "): its thread sees a stop within " +
                                      juce::String (unwokenPollMs) + " ms");
    }

    ~Registrar()
    {
        if (wakeUp >= 0)
            ::close (wakeUp);
    }

    /** The thread: registers, keeps the registration while it stands and makes it again after a
        pause when it failed or was lost, until stop; then withdraws and ends. */
    void run()
    {
        int nextPauseMs = ConnectRetry::firstDelayMs;
        bool first = true;

        while (!isStopping())
        {
            auto zeroconf = std::make_unique<servus::Servus> (details.serviceType, functions);

            for (const auto& [key, value] : details.records)
                zeroconf->set (key, value);

            setCurrent (zeroconf.get());
            const auto code = callDaemon (
                [&] { return registerInstance (*zeroconf, details.port, details.instance, details.iface); });
            lastResultCode = code;

            // The first result reaches the owner after the line that logs it.
            const auto reportFirst = [&]
            {
                if (std::exchange (first, false))
                    post ([code] (StandingAnnouncement& announcement) { announcement.firstResult (code); });
            };

            auto failure = code;

            if (code == 0 && !isStopping())
            {
                announced = true;
                const auto registeredAtMs = DetachedThread::nowMs();

                // The daemon may have registered the instance under another name (after a
                // conflict): the log names it as the daemon lists it.
                setListedName (zeroconf->getAnnouncedName());

                log (
                    [&] {
                        return "Zeroconf registration of " + listed() + " on port " + juce::String (details.port) +
                               " done";
                    });
                reportFirst();

                failure = waitWhileStanding (*zeroconf);
                announced = false;

                // A registration that stood for the longest pause starts the pauses from the
                // first again; one the daemon keeps losing at once is made ever less often.
                if (DetachedThread::nowMs() - registeredAtMs >= (juce::uint32) ConnectRetry::linkLastedMs)
                    nextPauseMs = ConnectRetry::firstDelayMs;

                if (!isStopping())
                    lastResultCode = failure;
            }

            // Withdraws (or drops what the daemon lost), which may wait on the daemon too.
            setCurrent (nullptr);
            callDaemon ([&] { zeroconf.reset(); });

            if (isStopping())
                break;

            if (code == 0 || isRetried (code))
            {
                const auto pauseMs = nextPauseMs;
                nextPauseMs = juce::jmin (ConnectRetry::maxDelayMs, pauseMs * 2);
                log (
                    [&]
                    {
                        return "Zeroconf registration of " + (code == 0 ? listed() : instanceName()) +
                               (code == 0 ? " lost: " : " failed: ") + describe (failure) +
                               "; registering it again in " + juce::String (pauseMs) + " ms";
                    });
                reportFirst();

                if (pause (pauseMs))
                    continue;

                break;
            }

            log ([&] { return "Zeroconf registration of " + instanceName() + " failed: " + describe (code); });
            reportFirst();

            if (!NetworkPermissionsChecker::hasNetworkingEntitlements (code))
                post ([] (StandingAnnouncement& announcement) { announcement.permissionRefused(); });

            break;
        }

        {
            const std::lock_guard<std::mutex> hold (lock);
            finished = true;
        }
        changed.notify_all();
    }

    /** How the thread stood when stop stopped waiting for it. */
    enum class Ending
    {
        ended,        ///< it ended within the time
        inDaemonCall, ///< it is inside a call into the daemon, which has not answered
        seesStopLater ///< it is between calls and sees the stop at its next look (no wake-up)
    };

    /** Asks the thread to withdraw and end and waits up to timeoutMs for it. Unless it ended, it
        is left to end on its own. Either way it is silent from here on: it logs and posts
        nothing more. */
    Ending stop (int timeoutMs)
    {
        std::unique_lock<std::mutex> hold (lock);
        stopping = true;

        // Ends the wait for the daemon's answer to a registration under way.
        if (current != nullptr)
            current->interrupt();

        if (wakeUp >= 0)
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (wakeUp, &one, sizeof (one));
        }

        changed.notify_all();

        if (changed.wait_for (hold, std::chrono::milliseconds (timeoutMs), [this] { return finished; }))
            return Ending::ended;

        return insideDaemonCall ? Ending::inDaemonCall : Ending::seesStopLater;
    }

    juce::String instanceName() const { return juce::String (details.instance); }

    /** The name the daemon lists the registration under, as it answered last (the name asked for
        before any answer). Owner's thread, after stop. */
    juce::String getListedName()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return listed();
    }

    /** How long the thread waits between two looks for a stop when it has no wake-up descriptor. */
    static constexpr int unwokenPollMs = 1000;

    std::atomic<bool> announced{false};
    std::atomic<int> lastResultCode{0};

private:
    bool isStopping()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return stopping;
    }

    /** Runs a call that may wait on the daemon, marked as such while it runs, so that stop can
        tell a thread the daemon holds from one that merely has not looked for the stop yet. */
    template <typename Call> auto callDaemon (Call&& call) -> decltype (call())
    {
        struct Inside
        {
            explicit Inside (Registrar& r)
                : registrar (r)
            {
                registrar.setInsideDaemonCall (true);
            }
            ~Inside() { registrar.setInsideDaemonCall (false); }
            Registrar& registrar;
        } inside{*this};

        return call();
    }

    void setInsideDaemonCall (bool inside)
    {
        const std::lock_guard<std::mutex> hold (lock);
        insideDaemonCall = inside;
    }

    /** Keeps the name the daemon answered with (bytes from outside, turned into text only where a
        line is written); an empty answer keeps the name known. */
    void setListedName (const std::string& name)
    {
        if (name.empty())
            return;

        const std::lock_guard<std::mutex> hold (lock);
        listedName = name;
    }

    /** The listed name as text. Under the lock, and only while a line may be written (the
        conversion may log). */
    juce::String listed() const
    {
        return shared::ExternalText::replaceInvalid (listedName, "a zeroconf registration's name");
    }

    /** Writes the line unless stop was asked for: the program may be ending, its logger with it.
        The line is made under the lock, so whatever it converts is done before a stop's line. */
    void log (const std::function<juce::String()>& line)
    {
        const std::lock_guard<std::mutex> hold (lock);

        if (!stopping)
            juce::Logger::writeToLog (line());
    }

    /** Hands an outcome to the announcement on the message thread, unless stop was asked for;
        an outcome of an earlier start, or reaching an announcement that has gone, is dropped. */
    void post (std::function<void (StandingAnnouncement&)> outcome)
    {
        const std::lock_guard<std::mutex> hold (lock);

        if (stopping)
            return;

        juce::MessageManager::callAsync (
            [announcement = owner, number = generation, deliver = std::move (outcome)]
            {
                if (auto* target = announcement.get(); target != nullptr && target->generation == number)
                    deliver (*target);
            });
    }

    /** Waits the pause unless stop comes first; true when the pause ran out. */
    bool pause (int pauseMs)
    {
        std::unique_lock<std::mutex> hold (lock);
        return !changed.wait_for (hold, std::chrono::milliseconds (pauseMs), [this] { return stopping; });
    }

    /** Sleeps until the daemon has news of the registration or stop comes; handles the news.
        Returns the error with which the daemon lost the registration, or 0 on stop. */
    int waitWhileStanding (servus::Servus& zeroconf)
    {
        for (;;)
        {
            const auto socket = zeroconf.getAnnouncementSocket();

            // A backend whose registration is never lost has no socket: only stop ends it.
            if (socket < 0)
            {
                std::unique_lock<std::mutex> hold (lock);
                changed.wait (hold, [this] { return stopping; });
                return 0;
            }

            // Without the wake-up (no descriptor left) stop is seen a second later at most.
            pollfd watched[] = {{socket, POLLIN, 0}, {wakeUp, POLLIN, 0}};
            const auto ready = ::poll (watched, wakeUp >= 0 ? 2 : 1, wakeUp >= 0 ? -1 : unwokenPollMs);
            const auto error = errno;

            if (isStopping())
                return 0;

            if (ready < 0 && error == EINTR)
                continue;

            if (ready < 0 || (watched[0].revents & POLLNVAL) != 0)
                return servus::Servus::Result::POLL_ERROR;

            if ((watched[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0)
                continue;

            // Most of what the socket brings is of no consequence (the library's connection
            // also hears other programs' bus traffic): the registration stands on. The daemon
            // may also answer it again under another name: another computer took its name, and
            // the daemon renamed it.
            const auto outcome = callDaemon ([&] { return zeroconf.handleAnnouncementEvents().getCode(); });

            if (outcome == 0 && zeroconf.isAnnounced())
            {
                noteRename (zeroconf.getAnnouncedName());
                continue;
            }

            return outcome != 0 ? outcome : servus::Servus::Result::UNKNOWN;
        }
    }

    /** Says once that the daemon lists the standing registration under a new name; nothing when
        the name stays. */
    void noteRename (const std::string& name)
    {
        const std::lock_guard<std::mutex> hold (lock);

        if (stopping || name.empty() || name == listedName)
            return;

        const auto before = listed();
        listedName = name;
        juce::Logger::writeToLog ("Zeroconf registration of " + before + " renamed by the zeroconf daemon: listed as " +
                                  listed() + " now");
    }

    void setCurrent (servus::Servus* zeroconf)
    {
        const std::lock_guard<std::mutex> hold (lock);
        current = zeroconf;
    }

    const servus::dnssd::DnsSdFunctions& functions;
    const Details details;
    const RegisterFunction registerInstance;
    const juce::WeakReference<StandingAnnouncement> owner;
    const juce::uint32 generation;
    const int wakeUp;
    const int wakeUpError;

    std::mutex lock;
    std::condition_variable changed;
    bool stopping = false;
    bool finished = false;
    bool insideDaemonCall = false;

    /** The name the daemon last answered the registration with, as its bytes. */
    std::string listedName;

    /** The zeroconf object of the registration under way, for stop to interrupt its wait. */
    servus::Servus* current = nullptr;
};

StandingAnnouncement::StandingAnnouncement (const servus::dnssd::DnsSdFunctions& dnsSd)
    : functions (dnsSd)
{
    registerInstance =
        [] (servus::Servus& zeroconf, unsigned short port, const std::string& instance, servus::Servus::Interface iface)
    { return zeroconf.announce (port, instance, iface).getCode(); };
}

StandingAnnouncement::~StandingAnnouncement()
{
    stop();
}

void StandingAnnouncement::start (Details details, std::function<void()> onPermissionDenied,
                                  std::function<void (int)> onFirstResult)
{
    stop();
    permissionDenied = std::move (onPermissionDenied);
    firstResultCallback = std::move (onFirstResult);
    lastResultCode = 0;
    toRegister = std::move (details);
    threadStartPauseMs = ConnectRetry::firstDelayMs;
    startRegistrar();
}

void StandingAnnouncement::startRegistrar()
{
    auto created = std::make_shared<Registrar> (functions, *toRegister, registerInstance,
                                                juce::WeakReference<StandingAnnouncement> (this), ++generation);
    const auto started = startThread ("Zeroconf Reg", [created] { created->run(); });

    // The system starts no thread now (too many threads, or too little memory): the registration
    // is made all the same, from here, once a later start succeeds, after the same pauses as a
    // registration the daemon refused.
    if (started.failed())
    {
        const auto pauseMs = threadStartPauseMs;
        threadStartPauseMs = juce::jmin (ConnectRetry::maxDelayMs, pauseMs * 2);
        juce::Logger::writeToLog ("Zeroconf registration of " + created->instanceName() + " cannot start its thread: " +
                                  started.getErrorMessage() + "; trying again in " + juce::String (pauseMs) + " ms");
        startTimer (pauseMs);
        return;
    }

    registrar = std::move (created);
    toRegister.reset();
}

void StandingAnnouncement::timerCallback()
{
    // Runs only while a thread start waits to be tried again: stop ends the timer.
    stopTimer();
    startRegistrar();
}

void StandingAnnouncement::stop()
{
    stopTimer();
    toRegister.reset();

    if (registrar == nullptr)
        return;

    ++generation;
    const auto ending = registrar->stop (stopWaitMs);
    lastResultCode = registrar->lastResultCode;

    if (ending == Registrar::Ending::inDaemonCall)
        juce::Logger::writeToLog ("Zeroconf registration of " + registrar->getListedName() +
                                  " stopped without waiting for the zeroconf daemon, which has not answered; "
                                  "it is withdrawn once the daemon answers");
    else if (ending == Registrar::Ending::seesStopLater)
        juce::Logger::writeToLog ("Zeroconf registration of " + registrar->getListedName() +
                                  " stopped without waiting for its thread, which had not ended within " +
                                  juce::String (stopWaitMs) + " ms; it withdraws the registration as it ends");

    registrar.reset();
}

bool StandingAnnouncement::isAnnounced() const
{
    return registrar != nullptr && registrar->announced;
}

int StandingAnnouncement::getLastResultCode() const noexcept
{
    return registrar != nullptr ? registrar->lastResultCode.load() : lastResultCode;
}

bool StandingAnnouncement::isRetried (int code) noexcept
{
    using Result = servus::Servus::Result;

    // No daemon answers (yet), or the name is still taken, most often by this computer's
    // previous program, whose withdrawal the daemon handles a moment later.
    return code == Result::UNKNOWN || code == Result::SERVICE_NOT_RUNNING || code == Result::NAME_CONFLICT;
}

void StandingAnnouncement::firstResult (int code)
{
    if (firstResultCallback)
        firstResultCallback (code);
}

void StandingAnnouncement::permissionRefused()
{
    if (permissionDenied)
        permissionDenied();
}
} // namespace corvane::network::NetworkDiscovery
