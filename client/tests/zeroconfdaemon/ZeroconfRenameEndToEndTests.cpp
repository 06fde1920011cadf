// Two computers with the same host name, each with a zeroconf daemon of its own, the daemons
// hearing each other on a cable: the test's own namespaces, and a second computer beside them
// (SecondComputer, joined by a veth cable between the two and nothing else). The real
// CorvaneDeviceManager runs on the first and rides out its daemon's absence; meanwhile the same
// service on the second computer is announced under the same names; the first's daemon comes back
// and renames the first service's registrations, which the second computer holds now. The first
// service's log must then name them as the daemons list them, as a browse on the first computer
// finds them at that service's ports, while the second service keeps the plain names.

#include "ZeroconfBrowse.h"
#include "controller/ConnectRetry.h"
#include "servus/Servus.h"
#include "testing/MessagePump.h"
#include "testing/service/OwnZeroconfDaemon.h"
#include "testing/service/ProgramPaths.h"
#include "testing/service/ProgramSandbox.h"
#include "testing/service/SecondComputer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <net/if.h>

namespace
{
using corvane::test::ChildProgram;
using corvane::test::generousWaitMs;
using corvane::test::lastLines;
using corvane::test::OwnZeroconfDaemon;
using corvane::test::peerServiceType;
using corvane::test::ProgramSandbox;
using corvane::test::pumpUntil;
using corvane::test::SecondComputer;
using corvane::test::ServiceLog;
using corvane::test::soundIdServiceType;
using corvane::test::startUpWaitMs;
using corvane::test::ZeroconfBrowse;

/** The cable's end on both computers. */
const juce::String cableName{"corvane-cable"};

/** How long the first service is given to be renamed once its daemon is back: its next try may
    wait up to the longest pause between tries, and the daemons' probing and a busy machine come on
    top of that. */
constexpr int renameWaitMs = corvane::network::ConnectRetry::maxDelayMs + generousWaitMs;

/** The service's two registrations on a computer of that name, by service type. */
std::map<std::string, juce::String> registrationsOf (const juce::String& computerName)
{
    return {{peerServiceType, "XSV (" + computerName + ")"}, {soundIdServiceType, computerName}};
}

/** Where a service's log says one of its registrations stands now. */
struct LoggedRegistration
{
    juce::String name; ///< as the log names it now; empty while it is lost or not made
    int port = 0;
};

/** Follows one registration (asked for under `asked`) through a service's log: its last "done"
    line, the renames after it, and a loss or failure, which leave it unnamed. */
LoggedRegistration loggedRegistration (const ServiceLog& log, const juce::String& asked)
{
    const juce::String prefix{"Zeroconf registration of "}, renamed{" renamed by the zeroconf daemon: listed as "};
    const auto isThis = [&] (const juce::String& name) { return name == asked || name.startsWith (asked + " #"); };
    LoggedRegistration registration;

    for (const auto& line : log.newestLines())
    {
        if (!line.startsWith (prefix))
            continue;

        const auto rest = line.substring (prefix.length());

        if (rest.endsWith (" done") && isThis (rest.upToLastOccurrenceOf (" on port ", false, false)))
        {
            registration.name = rest.upToLastOccurrenceOf (" on port ", false, false);
            registration.port = rest.fromLastOccurrenceOf (" on port ", false, false).getIntValue();
        }
        else if (registration.name.isNotEmpty() && rest.startsWith (registration.name + renamed))
        {
            registration.name =
                rest.fromFirstOccurrenceOf (renamed, false, false).upToLastOccurrenceOf (" now", false, false);
        }
        else if (isThis (rest.upToFirstOccurrenceOf (" lost: ", false, false)) ||
                 isThis (rest.upToFirstOccurrenceOf (" failed: ", false, false)))
        {
            registration.name = {};
        }
    }

    return registration;
}

/** The two computers and their daemons, laid out and started for each test; the services are the
    test's to start. */
class TwoComputersOnACable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto reason = OwnZeroconfDaemon::unavailableReason(); reason.isNotEmpty())
            GTEST_SKIP() << reason;

        secondComputer = std::make_unique<SecondComputer> (cableName);

        if (const auto reason = secondComputer->unavailableReason(); reason.isNotEmpty())
            GTEST_SKIP() << reason;

        // The second computer's daemon comes up while the first's runs, and takes the host name
        // "<host>-2", as a second computer of the same name on the cable does.
        ASSERT_TRUE (firstDaemon.start()) << firstDaemon.describe();
        ASSERT_TRUE (secondComputer->getZeroconfDaemon().start()) << secondComputer->getZeroconfDaemon().describe();

        // Both services register on every interface, so that the other computer hears them: the
        // cable is the only link either computer has besides its loopback interface.
        for (auto* sandbox : {&firstSandbox, &secondSandbox})
        {
            sandbox->environment.erase ("CORVANE_NETWORK_LOOPBACK");
            sandbox->environment["CORVANE_MOCK_DEVICE"] = "VEXA";
        }
    }

    void TearDown() override
    {
        for (auto* program : {firstService.get(), secondService.get()})
            if (program != nullptr && !program->hasExited())
            {
                program->sendSignal (SIGTERM);
                program->waitForExit();
            }

        firstDaemon.stop();
        secondComputer.reset();
    }

    /** Waits until the log says that both registrations are done (under whatever name). */
    static bool registrationsDone (const ServiceLog& log, int timeoutMs)
    {
        return pumpUntil (
            [&]
            {
                for (const auto& [type, name] : registrationsOf (computer()))
                    if (loggedRegistration (log, name).name.isEmpty())
                        return false;

                return true;
            },
            timeoutMs);
    }

    /** Ends a service with SIGTERM: it exits cleanly, with "Shutdown" as its log's last line. */
    static void expectCleanShutdown (ChildProgram& service, const ServiceLog& log, const char* which)
    {
        ASSERT_TRUE (service.sendSignal (SIGTERM)) << which << " has already ended";
        ASSERT_TRUE (service.waitForExit()) << which << " did not end within 30 s of SIGTERM";
        EXPECT_TRUE (service.exitedCleanly())
            << which << ": exit code " << service.getExitCode() << ", signal " << service.getTerminatingSignal();
        const auto lines = log.newestLines();
        EXPECT_EQ (lines[lines.size() - 1], "Shutdown") << which << "'s log ends:\n" << lastLines (log);
    }

    static juce::String computer() { return juce::SystemStats::getComputerName(); }

    OwnZeroconfDaemon firstDaemon{cableName};
    std::unique_ptr<SecondComputer> secondComputer;
    ProgramSandbox firstSandbox{"first"}, secondSandbox{"second"};
    ServiceLog firstLog = firstSandbox.getLog(), secondLog = secondSandbox.getLog();
    std::unique_ptr<ChildProgram> firstService, secondService;
};

