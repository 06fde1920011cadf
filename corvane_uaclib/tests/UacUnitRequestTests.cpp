/*
 * Tests the control and memory requests of audio units against a simulated flagship device. It
 * checks the setup fields and bytes that go out, how each typed get and set overload encodes or
 * decodes its value, what each overload leaves in its output on failure, and how failures are
 * logged. The fixture opens the device and builds the model over its facade. unit(id) finds a unit
 * by id, and lastRequest() returns the newest entry in the device's journal. Later tests cover
 * string descriptors, the rate-limited UsbRequestFailureLog, and the simulated device's own rules
 * for failing requests.
 */
#include "testing/LogCapture.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/DecibelCodec.h"
#include "uac/UsbAudioDevice.h"
#include "usb/UsbRequestFailureLog.h"

#include <gtest/gtest.h>

using corvane::test::LogCapture;
using namespace UacLib;
using corvane::test::SimulatedUacDevice;
using corvane::test::SimulatedUacProfiles;
using corvane::test::SimulatedUacRequestMatch;
using Bytes = std::vector<uint8_t>;

namespace
{
class UacUnitRequests : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ (ReturnStatus::success, device.open()); }

    // Records a test failure if no unit has this id. Callers only pass ids that exist in the
    // flagship profile.
    UacAudioUnitBase& unit (uint8_t id)
    {
        auto* found = model.getAudioUnitWithId (id);
        EXPECT_NE (nullptr, found);
        return *found;
    }

    // An empty journal gives a default request, so the caller gets a value after the recorded
    // failure.
    corvane::test::SimulatedUacRequest lastRequest() const
    {
        const auto journal = device.getJournal();
        EXPECT_FALSE (journal.empty());
        return journal.empty() ? corvane::test::SimulatedUacRequest{} : journal.back();
    }

    SimulatedUacDevice device{SimulatedUacProfiles::flagship()};
    UsbAudioDevice model{device.getFacade()};
};
} // namespace

TEST_F (UacUnitRequests, SetCurIntGoesOutWithTheGoldenSetupPacket)
{
    // Selector 2, channel 3 on unit 15. The int -1 goes out as four 0xFF bytes, and the device
    // keeps them as its current value.
    ASSERT_EQ (ReturnStatus::success, unit (15).sendSetCurRequest (2, 3, -1));

    const auto request = lastRequest();
    const std::array<uint8_t, 8> golden{0x21, 0x01, 0x03, 0x02, 0x00, 0x0F, 0x04, 0x00};
    EXPECT_EQ (golden, request.setupPacket());
    EXPECT_EQ ((Bytes{0xFF, 0xFF, 0xFF, 0xFF}), request.data);
    EXPECT_EQ ((Bytes{0xFF, 0xFF, 0xFF, 0xFF}), device.getCur (15, 2, 3));
}

TEST_F (UacUnitRequests, SelectorAndChannelAbove127StayUnsignedInWValue)
{
    // As a char, 0xC8 is negative. It must not be sign-extended into the selector byte: selector 5
    // and channel 0xC8 give wValue 0x05C8.
    ASSERT_EQ (ReturnStatus::success, unit (15).sendSetCurRequest (5, (char) 0xC8, (unsigned char) 1));
    EXPECT_EQ (0x05C8, lastRequest().wValue);

    unit (15).sendSetCurRequest ((char) 0x85, (char) 0xFF, (unsigned char) 1);
    EXPECT_EQ (0x85FF, lastRequest().wValue);
    // The unit id sits in the high byte of wIndex, so unit 15 gives 0x0F00.
    EXPECT_EQ (0x0F00, lastRequest().wIndex);
}

