// Faults of one device stay with that device: a compact device whose vendor request fails is
// stopped but stays published (and still takes the clients' edits) while the other devices go
// on; a USB Audio Class device that another program holds is tried again every retry period,
// quietly, until it opens.

#include "testing/service/DeviceScenario.h"

#include "model/IDs.h"
#include "testing/MessagePump.h"

#include <iostream>

namespace corvane::test
{
namespace
{
using namespace shared;

const juce::String flagshipUid (0x1100000), compactUid (0x205);

constexpr int retryDelayMs = 300;
constexpr int busyOpens = 4;

class DeviceFault : public DeviceScenario
{
protected:
    void SetUp() override
    {
        sandbox.environment["CORVANE_HOST_RETRY_DELAY_MS"] = juce::String (retryDelayMs);
        DeviceScenario::SetUp();
    }

    /** Writes a new value into the first `param` called `name` below the device in the client's
        mirror (the client's edit) and returns it. */
    static juce::var edit (ServiceClient& client, const juce::String& uid, const juce::String& name,
                           const std::function<juce::var (const juce::var&)>& next)
    {
        auto param = ServiceClient::findParam (client.getDevice (uid).getChildWithName (IDs::State), name);
        EXPECT_TRUE (param.isValid()) << name;
        const auto value = next (param[IDs::value]);
        param.setProperty (IDs::value, value, nullptr);
        return value;
    }
};

TEST_F (DeviceFault, ACompactDeviceWhoseVendorRequestFailsIsStoppedAloneAndStaysPublished)
{
    plugAndWait ({"plug flagship e 114 1100000", "plug compact 13 100 205"});
    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (2));
    ASSERT_TRUE (waitForMeterFrames (*client, deviceKey (*client, compactUid), 3));

    command ("vendor-exception 205");
    const auto log = sandbox.getLog();
    ASSERT_TRUE (log.waitForLineContaining ("Exception caught from Corvane VEXA Mini device: "));
    ASSERT_TRUE (log.waitForLine ("Vexa Mini Stopping"));

    // No longer polled: neither its change queue (request 3) nor its meters (request 4). It was
    // stopped in the tick whose failure the line reports, which ended before the host took the
    // clear. All devices' pollers tick by one clock at one period: the flagship's frames with
    // fresh levels, the second set once the first had come, are at least nine poller periods
    // apart (it sends on every ninth), in which the compact poller would have read both.
    command ("journal-clear 205");
    ASSERT_TRUE (waitForFreshLevels (*client, flagshipUid, "1100000 14 0"));
    ASSERT_TRUE (waitForFreshLevels (*client, flagshipUid, "1100000 14 0"));
    EXPECT_EQ (journalCount ("205", "request=3"), 0);
    EXPECT_EQ (journalCount ("205", "request=4"), 0);
    EXPECT_EQ (publishedCount(), 2);
    EXPECT_TRUE (client->getDevice (compactUid).isValid());

    // A client's edit of the stopped device is still written to it.
    edit (*client, compactUid, "Mute", [] (const juce::var& value) { return 1 - (int) value; });
    EXPECT_TRUE (pumpUntil ([&] { return journalCount ("205", "request=1 get=0") > 0; }, generousWaitMs));

    // The flagship goes on: its edits reach it and its meters keep coming.
    command ("journal-clear 1100000");
    edit (*client, flagshipUid, "Mute", [] (const juce::var& value) { return 1 - (int) value; });
    EXPECT_TRUE (pumpUntil ([&] { return journalCount ("1100000", "get=0") > 0; }, generousWaitMs));
    EXPECT_TRUE (waitForMeterFrames (*client, deviceKey (*client, flagshipUid), 3));
}

TEST_F (DeviceFault, ADeviceHeldByAnotherProgramIsTriedEveryRetryPeriodAndLoggedOnce)
{
    command ("open-fails 1100000 " + juce::String (busyOpens) + " busy");
    const auto plugged = juce::Time::getMillisecondCounterHiRes();
    command ("plug flagship e 114 1100000");

    ASSERT_TRUE (pumpUntil ([&] { return publishedCount() == 1; }, generousWaitMs));
    const auto publishedAfterMs = juce::Time::getMillisecondCounterHiRes() - plugged;

    // Every busy answer was followed by one more try; the last one opened it.
    EXPECT_EQ ((int) host->send ("devices").json()[0]["opens"], busyOpens + 1);
    std::cout << busyOpens << " busy opens at a " << retryDelayMs << " ms retry period: published "
              << juce::roundToInt (publishedAfterMs) << " ms after the plug" << std::endl;

    // The tries themselves leave no trace in the log: the arrival is written once, then the
    // device's initialisation.
    const auto log = sandbox.getLog();
    ASSERT_TRUE (log.waitForLine ("Initialised device: VEXA"));
    EXPECT_EQ (log.linesContaining (flagshipUid).size(), 1) << log.newestLines().joinIntoString ("\n");
    EXPECT_EQ (log.countLines ("UacLib Adding device with uid " + flagshipUid + " (Corvane VEXA)"), 1);
}
} // namespace

} // namespace corvane::test
