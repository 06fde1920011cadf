// The wait for a device's confirmation of a profile command, against a published device.

#include "ProfileServicePair.h"
#include "speakerprofiles/ProfileOperationWatcher.h"
#include "testing/LogCapture.h"

#include "messages/CommandMessage.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ProfileServicePair;
using corvane::test::pumpUntil;

class ProfileOperationWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (service.ready()); }

    void sendSave()
    {
        shared::messages::CommandMessage<106> save;
        save.commandId = 4;
        save.deviceKey = ProfileServicePair::deviceKey;
        save.value = juce::Array<juce::var>{0};
        service.pair.getClient().sendMessage (save, corvane::network::NetworkController::ToConnection,
                                              service.pair.serverNodeOnClient()->getConnectionId());
    }

    std::unique_ptr<ProfileOperationWatcher> arm (int timeoutMs = ProfileOperationWatcher::defaultTimeoutMs)
    {
        return std::make_unique<ProfileOperationWatcher> (
            service.client, service.mirrorProfiles(), [this] (bool confirmed) { results.push_back (confirmed); },
            timeoutMs);
    }

    ProfileServicePair service;
    std::vector<bool> results;
};

TEST_F (ProfileOperationWatcherTest, TheZeroGoesOutAheadOfTheCommandAndTheReportEndsTheWait)
{
    // How the two profile managers report a finished save: the flagship writes 1 or 2, the compact
    // device drops to 0 and takes the device's ready flag, which the service's 50 ms batch can
    // merge into one record holding the value the mirror already had.
    struct Case
    {
        const char* device;
        int before;
        std::vector<int> report;
    };

    const Case cases[] = {
        {"flagship, 2 then 1", 2, {1}},
        {"flagship, 1 then 2", 1, {2}},
        {"compact, drop and report merged", 1, {0, 1}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device);
        results.clear();
        service.journal.clear();
        service.setServiceParam (IDs::ProfileManagerDone, c.before);
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                return (int) service.mirrorProfiles().getChildWithProperty (
                           IDs::name, IDs::ProfileManagerDone)[IDs::value] == c.before;
            }));

        service.onCommand = [&] (int)
        {
            for (auto value : c.report)
                service.setServiceParam (IDs::ProfileManagerDone, value);
        };

        auto watcher = arm();
        ASSERT_TRUE (watcher->isWatching());
        sendSave();

        ASSERT_TRUE (pumpUntil ([&] { return !results.empty(); }));
        EXPECT_EQ (service.journal, juce::StringArray ({"4 [0] done=0"}));
        EXPECT_EQ (results, std::vector<bool> ({true}));

        // One call only, whatever the device reports later.
        ASSERT_TRUE (service.reportAndWait (IDs::ProfileManagerDone, 2));
        EXPECT_EQ (results.size(), 1u);
    }
}

TEST_F (ProfileOperationWatcherTest, EndsAfterTheTimeOutOrWithItsOwner)
{
    {
        corvane::test::LogCapture log;
        auto watcher = arm (300);
        sendSave(); // the device never reports

        ASSERT_TRUE (pumpUntil ([&] { return !results.empty(); }));
        EXPECT_EQ (results, std::vector<bool> ({false}));
        EXPECT_TRUE (log.hasLine ("Profile operation not confirmed")) << log.all();

        // A report after the time-out changes nothing.
        ASSERT_TRUE (service.reportAndWait (IDs::ProfileManagerDone, 2));
        EXPECT_EQ (results.size(), 1u);
    }

    // Destroyed before the report, or destroyed by its own callback: no call, no crash.
    results.clear();
    service.onCommand = [&] (int) { service.setServiceParam (IDs::ProfileManagerDone, 1); };
    arm (300).reset();
    sendSave();

    std::unique_ptr<ProfileOperationWatcher> selfEnding;
    selfEnding = std::make_unique<ProfileOperationWatcher> (service.client, service.mirrorProfiles(),
                                                            [&] (bool) { selfEnding.reset(); });
    sendSave();
    ASSERT_TRUE (pumpUntil ([&] { return selfEnding == nullptr; }));
    ASSERT_TRUE (corvane::test::pumpPosted (3));
    ASSERT_TRUE (corvane::test::pumpPastDelay (300)); // the destroyed watcher's time-out
    EXPECT_TRUE (results.empty());
}

TEST_F (ProfileOperationWatcherTest, WithoutTheParamNothingIsAwaited)
{
    juce::ValueTree bare (IDs::Profiles);
    ProfileOperationWatcher watcher (
        service.client, bare, [&] (bool c) { results.push_back (c); }, 100);
    EXPECT_FALSE (watcher.isWatching());

    // Outside a connected node the 0 is still written, and the time-out still ends the wait.
    ProfileServicePair::addParam (bare, IDs::ProfileManagerDone, 2);
    ProfileOperationWatcher detached (
        service.client, bare, [&] (bool c) { results.push_back (c); }, 100);
    EXPECT_TRUE (detached.isWatching());
    EXPECT_EQ ((int) bare.getChild (0)[IDs::value], 0);
    ASSERT_TRUE (pumpUntil ([&] { return !results.empty(); }));
    EXPECT_EQ (results, std::vector<bool> ({false}));
}
} // namespace