// Doubles go out as little-endian int16 in steps of 1/256 dB. For example, 1.5 dB is 384, which is
// 0x0180, sent as 80 01; 127.99 is 32765.44, sent as 0x7FFD. NaN and 0.001 both give 0.
TEST_F (UacUnitRequests, DecibelsTravelAsSaturatedFixedPoint)
{
    struct Case
    {
        double dB;
        Bytes wire;
    };

    // -200 dB used to wrap to +56 dB (0x3800); it saturates at the lowest level instead. Values are
    // truncated toward zero, not rounded: -0.3 dB is -76.8 steps and goes out as -76.
    const Case cases[] = {{1.5, {0x80, 0x01}},   {-0.5, {0x80, 0xFF}},          {-200.0, {0x00, 0x80}},
                          {200.0, {0xFF, 0x7F}}, {-128.0, {0x00, 0x80}},        {127.99, {0xFD, 0x7F}},
                          {0.001, {0x00, 0x00}}, {std::nan (""), {0x00, 0x00}}, {-0.3, {0xB4, 0xFF}},
                          {0.3, {0x4C, 0x00}}};

    for (auto& c : cases)
    {
        ASSERT_EQ (ReturnStatus::success, unit (15).sendSetCurRequest (2, 0, c.dB));
        EXPECT_EQ (c.wire, lastRequest().data) << c.dB;
    }

    // Read back: bytes 80 FE make 0xFE80, which is -384 steps, or -1.5 dB.
    device.setCur (15, 2, 1, {0x80, 0xFE});
    double value = 0.0;
    EXPECT_EQ (ReturnStatus::success, unit (15).sendGetCurRequest (2, 1, value));
    EXPECT_DOUBLE_EQ (-1.5, value);
    // The codec saturates values far below the range, not only values just past it.
    EXPECT_EQ (INT16_MIN, DecibelCodec::toFixed (-1.0e9));
}

// Each overload stores only its own width: bool and unsigned char one byte, short two bytes
// little-endian, and float its IEEE bits little-endian. A block is stored with exactly the given
// length.
TEST_F (UacUnitRequests, TypedWritesStoreExactlyTheirBytes)
{
    auto& u = unit (58);
    u.sendSetCurRequest (1, 0, true);
    u.sendSetCurRequest (2, 0, (unsigned char) 0xAB);
    u.sendSetCurRequest (3, 0, (short) -2);
    u.sendSetCurRequest (4, 0, 1.0f);
    const unsigned char block[] = {1, 2, 3};
    u.sendSetCurRequest (5, 0, block, 3ul);

    EXPECT_EQ ((Bytes{1}), device.getCur (58, 1, 0));
    EXPECT_EQ ((Bytes{0xAB}), device.getCur (58, 2, 0));
    EXPECT_EQ ((Bytes{0xFE, 0xFF}), device.getCur (58, 3, 0));
    EXPECT_EQ ((Bytes{0x00, 0x00, 0x80, 0x3F}), device.getCur (58, 4, 0));
    EXPECT_EQ ((Bytes{1, 2, 3}), device.getCur (58, 5, 0));
    // Bit reinterpretation, not numeric conversion: 1.0f is 0x3F800000.
    EXPECT_EQ (0x3F800000u, FloatToUint (1.0f));
    EXPECT_EQ (1.0f, UintToFloat (0x3F800000u));
}

// A two-byte value read into an int is zero-extended, so FE FF gives 65534 rather than -2.
TEST_F (UacUnitRequests, ShortRepliesReadZeroInTheMissingBytes)
{
    device.setCur (15, 7, 0, {0xFE, 0xFF});
    int value = -1;
    EXPECT_EQ (ReturnStatus::success, unit (15).sendGetCurRequest (7, 0, value));
    EXPECT_EQ (65534, value);

    // A four-byte value of which the device sends only two.
    device.setCur (15, 8, 0, {0x78, 0x56, 0x34, 0x12});
    // The final count of 1 cuts one matching reply to its first two bytes.
    device.shortenReplies (SimulatedUacRequestMatch::control (15, 8), 2, 1);
    EXPECT_EQ (ReturnStatus::success, unit (15).sendGetCurRequest (8, 0, value));
    // Only 78 56 arrive, so the upper bytes read as zero, and lenDone shows the short transfer.
    EXPECT_EQ (0x5678, value);
    EXPECT_EQ (2u, lastRequest().lenDone);
}

