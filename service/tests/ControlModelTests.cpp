/*
 * Tests the small USB helpers and the reading of UAC controls into parameter models. They check
 * decibel fixed-point conversion, control key packing and failure logging by source line. Against
 * a simulated flagship, UacControlReader reads a control from output unit 15, converts it and
 * applies it to a float or int parameter model. The tests confirm the value is constrained by the
 * model's value model and that applying it fires no onChange. They also check that failed or short
 * reads leave the parameter unchanged and log one model line each.
 */
#include "TestInterfaces.h"

#include "Device/USB/Common/ControlKey.h"
#include "Device/USB/Common/FixedPointValue.h"
#include "Device/USB/Common/UacControlReader.h"
#include "Device/USB/Common/UsbDeviceInterface.h"
#include "Device/USB/Common/UsbErrorLog.h"
#include "model/IDs.h"
#include "parameters/ParameterModel.h"
#include "testing/LogCapture.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UsbAudioDevice.h"
#include "usb/UsbDevices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using corvane::test::SimulatedUacRequestMatch;
namespace IDs = shared::IDs;

TEST (FixedPointValue, DecibelsTravelAsTimes256RoundedHalfAwayFromZeroAndSaturate)
{
    // Values are multiplied by 256 and rounded half away from zero: 1/512 × 256 = 0.5 rounds to 1,
    // and -127.99 × 256 = -32765.44 gives -32765. Anything beyond the int range saturates, and NaN
    // gives 0.
    const std::pair<float, int> cases[] = {{-0.5f, -128},
                                           {0.001953125f, 1},
                                           {-0.001953125f, -1},
                                           {60.0f, 15360},
                                           {0.0f, 0},
                                           {-127.99f, -32765},
                                           {1.0e12f, std::numeric_limits<int>::max()},
                                           {-1.0e12f, std::numeric_limits<int>::min()},
                                           {std::nanf (""), 0}};

    for (const auto& [value, raw] : cases)
        EXPECT_EQ (FixedPointValue::toDevice (value), raw) << value;

    // The 16-bit form clamps to the int16 range: -200 × 256 would be -51200.
    EXPECT_EQ (FixedPointValue::toDevice16 (-200.0f), -32768);
    EXPECT_EQ (FixedPointValue::toDevice16 (200.0f), 32767);
    EXPECT_EQ (FixedPointValue::toDevice16 (-10.0f), -2560);
    // fromDevice divides by 256: -2560 / 256 = -10.
    EXPECT_FLOAT_EQ (FixedPointValue::fromDevice (-2560), -10.0f);
    EXPECT_FLOAT_EQ (FixedPointValue::fromDevice (15360), 60.0f);
}

TEST (ControlKey, UnitSelectorChannelAndVendorAddress)
{
    // The key packs the unit into bits 16 to 23, the selector into bits 8 to 15 and the channel
    // into bits 0 to 7, so 15, 2, 3 gives 0x0F0203.
    EXPECT_EQ (ControlKey::uac (15, 2, 3), 0x0F0203u);
    EXPECT_EQ (ControlKey::uac (15, 2, 0x1203), 0x0F0203u); // only the channel's low byte counts
    EXPECT_EQ (ControlKey::vendor (2, 1, 0), 0x020100u);
    EXPECT_EQ (ControlKey::vendor (5, 3, 7), 0x050307u);
}

TEST (UsbErrorLog, WritesSourceLineAndCodeOnlyForFailures)
{
    corvane::test::LogCapture log;
    // A result of 0 passes and logs nothing; any other code logs "path:line - USB Error: code" and
    // returns false.
    EXPECT_TRUE (UsbErrorLog::check (0, "/src/Model.cpp", 12));
    EXPECT_FALSE (UsbErrorLog::check (2, "/src/Model.cpp", 12));
    EXPECT_EQ (log.lines(), juce::StringArray ({"/src/Model.cpp:12 - USB Error: 2"}));
}

namespace
{
/** The simulated flagship, open, with its output unit (15) and a float and an on/off param. */
class ReadThenApplyTest : public ::testing::Test
{
protected:
    static constexpr uint8_t unitId = 15;
    static constexpr uint8_t volumeSelector = 2;
    static constexpr uint8_t muteSelector = 1;
    static constexpr uint8_t channel = 3;

    void SetUp() override
    {
        simulated = corvane::test::SimulatedUacDevice::plugInto (list, corvane::test::SimulatedUacProfiles::flagship());
        device = list.getDeviceAtIndex (0);
        ASSERT_EQ (device->open(), UacLib::ReturnStatus::success);
        audio = std::make_unique<UacLib::UsbAudioDevice> (device);
        unit = audio->getAudioUnitWithId (unitId);
        ASSERT_NE (unit, nullptr);

        // Volume accepts -128 to 0 dB, and mute uses value model 0 of the interface's service,
        // which the tests treat as on/off.
        volume =
            std::make_unique<shared::ParameterModel<float>> (state, interface.createRange (-128.0, 0.0), IDs::volume);
        mute = std::make_unique<shared::ParameterModel<int>> (state, interface.getValueModelService().getValueModel (0),
                                                              IDs::mute);
        // These counters detect any write back to the device, which applying a read value must not
        // cause.
        volume->onChange = [this] (float) { ++writes; };
        mute->onChange = [this] (int) { ++writes; };
    }

