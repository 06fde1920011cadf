/*
 * Tests how change reports from an extension unit reach registered handlers, and how the polling
 * classes drive those reads. The ChangeRegister fixture opens a simulated flagship device and
 * builds the device model over its facade. It then points a UacStateSynchroniser at the first
 * extension unit with code 0, using selector 13. Each recorder handler appends a Call to one
 * shared vector, so a test compares the whole sequence of deliveries at once. The later tests
 * cover PollingTimer, the shared PollingClock with its subscribe and unsubscribe rules, and
 * PollingClockTimer, which runs its callback on whole clock ticks. Checks that depend on real time
 * pump the JUCE message loop until a condition holds.
 */
#include "polling/PollingClockTimer.h"
#include "polling/PollingTimer.h"
#include "polling/UacStateSynchroniser.h"
#include "testing/MessagePump.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UsbAudioDevice.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <utility>

using namespace UacLib;
using corvane::test::SimulatedUacDevice;
using corvane::test::SimulatedUacProfiles;

namespace
{
// One handler call as the recorder saw it: which numbered handler fired, and for which unit,
// channel and control selector.
struct Call
{
    int handler;
    uint8_t unit;
    uint16_t channel;
    uint8_t selector;
    // Recorded on every call but left out of operator==, so only a test that reads the field
    // directly checks the delivery thread.
    bool onMessageThread;

    bool operator== (const Call& o) const
    {
        return handler == o.handler && unit == o.unit && channel == o.channel && selector == o.selector;
    }
};

// Lets gtest print mismatched Call vectors. Unit and selector are widened to int so they print as
// numbers rather than as characters.
std::ostream& operator<< (std::ostream& os, const Call& c)
{
    return os << "{handler " << c.handler << ", unit " << (int) c.unit << ", ch " << c.channel << ", cs "
              << (int) c.selector << "}";
}

class ChangeRegister : public ::testing::Test
{
protected:
    // Because the ASSERT is in SetUp, a device that fails to open ends the test before any request
    // is made.
    void SetUp() override { ASSERT_EQ (ReturnStatus::success, device.open()); }

    // The returned lambda captures this, so it must not be called after the fixture is destroyed.
    UacStateSynchroniser::Handler recorder (int handler)
    {
        return [this, handler] (UacUnitControlId id)
        {
            calls.push_back (
                {handler, id.unitId, id.channel, id.controlSelector, juce::MessageManager::existsAndIsCurrentThread()});
        };
    }

