// The control-surface bridge over real flagship interfaces: simulated flagships opened by the real
// device manager, their trees in a "Devices" tree as the publisher keeps them, surfaces played by
// the recording EuCon back end.

#include "ServiceTestHelpers.h"

#include "ControlSurfaceAdapter.h"
#include "Device/USB/Common/UsbDeviceManager.h"
#include "commands/CommandManager.h"
#include "controller/NetworkController.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryHome.h"
#include "testing/eucon/EuConTestSession.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "testing/vendor/SimulatedUsbBus.h"

#include "EuCon/EuCon.h"
#include "EuCon/EuControl.h"
#include "EuCon/EuNode.h"
#include "EuCon/EuPrimitiveControl.h"

#include <UsbDeviceManager.h>

#include <gtest/gtest.h>

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
class BridgeOverFlagships : public TemporaryHomeTest, private shared::DeviceManager::Listener
{
protected:
    // The flagship's value tables run to tens of thousands of entries; their filling is not kept.
    BridgeOverFlagships() { session.backEnd().skipRecording ({"LoadValueAt", "GetValueAt"}); }

    ~BridgeOverFlagships() override
    {
        session.backEnd().joinSurface();
        bridge.reset();
        manager.reset();
    }

    SimulatedUacDevice* plug (uint32_t location)
    {
        auto description = SimulatedUacProfiles::flagship();
        description.locationId = location;
        return SimulatedUacDevice::plugInto (usbDevices, description);
    }

    /** Starts the device manager and waits until `count` flagships are in the "Devices" tree. */
    void open (int count)
    {
        manager = std::make_unique<UsbDeviceManager> (controller, &commands, simulatedDeviceOptions (usbDevices, bus));
        manager->addListener (this);
        manager->init();
        ASSERT_TRUE (pumpUntil ([this, count] { return devices.getNumChildren() == count; })) << log.all();
    }

    void deviceAdded (shared::Device* device) override { devices.appendChild (device->tree, nullptr); }
    void deviceRemoved (shared::Device* device) override { devices.removeChild (device->tree, nullptr); }

    juce::ValueTree masterVolume() const { return masterVolumeOf (devices.getChild (0)); }

    static juce::ValueTree masterVolumeOf (const juce::ValueTree& device)
    {
        auto outputs = device.getChildWithName (IDs::State).getChildWithName (IDs::Outputs);
        return outputs.getChild (0).getChildWithProperty (IDs::name, IDs::volume);
    }

    LogCapture log;
    EuConTestSession session;
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {7, corvane::network::NodeType::Server, "test", false, 0}};
    shared::CommandManager commands{controller.getMessageHandlers()};
    UacLib::UsbDevices usbDevices{nullptr};
    std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
    juce::ValueTree devices{IDs::Devices};
    std::unique_ptr<UsbDeviceManager> manager;
    std::unique_ptr<ControlSurfaceAdapter> bridge;
};

TEST_F (BridgeOverFlagships, TheMasterVolumeKnobReachesTheDeviceConstrained)
{
    auto* simulated = plug (0x01100000);
    open (1);
    bridge = std::make_unique<ControlSurfaceAdapter> (&commands, devices, juce::File());
    ASSERT_EQ (EuCon::GetInstance()->getNodes().size(), 1u);
    auto& monitor = *EuCon::GetInstance()->getNodes().front()->getProcessors().front();

    simulated->clearJournal();
    session.backEnd().changeFromSurface (monitor, 3, 0, 0, {-20.0f});
    ASSERT_TRUE (pumpUntil ([&] { return simulated->getCurInt (15, 2, 0) == -20 * 256; })) << log.all();
    session.backEnd().joinSurface();
    EXPECT_EQ ((double) masterVolume()[IDs::value], -20.0);

    // One SET CUR to the master volume (unit 15, selector 2, channel 0).
    auto masterVolumeSets = SimulatedUacRequestMatch::control (15, 2);
    masterVolumeSets.channel = 0;
    masterVolumeSets.isGet = false;
    EXPECT_EQ (simulated->countRequests (masterVolumeSets), 1u);

    // Beyond the top of the range: the model clamps it to 0 dB.
    session.backEnd().changeFromSurface (monitor, 3, 0, 0, {12.0f});
    ASSERT_TRUE (pumpUntil ([&] { return simulated->getCurInt (15, 2, 0) == 0; }));
    session.backEnd().joinSurface();
    EXPECT_EQ ((double) masterVolume()[IDs::value], 0.0);

    // The device's own change comes back to the knob.
    auto* knob = monitor.findControl (3)->findPrimitive (0);
    masterVolume().setProperty (IDs::value, -40.0, nullptr);
    EXPECT_EQ (knob->getCurrentValue(), -40.0f);
}

TEST_F (BridgeOverFlagships, TwoFlagshipsShareOneNodeWhichPassesOnWhenItsDeviceIsUnplugged)
{
    std::map<juce::String, SimulatedUacDevice*> simulatedByUid;

    for (const uint32_t location : {0x01100000u, 0x01200000u})
        simulatedByUid[juce::String (location)] = plug (location);

    open (2);
    bridge = std::make_unique<ControlSurfaceAdapter> (&commands, devices, juce::File());
    ASSERT_EQ (EuCon::GetInstance()->getNodes().size(), 1u);

    // The node belongs to one flagship: moving its knob writes that device's tree only.
    auto published = bridge->getController().getPublishedDevice (14);
    auto other = devices.getChild (devices.getChild (0) == published ? 1 : 0);
    auto* node = EuCon::GetInstance()->getNodes().front();
    session.backEnd().changeFromSurface (*node->getProcessors().front(), 3, 0, 0, {-10.0f});
    ASSERT_TRUE (pumpUntil ([&] { return (double) masterVolumeOf (published)[IDs::value] == -10.0; }));
    session.backEnd().joinSurface();
    EXPECT_NE ((double) masterVolumeOf (other)[IDs::value], -10.0);

    // Unplugging that flagship passes the node to the other one.
    auto* gone = simulatedByUid.at (published[IDs::uid].toString());
    auto* remaining = simulatedByUid.at (other[IDs::uid].toString());
    gone->unplug();

    for (auto* listed : usbDevices.getDevices())
        if (listed->getUid() == published[IDs::uid].toString())
            usbDevices.removeDevice (listed);

    ASSERT_TRUE (pumpUntil ([this] { return devices.getNumChildren() == 1; })) << log.all();
    ASSERT_EQ (EuCon::GetInstance()->getNodes().size(), 1u);
    EXPECT_EQ (bridge->getController().getPublishedDevice (14), other);

    remaining->clearJournal();
    node = EuCon::GetInstance()->getNodes().front();
    session.backEnd().changeFromSurface (*node->getProcessors().front(), 3, 0, 0, {-6.0f});
    ASSERT_TRUE (pumpUntil ([&] { return remaining->getCurInt (15, 2, 0) == -6 * 256; })) << log.all();
}
} // namespace