    bool readVolume()
    {
        // Reads two bytes, converts the raw value to decibels and names this source line in any
        // failure log.
        return UacControlReader::readThenApply<float> (
            unit, volumeSelector, channel, UacControlReader::twoBytes, *volume,
            [] (int raw) { return FixedPointValue::fromDevice (raw); }, "/src/Out.cpp", 40);
    }

    UacLib::UsbDevices list{nullptr};
    corvane::test::SimulatedUacDevice* simulated = nullptr;
    UacLib::UsbDevice* device = nullptr;
    std::unique_ptr<UacLib::UsbAudioDevice> audio;
    UacLib::UacAudioUnitBase* unit = nullptr;
    corvane::test::BareInterface interface;
    juce::ValueTree state{IDs::State};
    std::unique_ptr<shared::ParameterModel<float>> volume;
    std::unique_ptr<shared::ParameterModel<int>> mute;
    int writes = 0;
    corvane::test::LogCapture log;
};

TEST_F (ReadThenApplyTest, ASignedDeviceValueIsAppliedWithoutWritingBack)
{
    // Little-endian {0x00, 0xF6} is 0xF600, which as a signed 16-bit value is -2560 and gives -10
    // dB.
    simulated->setCur (unitId, volumeSelector, channel, {0x00, 0xF6}); // -2560
    ASSERT_TRUE (readVolume());
    EXPECT_FLOAT_EQ ((float) volume->parameter[IDs::value], -10.0f);

    // A device value above the model's range is constrained; an on/off byte of 5 becomes 1.
    simulated->setCur (unitId, muteSelector, channel, {5});
    ASSERT_TRUE (UacControlReader::readThenApply<int> (
        unit, muteSelector, channel, UacControlReader::oneByte, *mute, [] (int raw) { return raw; }, "/src/Out.cpp",
        41));
    EXPECT_EQ ((int) mute->parameter[IDs::value], 1);
    // Neither applied value fired onChange.
    EXPECT_EQ (writes, 0);
    EXPECT_TRUE (log.lines().isEmpty());
}

TEST_F (ReadThenApplyTest, AFailedOrShortReadLeavesTheParameterAndLogsOneLine)
{
    simulated->setCur (unitId, volumeSelector, channel, {0x00, 0xF6});
    ASSERT_TRUE (readVolume());

    // This capture starts after the successful read, so it holds only the failure lines.
    corvane::test::LogCapture failures;
    simulated->failRequests (SimulatedUacRequestMatch::control (unitId, volumeSelector), UacLib::ReturnStatus::error,
                             1);
    simulated->setCur (unitId, volumeSelector, channel, {0x00, 0x00});
    EXPECT_FALSE (readVolume());
    EXPECT_FLOAT_EQ ((float) volume->parameter[IDs::value], -10.0f);

    // A one-byte reply to a two-byte read counts as a failure, just like an error status.
    simulated->shortenReplies (SimulatedUacRequestMatch::control (unitId, volumeSelector), 1, 1);
    EXPECT_FALSE (readVolume());
    EXPECT_FLOAT_EQ ((float) volume->parameter[IDs::value], -10.0f);

    // The layer below logs its own line for the failed transfer; the model adds exactly one each.
    const auto lines = failures.lines();
    int modelLines = 0;

    // Only lines naming the model's source and line count here, since the layer below adds its
    // own.
    for (const auto& line : lines)
        modelLines += line == "/src/Out.cpp:40 - USB Error: 2" ? 1 : 0;

    EXPECT_EQ (modelLines, 2) << failures.all();

    // Without a unit nothing is read and nothing is logged.
    EXPECT_FALSE (UacControlReader::read (nullptr, volumeSelector, channel, UacControlReader::fourBytes, "x", 1));
    EXPECT_EQ (writes, 0);
}

TEST_F (ReadThenApplyTest, AClientsOutOfRangeValueIsConstrainedOnTheServiceSide)
{
    std::vector<int> sent;
    mute->onChange = [&sent] (int v) { sent.push_back (v); };
    // The client writes 2 straight into the tree; the model constrains it to 1 and sends 1 once.
    mute->parameter.setProperty (IDs::value, 2, nullptr);
    EXPECT_EQ ((int) mute->parameter[IDs::value], 1);
    EXPECT_EQ (sent, std::vector<int> ({1}));
}
} // namespace
