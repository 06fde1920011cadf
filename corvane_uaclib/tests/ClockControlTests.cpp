/*
 * Tests clock control of a UsbAudioDevice built on a simulated flagship device. The tests choose a
 * clock by name or id through the ClockManager singleton or the device's clock selector, set and
 * read the sample rate, and check the change reports and polls that reach clock listeners. The
 * fixture opens the device and clears its journal, so writes() lists only the SET class requests a
 * test causes. Failures are injected per request match, and their status is checked to come back
 * as the result.
 */
#include "clock/ClockManager.h"
#include "clock/UacClockManagerImpl.h"
#include "testing/LogCapture.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UsbAudioDevice.h"

#include <gtest/gtest.h>

using corvane::test::LogCapture;
using namespace UacLib;
using corvane::test::SimulatedUacDevice;
using corvane::test::SimulatedUacProfiles;
using corvane::test::SimulatedUacRequestMatch;
using Bytes = std::vector<uint8_t>;

namespace
{
constexpr uint8_t selectorId = SimulatedUacProfiles::flagshipClockSelector;

class ClockControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (ReturnStatus::success, device.open());
        // Cleared so the journal holds only what the test itself causes.
        device.clearJournal();
    }

    std::vector<corvane::test::SimulatedUacRequest> writes() const
    {
        auto match = SimulatedUacRequestMatch::anyClassRequest();
        // isGet false narrows the match to SET requests.
        match.isGet = false;
        return device.getJournal (match);
    }

    SimulatedUacDevice device{SimulatedUacProfiles::flagship()};
    UsbAudioDevice model{device.getFacade()};
    // A process-wide singleton shared by every test; each call is given the device model to act
    // on.
    ClockManager& clocks = ClockManager::getInstance();
};

// Turns each notification into a line built from the entity's value at that moment, so a test
// compares one ordered list of what was heard and seen.
class ClockRecorder : public UacClockSource::Listener, public UacClockSelector::Listener
{
public:
    void clockRateChanged (UacClockSource* source) override
    {
        int rate = 0;
        source->getSampleRate (rate);
        events.add ("rate " + juce::String (rate));
    }

    void clockValidityChanged (UacClockSource* source) override
    {
        bool valid = false;
        source->getValidity (valid);
        events.add ("valid " + juce::String (valid ? 1 : 0));
    }

    void clockSelectionChanged (UacClockSelector* selector) override
    {
        events.add ("pin " + juce::String (selector->getCurrentSelection()));
    }

    juce::StringArray events;
};

TEST_F (ClockControl, SelectingByNameWritesTheOneBasedPinToTheClockSelector)
{
    EXPECT_EQ (ReturnStatus::success, clocks.setClockSource (&model, "Word Clock"));

    auto written = writes();
    ASSERT_EQ (1u, written.size());
    EXPECT_EQ (selectorId, written[0].unitId());
    EXPECT_EQ (1, written[0].controlSelector());
    EXPECT_EQ (0, written[0].channel());
    // "Word Clock" goes out as the single byte 4 on selector control 1, channel 0.
    EXPECT_EQ ((Bytes{4}), written[0].data);

    // The flagship's road: the clock source's id on a selector pin, resolved by its name.
    auto* selector = model.getClockSelectorAtIndex (0);
    // The selector's source at index 4 goes out as pin 5, and the device keeps that value.
    EXPECT_EQ (ReturnStatus::success, selector->setClockSource (selector->getClockSourceID (4)));
    EXPECT_EQ ((Bytes{5}), writes().back().data);
    EXPECT_EQ ((Bytes{5}), device.getCur (selectorId, 1, 0));
}

TEST_F (ClockControl, UnknownClocksAreRefusedWithoutAWrite)
{
    LogCapture log;
    auto* selector = model.getClockSelectorAtIndex (0);

    // Id 99 names no source on the selector. None of the refusals below reaches the device.
    EXPECT_EQ (ReturnStatus::error, selector->setClockSource ((unsigned char) 99));
    EXPECT_TRUE (log.lines().isEmpty()) << "an unknown id is refused silently";
    EXPECT_EQ (ReturnStatus::error, selector->setClockSource (juce::String()));
    // This differs from "Word Clock" only in case and is still refused.
    EXPECT_EQ (ReturnStatus::error, clocks.setClockSource (&model, "word clock")) << "names compare exactly";
    EXPECT_EQ (ReturnStatus::error, clocks.setClockSource (nullptr, "Internal"));
    EXPECT_TRUE (writes().empty());
}

TEST_F (ClockControl, AFailedClockWriteIsReportedAsAFailure)
{
    auto match = SimulatedUacRequestMatch::control (selectorId, 1);
    match.isGet = false;
    // Every SET of selector control 1 now fails, so both the named and the numbered route report
    // error.
    device.failRequests (match);

    EXPECT_EQ (ReturnStatus::error, clocks.setClockSource (&model, "ADAT"));
    EXPECT_EQ (ReturnStatus::error, model.getClockSelectorAtIndex (0)->setClockSource ((unsigned char) 42));

    auto rateWrite = SimulatedUacRequestMatch::control (41, 1);
    rateWrite.isGet = false;
    // The rate write to source 41 fails with the raw status 5, which setSampleRate hands back
    // unchanged as its result.
    device.failRequests (rateWrite, (ReturnStatus) 5);
    EXPECT_EQ (5, clocks.setSampleRate (&model, 96000));
}