// Every request to unit 15 now fails with raw status 9. The overloads differ in how they report
// it: the bool, int and buffer forms return the raw status, the others return ReturnStatus::error.
// All but the double form zero their output; the double is left unchanged.
TEST_F (UacUnitRequests, FailedReadsFollowEachFormsContract)
{
    device.setCur (15, 1, 0, {0x05, 0x06, 0x07, 0x08});
    device.failRequests (SimulatedUacRequestMatch::unit (15), (ReturnStatus) 9);
    LogCapture log;

    bool flag = true;
    EXPECT_EQ (9, unit (15).sendGetCurRequest (1, 0, flag));
    EXPECT_FALSE (flag);

    unsigned char byte = 7;
    EXPECT_EQ (ReturnStatus::error, unit (15).sendGetCurRequest (1, 0, byte));
    EXPECT_EQ (0, byte);

    short word = 7;
    EXPECT_EQ (ReturnStatus::error, unit (15).sendGetCurRequest (1, 0, word));
    EXPECT_EQ (0, word);

    int integer = 7;
    EXPECT_EQ (9, unit (15).sendGetCurRequest (1, 0, integer));
    EXPECT_EQ (0, integer);

    double level = 7.0;
    EXPECT_EQ (ReturnStatus::error, unit (15).sendGetCurRequest (1, 0, level));
    EXPECT_EQ (7.0, level);

    unsigned char buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ (9, unit (15).sendGetCurRequest (1, 0, buffer, 4ul));
    EXPECT_EQ ((Bytes{0, 0, 0, 0}), Bytes (buffer, buffer + 4));

    // The log line carries the raw status rather than the mapped one.
    EXPECT_TRUE (log.hasLine ("sendRequest Failed, error code: 9\n"));
}

TEST_F (UacUnitRequests, AClosedDeviceIsRefusedBeforeAnythingIsSent)
{
    device.close();
    // Clearing the journal after close means the emptiness check below only sees requests sent by
    // this test.
    device.clearJournal();
    LogCapture log;

    short value = 5;
    EXPECT_EQ (ReturnStatus::error, unit (58).sendGetCurRequest (1, 0, value));
    EXPECT_EQ (0, value);
    EXPECT_TRUE (log.hasLine ("sendRequest Failed: Device not open"));
    EXPECT_TRUE (device.getJournal().empty());

    // A null request is refused and gets its own log line.
    EXPECT_EQ (ReturnStatus::error, unit (58).sendRequest (nullptr));
    EXPECT_TRUE (log.hasLine ("sendRequest Failed: Cannot build request"));
}

TEST_F (UacUnitRequests, MemoryReadsReportAndCopyOnlyWhatArrived)
{
    device.setMemory (14, 0, Bytes (100, 0x11));
    unsigned char page[256];
    std::fill (std::begin (page), std::end (page), 0xEE);
    unsigned int lenDone = 999;

    // The device holds 100 bytes here. A 256-byte read reports 100 and copies just those, leaving
    // page[100] onward untouched.
    EXPECT_EQ (ReturnStatus::success, unit (14).sendGetMemRequest (0, page, 256, lenDone));
    EXPECT_EQ (100u, lenDone);
    EXPECT_EQ (0x11, page[99]);
    EXPECT_EQ (0xEE, page[100]);
    EXPECT_EQ (3, lastRequest().bRequest);

    device.failRequests (SimulatedUacRequestMatch::unit (14), ReturnStatus::error, 1);
    EXPECT_EQ (ReturnStatus::error, unit (14).sendGetMemRequest (0, page, 256, lenDone));
    // A failed read resets lenDone to 0 rather than leaving the 100 from before.
    EXPECT_EQ (0u, lenDone);

    device.failRequests (SimulatedUacRequestMatch::unit (14), ReturnStatus::error, 1);
    // The overload without lenDone zeroes the requested length of the buffer on failure.
    EXPECT_EQ (ReturnStatus::error, unit (14).sendGetMemRequest (0, page, 4));
    EXPECT_EQ ((Bytes{0, 0, 0, 0}), Bytes (page, page + 4));

    const unsigned char coefficients[] = {1, 2, 3, 4};
    EXPECT_EQ (ReturnStatus::success, unit (14).sendSetMemRequest (0x0120, coefficients, 4));
    EXPECT_EQ (0x0120, lastRequest().memoryOffset());
    EXPECT_EQ ((Bytes{1, 2, 3, 4}), device.getMemory (14, 0x0120));
}