    SimulatedUacDevice device{SimulatedUacProfiles::flagship()};
    UsbAudioDevice model{device.getFacade()};
    // Declared after model and so built after it, which it needs. Indexing with [0] relies on the
    // flagship profile having at least one extension unit with code 0.
    UacStateSynchroniser synchroniser{model.getExtensionUnitsWithCode (0)[0], 13};
    std::vector<Call> calls;
};

class CountingListener : public PollingTimer::Listener
{
public:
    void pollingTimerCallback() override { ++calls; }
    int calls = 0;
};

TEST_F (ChangeRegister, RegistrationReadsEveryChannelAndSelectorOnceInOrder)
{
    // The handler is called at once for each channel below the count of 2 and each listed
    // selector, channel by channel: (0,1), (0,2), (1,1), (1,2).
    synchroniser.addStateChangeHandler (15, 2, {1, 2}, recorder (1));
    const std::vector<Call> expected{
        {1, 15, 0, 1, true}, {1, 15, 0, 2, true}, {1, 15, 1, 1, true}, {1, 15, 1, 2, true}};
    EXPECT_EQ (expected, calls);
    // The initial calls go straight to the handler, so neither the controls nor the change
    // register are read during registration.
    EXPECT_TRUE (device.getJournal().empty()) << "registration itself sends nothing";

    calls.clear();
    synchroniser.addStateChangeHandler (58, 0, {1, 2}, recorder (2));
    // A channel count of zero or an empty selector list makes no initial calls, but the handler is
    // still kept and later answers reports for its unit.
    synchroniser.addStateChangeHandler (58, 3, {}, recorder (3));
    EXPECT_TRUE (calls.empty());

    // Arguments are unit, selector, channel: this report arrives as channel 1, selector 7.
    device.queueChangeReport (58, 7, 1);
    synchroniser.update();
    EXPECT_EQ ((std::vector<Call>{{2, 58, 1, 7, true}, {3, 58, 1, 7, true}}), calls)
        << "handlers without initial reads are still kept";
}

TEST_F (ChangeRegister, EachReportReachesEveryHandlerOfItsUnitInRegistrationOrder)
{
    // Handler 2 is registered between the two handlers for unit 0x2A. Delivery must skip it and
    // still keep the order 1 then 3.
    synchroniser.addStateChangeHandler (0x2A, 0, {}, recorder (1));
    synchroniser.addStateChangeHandler (0x10, 0, {}, recorder (2));
    synchroniser.addStateChangeHandler (0x2A, 0, {}, recorder (3));

    // Each update reads the register once and takes one queued report, so these three reports need
    // three updates.
    device.queueChangeReport (0x2A, 0x0D, 3);
    device.queueChangeReport (0x2A, 0x01, 0x0102);
    device.queueChangeReport (0x33, 0x01, 0);

    synchroniser.update();
    EXPECT_EQ ((std::vector<Call>{{1, 0x2A, 3, 0x0D, true}, {3, 0x2A, 3, 0x0D, true}}), calls);

    calls.clear();
    synchroniser.update();
    EXPECT_EQ ((std::vector<Call>{{1, 0x2A, 0x0102, 0x01, true}, {3, 0x2A, 0x0102, 0x01, true}}), calls)
        << "channels above 255 arrive whole";

    calls.clear();
    synchroniser.update();
    // The third update takes the report for 0x33, which has no handlers. The fourth finds the
    // register empty.
    synchroniser.update();
    EXPECT_TRUE (calls.empty()) << "a unit without handlers and an empty register call nobody";

    const auto reads = device.getJournal();
    // Four updates, four reads of the change register. The first read is compared byte for byte
    // with a fixed setup packet that names the system unit.
    ASSERT_EQ (4u, reads.size());
    const std::array<uint8_t, 8> golden{0xA1, 0x01, 0x00, 0x0D, 0x00, SimulatedUacProfiles::flagshipSystemUnit,
                                        0x04, 0x00};
    EXPECT_EQ (golden, reads[0].setupPacket());
}

TEST_F (ChangeRegister, NoChangeMarkerAndFailedReadsCallNobody)
{
    synchroniser.addStateChangeHandler (0x2A, 0, {}, recorder (1));

    // With the simulated register removed, a read of selector 13 returns these four fixed bytes on
    // every update. A first byte of 0xFF must hide the rest.
    device.removeChangeRegister (SimulatedUacProfiles::flagshipSystemUnit);
    device.setCur (SimulatedUacProfiles::flagshipSystemUnit, 13, 0, {0xFF, 0x03, 0x00, 0x2A});
    auto* systemUnit = model.getExtensionUnitsWithCode (0)[0];
    // A second synchroniser on the same unit. Only this one is updated here, so handler 2 is the
    // only one that could fire.
    UacStateSynchroniser raw (systemUnit, 13);
    raw.addStateChangeHandler (0x2A, 0, {}, recorder (2));
    raw.update();
    EXPECT_TRUE (calls.empty()) << "byte 0 = 0xFF means nothing changed, whatever follows";

    device.setChangeRegister (SimulatedUacProfiles::flagshipSystemUnit, 13);
    device.queueChangeReport (0x2A, 5, 0);
    // The final count of 1 makes only the next matching read fail. The update after it succeeds
    // and delivers the report that was kept.
    device.failRequests (
        corvane::test::SimulatedUacRequestMatch::control (SimulatedUacProfiles::flagshipSystemUnit, 13),
        ReturnStatus::error, 1);
    synchroniser.update();
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (1u, device.pendingChangeReports()) << "a failed read loses no report";

    synchroniser.update();
    EXPECT_EQ ((std::vector<Call>{{1, 0x2A, 0, 5, true}}), calls);

    // A synchroniser without a unit only has to survive update. The test passes by not crashing.
    UacStateSynchroniser withoutUnit (nullptr, 13);
    withoutUnit.update();
}

TEST_F (ChangeRegister, ThePollerDeliversFrontPanelChangesOnTheMessageThread)
{
    PollingTimer poller;
    std::vector<int> volumes;

    // This handler reads the current value of the control that changed. Registering it with one
    // channel and selector 2 makes one read at once, on channel 0.
    synchroniser.addStateChangeHandler (15, 1, {2},
                                        [this, &volumes] (UacUnitControlId id)
                                        {
                                            int value = 0;
                                            model.getAudioUnitWithId (id.unitId)->sendGetCurRequest (
                                                (char) id.controlSelector, (char) id.channel, value);
                                            volumes.push_back (value);
                                            calls.push_back ({0, id.unitId, id.channel, id.controlSelector,
                                                              juce::MessageManager::existsAndIsCurrentThread()});
                                        });
    ASSERT_EQ ((std::vector<int>{0}), volumes);

    // The poller calls this lambda on each of its ticks, so reports are read on the timer's
    // thread, which the handler records.
    poller.addStateSynchroniser ([this] { synchroniser.update(); });
    poller.start();
    EXPECT_TRUE (poller.isTicking());

    // Sets the current value and queues a report for unit 15, selector 2, channel 0. The
    // little-endian bytes 00 EC FF FF make 0xFFFFEC00, which is -5120 as an int.
    device.simulateFrontPanelChange (15, 2, 0, {0x00, 0xEC, 0xFF, 0xFF});
    // The second entry comes from the poller, the first from registration. The ASSERT fails if
    // pumpUntil returns false.
    ASSERT_TRUE (corvane::test::pumpUntil ([&volumes] { return volumes.size() == 2; }));
    EXPECT_EQ (-5120, volumes.back());
    EXPECT_TRUE (calls.back().onMessageThread);

    poller.stop();
    EXPECT_FALSE (poller.isTicking());
}

TEST (PollingTimer, ListenersRunOnEveryOtherTickAndTheSynchroniserOnEach)
{
    PollingTimer poller;
    CountingListener listener;
    int polls = 0;
    poller.addStateSynchroniser ([&polls] { ++polls; });
    // The listener is added twice, yet the counts below rise by one per listener tick, so a
    // duplicate listener is not called twice.
    poller.addListener (&listener);
    poller.addListener (&listener);
    EXPECT_TRUE (poller.isTicking()) << "the first listener starts a running poller";
    // Stopping the real timer leaves only the direct timerCallback calls below, so the counts are
    // exact.
    poller.stop();

    std::vector<int> listenerCallsAfterTick;

    for (int tick = 1; tick <= 6; ++tick)
    {
        poller.timerCallback();
        listenerCallsAfterTick.push_back (listener.calls);
    }

    EXPECT_EQ (6, polls);
    // The listener runs on ticks 1, 3 and 5. The synchroniser runs on all six.
    EXPECT_EQ ((std::vector<int>{1, 1, 2, 2, 3, 3}), listenerCallsAfterTick);

    // A null listener has to be ignored.
    poller.addListener (nullptr);
    poller.removeListener (&listener);
    // start makes the poller tick again, so the final isTicking check shows that a removal leaving
    // no listeners stops it.
    poller.start();
    poller.removeListener (&listener);
    EXPECT_FALSE (poller.isTicking()) << "no listeners left stops the timer";
}

TEST (PollingTimer, AStoppedPollerStaysSilentWhenAListenerArrives)
{
    PollingTimer poller;
    CountingListener listener;
    // Stopping first has to outweigh the automatic start that adding a listener would otherwise
    // trigger.
    poller.stop();
    poller.addListener (&listener);
    EXPECT_FALSE (poller.isTicking());
}

TEST (PollingClock, OneClockTicksEverySubscriberAndOneRemovedMidTickHearsNoMore)
{
    struct Subscriber : PollingClock::Subscriber
    {
        void pollingClockTick() override
        {
            ++ticks;
            // Combined with AND, so one tick off the message thread keeps the flag false for good.
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();

            // exchange clears the pointer before unsubscribing. The removal happens once, and the
            // test can wait for the pointer to become null.
            if (auto* other = std::exchange (removeOnNextTick, nullptr))
                PollingClock::unsubscribe (other);
        }

        int ticks = 0;
        bool onMessageThread = true;
        PollingClock::Subscriber* removeOnNextTick = nullptr;
    };

    Subscriber first, second;
    PollingClock::subscribe (&first);
    PollingClock::subscribe (&second);
    // Subscribed twice, but the single unsubscribe later must still leave it unsubscribed.
    PollingClock::subscribe (&second);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return first.ticks >= 3 && second.ticks >= 3; }));

    // Subscribers hear a tick in the order they subscribed: the second is gone before its turn.
    first.removeOnNextTick = &second;
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return first.removeOnNextTick == nullptr; }));
    // Taken after the tick that removed second, so any later tick of second would raise its count
    // past this value.
    const auto secondTicks = second.ticks;
    const auto firstTicks = first.ticks;
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return first.ticks >= firstTicks + 3; }));
    EXPECT_EQ (secondTicks, second.ticks);
    EXPECT_FALSE (PollingClock::isSubscribed (&second));

    PollingClock::unsubscribe (&first);
    EXPECT_FALSE (PollingClock::isSubscribed (&first));
    const auto lastTick = first.ticks;
    // Five intervals with no subscriber must bring first no further tick.
    corvane::test::pumpFor (5 * PollingClock::intervalMs);
    EXPECT_EQ (lastTick, first.ticks);
    EXPECT_TRUE (first.onMessageThread && second.onMessageThread);
}