TEST_F (TwoComputersOnACable, AServiceRenamedWhenItsDaemonCameBackLogsItsRegistrationsAsTheDaemonsListThem)
{
    firstService = firstSandbox.startService();
    ASSERT_TRUE (firstService->hasStarted());
    ASSERT_TRUE (registrationsDone (firstLog, startUpWaitMs)) << lastLines (firstLog);

    // The first computer's daemon goes away; the service keeps running and tries again.
    ASSERT_TRUE (firstDaemon.stop());

    secondService = secondComputer->start (secondSandbox, corvane::test::serviceProgram());
    ASSERT_TRUE (secondService->hasStarted());
    ASSERT_TRUE (registrationsDone (secondLog, startUpWaitMs)) << lastLines (secondLog);

    for (const auto& [type, name] : registrationsOf (computer()))
        ASSERT_EQ (loggedRegistration (secondLog, name).name, name)
            << "with the first computer's daemon away, the second service took another name of " << type << ":\n"
            << lastLines (secondLog);

    ASSERT_TRUE (firstDaemon.start()) << firstDaemon.describe();

    // What the first computer's daemon lists on the cable, where both computers' registrations
    // are heard.
    std::map<std::string, std::unique_ptr<ZeroconfBrowse>> browses;

    for (const auto& [type, name] : registrationsOf (computer()))
        browses[type] = std::make_unique<ZeroconfBrowse> (type, if_nametoindex (cableName.toRawUTF8()));

    // The final state, however the daemons got there (a registration the daemon reports in a bad
    // state while it settles its host name is made again, and renamed again): the first log names
    // each registration under a new name, and the daemon lists that name at the first service's
    // port and the plain name at the second's.
    const auto agreed = [&] (const std::string& type, const juce::String& name)
    {
        const auto first = loggedRegistration (firstLog, name);
        const auto second = loggedRegistration (secondLog, name);
        const auto& browse = *browses[type];
        return first.name.startsWith (name + " #") && first.port != 0 && browse.portOf (first.name) == first.port &&
               browse.portOf (name) == second.port && second.name == name;
    };
    pumpUntil (
        [&]
        {
            auto all = true;

            for (const auto& [type, name] : registrationsOf (computer()))
            {
                browses[type]->poll();
                all = agreed (type, name) && all;
            }

            return all;
        },
        renameWaitMs);

    for (const auto& [type, name] : registrationsOf (computer()))
    {
        const auto first = loggedRegistration (firstLog, name);
        const auto second = loggedRegistration (secondLog, name);
        EXPECT_TRUE (first.name.startsWith (name + " #"))
            << renameWaitMs / 1000
            << " s after its daemon came back, the first service's log names its registration of " << type << " \""
            << first.name << "\"; the daemon on the cable lists " << browses[type]->describe() << "; its log ends:\n"
            << lastLines (firstLog);
        EXPECT_EQ (browses[type]->portOf (first.name), first.port)
            << "the daemon on the cable does not list \"" << first.name << "\" of " << type
            << " at the first service's port " << first.port << "; it lists " << browses[type]->describe();
        EXPECT_EQ (second.name, name) << "the second service's log names its registration of " << type << " \""
                                      << second.name << "\"; its log ends:\n"
                                      << lastLines (secondLog);
        EXPECT_EQ (browses[type]->portOf (name), second.port)
            << "the daemon on the cable does not list \"" << name << "\" of " << type
            << " at the second service's port " << second.port << "; it lists " << browses[type]->describe();
    }

    expectCleanShutdown (*firstService, firstLog, "the first service");
    expectCleanShutdown (*secondService, secondLog, "the second service");
}
} // namespace