TEST_F (UacUnitRequests, BlocksLongerThanARequestKeepsInsideItselfGoAndComeWhole)
{
    // Around the size up to which a request holds its data block itself.
    for (const unsigned int length : {UsbRequest::inlineCapacity, UsbRequest::inlineCapacity + 1, 200u})
    {
        SCOPED_TRACE (length);
        Bytes block (length);

        // Distinct byte values make any shift or truncation visible. For 200 bytes they run from
        // 255 down to 56.
        for (unsigned int i = 0; i < length; ++i)
            block[i] = (uint8_t) (255 - i);

        ASSERT_EQ (ReturnStatus::success, unit (14).sendSetMemRequest (0x0200, block.data(), length));
        EXPECT_EQ (block, lastRequest().data);
        EXPECT_EQ (block, device.getMemory (14, 0x0200));

        Bytes read (length, 0xEE);
        unsigned int lenDone = 0;
        ASSERT_EQ (ReturnStatus::success, unit (14).sendGetMemRequest (0x0200, read.data(), length, lenDone));
        EXPECT_EQ (length, lenDone);
        EXPECT_EQ (block, read);
    }
}

TEST_F (UacUnitRequests, AUnitTooShortForAnIdAddressesWIndexZero)
{
    // A descriptor of only three bytes has no id byte, so the id reads as 0 and the request goes
    // to wIndex 0.
    const unsigned char threeBytes[] = {3, 0x24, 0x09};
    UacExtensionUnit stub (&model, threeBytes, 3);

    EXPECT_EQ (0, stub.getId());
    stub.sendSetCurRequest (1, 0, (unsigned char) 1);
    EXPECT_EQ (0, lastRequest().wIndex);
}

TEST_F (UacUnitRequests, TransfersRunOnTheCallingThreadWhichWaitsForTheReply)
{
    device.setCur (15, 2, 0, {0x34, 0x12, 0x00, 0x00});
    // Even with 30 ms of simulated latency, the call returns the value directly. The journal shows
    // the transfer ran on the calling thread, here the message thread.
    device.setLatency (30);
    int value = 0;
    EXPECT_EQ (ReturnStatus::success, unit (15).sendGetCurRequest (2, 0, value));
    EXPECT_EQ (0x1234, value);

    const auto request = lastRequest();
    EXPECT_TRUE (request.onMessageThread);
    EXPECT_EQ (ReturnStatus::success, request.status);
}

TEST_F (UacUnitRequests, EntityNamesComeFromStringDescriptors)
{
    device.clearJournal();
    // Uses two requests: the language list, then the string itself.
    EXPECT_EQ (juce::String ("Output Control"), unit (15).getStringDescriptorString (0));

    // Language list first, then the string in the device's first language (0x0409).
    const auto reads = device.getJournal();
    ASSERT_EQ (2u, reads.size());
    const std::array<uint8_t, 8> languages{0x80, 0x06, 0x00, 0x03, 0x00, 0x00, 0xFF, 0x00};
    const std::array<uint8_t, 8> text{0x80, 0x06, unit (15).getStringDescriptorIndex(), 0x03, 0x09, 0x04, 0xFF, 0x00};
    EXPECT_EQ (languages, reads[0].setupPacket());
    EXPECT_EQ (text, reads[1].setupPacket());

    EXPECT_EQ (juce::String ("Internal"), model.getClockSourceAtIndex (0)->getStringDescriptorString (0));
    EXPECT_EQ (0, model.getHeader()->getStringDescriptorIndex());

    device.clearJournal();
    // Index 0 returns an empty string without sending anything.
    EXPECT_TRUE (device.getFacade()->getStringDescriptorString (0, 0).isEmpty());
    EXPECT_TRUE (device.getJournal().empty()) << "index 0 sends nothing";

    const auto before = device.getJournal().size();
    // The default match fails only the next request, which is the language list read. No string
    // request follows, so the journal grows by one.
    device.failRequests ({{}, {}, {}, {}, {}, false}, ReturnStatus::error, 1);
    LogCapture log;
    EXPECT_TRUE (unit (15).getStringDescriptorString (0).isEmpty());
    EXPECT_TRUE (log.hasLine ("Failed to get langId"));
    EXPECT_EQ (before + 1, device.getJournal().size());
}