// A device stopped by a message (a failed device) can take the last subscriber away in the same
// round of the event loop in which the clock's timer expired: the round still delivers that
// expiry, which must find the clock gone and touch nothing of it.
TEST (PollingClock, TheLastSubscriberLeavingBesideAnExpiryEndsTheClockCleanly)
{
    struct Subscriber : PollingClock::Subscriber
    {
        void pollingClockTick() override { ++ticks; }
        int ticks = 0;
    };

    // Repeated because the overlap of message and expiry depends on timing and may not happen
    // every round.
    for (int round = 0; round < 5; ++round)
    {
        // Lives only for this round. After unsubscribing, the clock must not touch it again once
        // it is destroyed.
        Subscriber only;
        PollingClock::subscribe (&only);
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return only.ticks >= 1; }));

        bool left = false;
        juce::MessageManager::callAsync (
            [&]
            {
                PollingClock::unsubscribe (&only);
                left = true;
            });

        // The message and an expiry are both waiting when the loop looks next.
        juce::Thread::sleep (3 * PollingClock::intervalMs);
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return left; }));
        EXPECT_FALSE (PollingClock::isSubscribed (&only));

        const auto ticks = only.ticks;
        corvane::test::pumpFor (3 * PollingClock::intervalMs);
        EXPECT_EQ (ticks, only.ticks);
    }
}

