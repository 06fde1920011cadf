/*
 * Tests the extension-unit protocol classes. It covers the registry of kinds that UacXUBase keeps,
 * and the selector, channel and bytes each operation sends to the first extension unit with code 0
 * on a simulated flagship device. Each write is compared with the newest journal entry; reads and
 * failures check what the getters leave in their outputs.
 */
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "uac/UsbAudioDevice.h"
#include "xu/UacXUCorvaneBlendMixer.h"
#include "xu/UacXUCorvaneMonitorController.h"
#include "xu/UacXUCorvaneRoutingMatrix.h"
#include "xu/UacXUCorvaneSystemControl.h"

#include <gtest/gtest.h>

using namespace UacLib;
using corvane::test::SimulatedUacDevice;
using corvane::test::SimulatedUacProfiles;
using Bytes = std::vector<uint8_t>;

TEST (UacXUProtocols, EveryKindIsListedOnceInConstructionOrder)
{
    const auto& kinds = UacXUBase::getAllXUTypes();
    // Seven kinds exist before the test makes any. Each new instance adds itself to the list and
    // removes itself when destroyed.
    ASSERT_EQ (7, kinds.size());

    std::vector<uint16_t> codes;

    for (auto* kind : kinds)
        codes.push_back (kind->getExtensionCode());

    // Codes follow registration order, and several kinds share code 0, so a code alone does not
    // tell the kinds apart.
    EXPECT_EQ ((std::vector<uint16_t>{0, 2, 1, 0, 0, 0, 0}), codes);

    {
        UacXUCorvaneMonitorController extra;
        EXPECT_EQ (8, kinds.size());
    }

    EXPECT_EQ (7, kinds.size()) << "an instance that is gone leaves no dangling entry";
}

TEST (UacXUProtocols, OperationsUseTheirSelectorsWidthsAndEncodings)
{
    SimulatedUacDevice device (SimulatedUacProfiles::flagship());
    device.open();
    UsbAudioDevice model (device.getFacade());
    auto* unit = model.getExtensionUnitsWithCode (0)[0];
    const auto id = unit->getId();

    UacXUCorvaneMonitorController monitor;
    UacXUCorvaneRoutingMatrix routing;
    UacXUCorvaneBlendMixer blend;
    UacXUCorvaneSystemControl system;

    struct Write
    {
        std::function<ReturnStatus()> call;
        uint8_t selector;
        uint8_t channel;
        Bytes bytes;
    };

    // Worked values: -20.5 dB is -5248 steps, which is 0xEB80, sent as 80 EB. -300 dB saturates to
    // 0x8000. The key mode 0x12345 is cut to 16 bits, giving 45 23 on channel 3.
    const Write writes[] = {
        {[&] { return monitor.setDim (unit, true); }, 5, 0, {1}},
        {[&] { return monitor.setDimAtten (unit, -20.5); }, 6, 0, {0x80, 0xEB}},
        {[&] { return monitor.setMainVolume (unit, -300.0); }, 18, 0, {0x00, 0x80}},
        {[&] { return monitor.setFunctionKeyMode (unit, 3, 0x12345); }, 16, 3, {0x45, 0x23}},
        {[&] { return monitor.setMonitorOutputTrim (unit, 2, 1.5); }, 23, 2, {0x80, 0x01}},
        {[&] { return monitor.setStandAloneState (unit); }, 24, 0, {0, 0, 0, 0}},
        {[&] { return routing.setRouteSource (unit, 7, 4); }, 6, 7, {4}},
        {[&] { return blend.setMonitorPan (unit, -1); }, 1, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {[&] { return system.setParameter (unit, 9, 5, 1); }, 9, 0, {1, 0, 0, 0}},
    };

    for (auto& w : writes)
    {
        ASSERT_EQ (ReturnStatus::success, w.call());
        const auto sent = device.getJournal().back();
        EXPECT_EQ (id, sent.unitId());
        EXPECT_EQ (w.selector, sent.controlSelector());
        EXPECT_EQ (w.channel, sent.channel());
        EXPECT_EQ (w.bytes, sent.data) << (int) w.selector;
    }

    double dim = 0.0;
    // Reads back the -20.5 dB stored by the setDimAtten write above.
    EXPECT_EQ (ReturnStatus::success, monitor.getDimAtten (unit, dim));
    EXPECT_DOUBLE_EQ (-20.5, dim);

    // With no count given, every later request to the unit fails.
    device.failRequests (corvane::test::SimulatedUacRequestMatch::unit (id));
    double volume = 3.0;
    // As with the unit request overloads, the double getter leaves its output unchanged while the
    // bool getter clears it. A null unit returns error.
    EXPECT_EQ (ReturnStatus::error, monitor.getMainVolume (unit, volume));
    EXPECT_DOUBLE_EQ (3.0, volume);
    bool mono = true;
    EXPECT_NE (ReturnStatus::success, monitor.getMono (unit, mono));
    EXPECT_FALSE (mono);
    EXPECT_EQ (ReturnStatus::error, monitor.setCut (nullptr, true));
}