TEST_F (UacUnitRequests, AGoneDeviceIsLoggedOnceAndThenAtMostOnceASecond)
{
    LogCapture log;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Once unplugged, every request fails with raw status 2, as the final check shows.
    device.unplug();

    // The poller's rate for one second's worth of reads of the change register.
    unsigned char word[4]{};

    for (int poll = 0; poll < 200; ++poll)
        unit (58).sendGetCurRequest (13, 0, word, 4ul);

    // Whole seconds, rounded down. The 1 added in the check below is for the line logged at once
    // on the first failure.
    const auto seconds = (int) ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
    int failureLines = 0;

    for (const auto& line : log.lines())
        failureLines += line.startsWith ("sendRequest Failed") ? 1 : 0;

    EXPECT_GE (failureLines, 1);
    EXPECT_LE (failureLines, 1 + seconds) << log.all();
    EXPECT_TRUE (log.hasLine ("sendRequest Failed, error code: 2\n"));
}

// A worked example, in injected milliseconds: 0 logs at once; 5, 10 and 999 are counted; 1000 logs
// with those 3; 1500 is counted; 2500 logs with that 1; 2600 stays unlogged until the log is
// destroyed.
TEST (UsbRequestFailureLog, FirstFailureAtOnceThenOneLineASecondWithTheCount)
{
    double now = 0;
    LogCapture log;

    {
        // The inner scope destroys the log before its lines are checked, so the final count line
        // is present.
        UsbRequestFailureLog failures ([&now] { return now; });

        for (const auto at : {0.0, 5.0, 10.0, 999.0, 1000.0, 1500.0, 2500.0, 2600.0})
        {
            now = at;
            failures.failed ("sendRequest Failed, error code: 2\n");
        }

        EXPECT_EQ (1, failures.getUnloggedCount());
    }

    EXPECT_EQ ((juce::StringArray{"sendRequest Failed, error code: 2\n",
                                  "sendRequest Failed, error code: 2 (3 more failed requests not logged)",
                                  "sendRequest Failed, error code: 2 (1 more failed requests not logged)",
                                  "1 more failed requests not logged"}),
               log.lines());
}

// Calls the simulated device directly, without the model in between.
TEST_F (UacUnitRequests, TheSimulatedDeviceFailsRequestsAsLibusbDoes)
{
    // The low byte of wIndex picks the interface. toUnit15 goes to interface 0, which the open
    // claims; toInterface2 needs its own claim.
    UsbRequest standard (0x80, 6, 0x0100, 0, 18);
    UsbRequest toInterface2 (0xA1, 1, 0x0100, 0x0002, 1);
    UsbRequest toUnit15 (0xA1, 1, 0x0200, 0x0F00, 2);

    // Open: interface 0 is claimed with the open, others only when claimed.
    EXPECT_EQ (ReturnStatus::success, device.sendRequest (standard));
    EXPECT_EQ (ReturnStatus::success, device.sendRequest (toUnit15));
    EXPECT_EQ (ReturnStatus::error, device.sendRequest (toInterface2));
    ASSERT_EQ (ReturnStatus::success, device.claimInterface (2));
    EXPECT_EQ (ReturnStatus::success, device.sendRequest (toInterface2));

    // Closed: nothing is answered, whatever its recipient.
    device.close();
    EXPECT_EQ (ReturnStatus::error, device.sendRequest (standard));
    EXPECT_EQ (ReturnStatus::error, device.sendRequest (toUnit15));

    // A time-out: the request waits, then fails with nothing transferred.
    ASSERT_EQ (ReturnStatus::success, device.open());
    device.setTransferTimeout (20);
    device.timeOutRequests (SimulatedUacRequestMatch::unit (15), 1);
    // Reset so that the check below reflects only this timed-out send.
    toUnit15.setLenDone (0);
    EXPECT_EQ (ReturnStatus::error, device.sendRequest (toUnit15));
    EXPECT_EQ (0u, toUnit15.getLenDone());
    EXPECT_EQ (0u, lastRequest().lenDone);
    EXPECT_EQ (ReturnStatus::success, device.sendRequest (toUnit15)) << "only the next one timed out";
}