TEST (PollingClockTimer, FiresOnEveryNthTickOfTheSharedClockUntilStopped)
{
    struct ClockTicks : PollingClock::Subscriber
    {
        void pollingClockTick() override { ++ticks; }
        int ticks = 0;
    };

    // Stores the clock's tick count at each callback and stops itself from inside the fourth one.
    struct Timer : PollingClockTimer
    {
        explicit Timer (const ClockTicks& c)
            : clock (c)
        {
        }

        void timerCallback() override
        {
            ticksAtCall.push_back (clock.ticks);

            if (ticksAtCall.size() == 4)
                stopTimer();
        }

        const ClockTicks& clock;
        std::vector<int> ticksAtCall;
    };

    // The period in whole ticks of the clock, at least one.
    const std::pair<int, int> periods[] = {{0, 5}, {1, 5}, {7, 5}, {8, 10}, {10, 10}, {90, 90}};

    for (const auto& [askedMs, periodMs] : periods)
    {
        // Each timer is destroyed while still started at the end of its iteration, so destruction
        // has to detach it from the clock.
        ClockTicks unused;
        Timer timer (unused);
        timer.startTimer (askedMs);
        EXPECT_EQ (periodMs, timer.getTimerInterval()) << askedMs << " ms";
    }

    // The clock's first subscriber counts its ticks: a 10 ms timer hears every second one, and
    // stops from inside its own callback.
    ClockTicks clock;
    PollingClock::subscribe (&clock);
    Timer timer (clock);
    timer.startTimer (10);
    EXPECT_TRUE (timer.isTimerRunning());
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !timer.isTimerRunning(); }));
    const auto first = timer.ticksAtCall.front();
    // Successive callbacks are two ticks apart in the subscriber's count, whatever tick the first
    // one landed on.
    EXPECT_EQ ((std::vector<int>{first, first + 2, first + 4, first + 6}), timer.ticksAtCall);

    const auto ticksWhenStopped = clock.ticks;
    // Four more clock ticks after the stop bring no fifth callback.
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return clock.ticks >= ticksWhenStopped + 4; }));
    EXPECT_EQ (4u, timer.ticksAtCall.size());
    PollingClock::unsubscribe (&clock);
}
} // namespace