TEST_F (ClockControl, SampleRateIsWrittenToTheSelectedClockSourceWhenItOffersIt)
{
    // Pin 2 is selected first, so the rate write follows the selection to source 42 and leaves
    // source 41 at 48000.
    device.setCur (selectorId, 1, 0, {2});

    EXPECT_EQ (ReturnStatus::success, clocks.setSampleRate (&model, 96000));
    EXPECT_EQ (96000, device.getCurInt (42, 1, 0)) << "pin 2 is the ADAT clock, id 42";
    EXPECT_EQ (48000, device.getCurInt (41, 1, 0));

    unsigned int rate = 0;
    EXPECT_EQ (ReturnStatus::success, clocks.getCurrentSampleRate (&model, rate));
    EXPECT_EQ (96000u, rate);

    device.clearJournal();
    // The selected source does not offer 47000, so the rate is refused before any write.
    EXPECT_EQ (ReturnStatus::error, clocks.setSampleRate (&model, 47000));
    EXPECT_TRUE (writes().empty());

    // One failed read of the selector with status 6: getCurrentSampleRate returns it and leaves
    // rate at 1.
    device.failRequests (SimulatedUacRequestMatch::control (selectorId, 1), (ReturnStatus) 6, 1);
    rate = 1;
    EXPECT_EQ (6, clocks.getCurrentSampleRate (&model, rate));
    EXPECT_EQ (1u, rate);
}

TEST_F (ClockControl, WithoutAClockSelectorTheFirstClockSourceIsSelected)
{
    // A profile without a clock selector: the rate goes to source 41, and there is no selection
    // for a name to change.
    SimulatedUacDevice dax (SimulatedUacProfiles::dax (0x0006));
    dax.open();
    UsbAudioDevice daxModel (dax.getFacade());

    EXPECT_EQ (ReturnStatus::success, clocks.setSampleRate (&daxModel, 44100));
    EXPECT_EQ (44100, dax.getCurInt (41, 1, 0));
    EXPECT_EQ (ReturnStatus::error, clocks.setClockSource (&daxModel, "Internal")) << "nothing to switch";
}

TEST_F (ClockControl, ClockEntitiesReportChangesToTheirListeners)
{
    auto* source = model.getClockSourceAtIndex (0);
    auto* selector = model.getClockSelectorAtIndex (0);
    ClockRecorder recorder;

    source->addListener (&recorder);
    // Both read 0 here although the device holds 48000, so adding a listener reports the source's
    // state before anything is read from the device.
    EXPECT_EQ ((juce::StringArray{"rate 0", "valid 0"}), recorder.events) << "told the state at once";
    recorder.events.clear();
    selector->addListener (&recorder);
    // Added twice; the single "pin 1" below shows it is called once per notification.
    selector->addListener (&recorder);

    // Control 1 reads the rate and control 2 the validity. Each report notifies even when the
    // value is unchanged, while control 7 notifies nothing.
    source->uacControlUpdated ({41, 0, 1});
    source->uacControlUpdated ({41, 0, 2});
    source->uacControlUpdated ({41, 0, 1});
    source->uacControlUpdated ({41, 0, 7});
    EXPECT_EQ ((juce::StringArray{"rate 48000", "valid 1", "rate 48000"}), recorder.events)
        << "reports notify after every successful read";

    recorder.events.clear();
    // A poll with nothing changed on the device notifies nothing. A poll after both controls
    // change notifies both, rate first.
    source->pollingTimerCallback();
    EXPECT_TRUE (recorder.events.isEmpty()) << "polling notifies changes only";
    device.setCurInt (41, 1, 0, 96000);
    device.setCur (41, 2, 0, {0});
    source->pollingTimerCallback();
    EXPECT_EQ ((juce::StringArray{"rate 96000", "valid 0"}), recorder.events);

    recorder.events.clear();
    // Two reports of control 1 and one of control 2 add a single "pin 1".
    selector->uacControlUpdated ({selectorId, 0, 1});
    selector->uacControlUpdated ({selectorId, 0, 1});
    selector->uacControlUpdated ({selectorId, 0, 2});
    EXPECT_EQ ((juce::StringArray{"pin 1"}), recorder.events);

    UacClockSource* selected = nullptr;
    EXPECT_EQ (ReturnStatus::success, selector->getSelectedClockSource (&selected));
    EXPECT_EQ (source, selected);

    device.setCur (selectorId, 1, 0, {3});
    // With one request to the selector failed, the first poll adds no event and the second reads
    // pin 3.
    device.failRequests (SimulatedUacRequestMatch::unit (selectorId), ReturnStatus::error, 1);
    selector->pollingTimerCallback();
    selector->pollingTimerCallback();
    EXPECT_EQ ((juce::StringArray{"pin 1", "pin 3"}), recorder.events);

    source->removeListener (&recorder);
    selector->removeListener (&recorder);
}
} // namespace
