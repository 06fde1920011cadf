#include "libusb/LibUsbDeviceImpl.h"
#include "testing/LogCapture.h"
#include "testing/vendor/SimulatedCompactDevice.h"
#include "testing/vendor/SimulatedUsbBus.h"
#include "uac/UsbAudioDevice.h"
#include "usb/UsbRequest.h"

#include <gtest/gtest.h>

#include <cstdlib>

using corvane::test::LogCapture;
using corvane::test::SimulatedCompactDevice;
using corvane::test::SimulatedUsbBus;
using UacLib::LibUsbDeviceImpl;
using UacLib::ReturnStatus;

namespace
{
constexpr uint8_t audioControl = SimulatedCompactDevice::audioControlInterface;

/** Sets CORVANE_DETACH_AUDIO_DRIVER for one test and restores it afterwards. */
class DetachSetting
{
public:
    explicit DetachSetting (const char* value)
    {
        if (const auto* old = std::getenv (name))
            saved = old;

        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    ~DetachSetting()
    {
        if (saved.has_value())
            ::setenv (name, saved->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    static constexpr const char* name = "CORVANE_DETACH_AUDIO_DRIVER";
    std::optional<std::string> saved;
};

/** A simulated device on a simulated bus, reached by the production handle through the bus
    interface, as the bus watcher builds it from a libusb device. Its audio-control interface 0
    is held by the kernel's audio driver, as on every USB Audio Class 2 device. */
class LibUsbHandle : public ::testing::Test
{
protected:
    LibUsbHandle()
    {
        bus->plug (device, 1, 2);
        EXPECT_EQ (0, session->init());
    }

    ~LibUsbHandle() override { session->exit(); }

    /** A new production handle for the device as it is listed now. */
    std::unique_ptr<LibUsbDeviceImpl> makeHandle()
    {
        std::vector<std::unique_ptr<CorvaneDevices::UsbBusDevice>> listed;
        EXPECT_EQ (1, session->getDeviceList (listed));

        if (listed.empty())
            return nullptr;

        LibUsbDeviceImpl::Identity identity{1, listed[0]->getDeviceAddress(), {2}, 0x6B3E, 0x000E};
        return std::make_unique<LibUsbDeviceImpl> (nullptr, std::move (listed[0]), identity, juce::File());
    }

    std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
    std::shared_ptr<SimulatedCompactDevice> device =
        std::make_shared<SimulatedCompactDevice> (0x6B3E, 0x000E, 0x0114, "Corvane VEXA");
    std::unique_ptr<CorvaneDevices::UsbBus> session = bus->createSession();
    LogCapture log;

    int countLines (const juce::String& text) const
    {
        int count = 0;

        for (const auto& line : log.lines())
            count += line.contains (text) ? 1 : 0;

        return count;
    }
};

TEST_F (LibUsbHandle, AnAudioDriverHoldingTheDeviceIsExclusiveAccessLoggedOnceAndLeftAlone)
{
    DetachSetting unset (nullptr);
    auto handle = makeHandle();

    EXPECT_EQ (ReturnStatus::exclusiveAccess, handle->open());
    EXPECT_EQ (ReturnStatus::exclusiveAccess, handle->open());
    EXPECT_EQ (1, handle->getStatus());
    EXPECT_TRUE (device->hasKernelDriver (audioControl)) << "nothing detached";
    EXPECT_TRUE (device->getClaimedInterfaces().empty());
    EXPECT_EQ (0, device->getOpenHandleCount()) << "the libusb handle is closed again";
    EXPECT_EQ (1, countLines ("USB audio driver holds")) << log.all();

    // Any value but 1 leaves the driver alone as well.
    DetachSetting other ("yes");
    EXPECT_EQ (ReturnStatus::exclusiveAccess, handle->open());
    EXPECT_TRUE (device->hasKernelDriver (audioControl));
}

TEST_F (LibUsbHandle, WithTheSettingTheDriverIsDetachedWhileOpenAndReattachedOnClose)
{
    DetachSetting allowed ("1");
    auto handle = makeHandle();

    ASSERT_EQ (ReturnStatus::success, handle->open());
    EXPECT_EQ (0, handle->getStatus());
    EXPECT_FALSE (device->hasKernelDriver (audioControl));
    EXPECT_EQ ((std::set<int>{audioControl}), device->getClaimedInterfaces());
    EXPECT_TRUE (device->hasKernelDriver (SimulatedCompactDevice::audioStreamingInterface))
        << "only the control interface is taken";

    EXPECT_EQ (ReturnStatus::success, handle->close());
    EXPECT_EQ (1, handle->getStatus());
    EXPECT_TRUE (device->hasKernelDriver (audioControl)) << "re-attached on close";
    EXPECT_TRUE (device->getClaimedInterfaces().empty());
    EXPECT_EQ (0, device->getOpenHandleCount());

    // Destroying an open handle gives the driver back too.
    ASSERT_EQ (ReturnStatus::success, handle->open());
    handle.reset();
    EXPECT_TRUE (device->hasKernelDriver (audioControl));
    EXPECT_EQ (0, device->getOpenHandleCount());
}

TEST_F (LibUsbHandle, AFailedClaimClosesTheHandleAgain)
{
    DetachSetting allowed ("1");
    auto first = makeHandle();
    auto second = makeHandle();
    ASSERT_EQ (ReturnStatus::success, first->open());

    // The interface is taken already: busy, and the second handle is closed again with nothing
    // of the first one's disturbed.
    EXPECT_EQ (ReturnStatus::exclusiveAccess, second->open());
    EXPECT_EQ (1, second->getStatus());
    EXPECT_EQ (1, device->getOpenHandleCount());
    EXPECT_EQ ((std::set<int>{audioControl}), device->getClaimedInterfaces());

    first->close();
    device->setKernelDriver (audioControl, false);
    device->unconfigure();
    EXPECT_EQ (ReturnStatus::error, second->open()) << "a claim that fails otherwise is an error";
    EXPECT_EQ (0, device->getOpenHandleCount());
}

TEST_F (LibUsbHandle, ADeviceGoneMidOpenIsAnErrorAndNeverTouchedAgain)
{
    DetachSetting allowed ("1");
    auto handle = makeHandle();
    device->unplugWhenClaiming (audioControl);

    EXPECT_EQ (ReturnStatus::error, handle->open());
    EXPECT_EQ (1, handle->getStatus());
    EXPECT_EQ (0, device->getOpenHandleCount());

    // Plugged in again, it is a new device for a new handle; the old one stays closed and sends
    // nothing.
    bus->plug (device, 1, 2);
    EXPECT_EQ (ReturnStatus::error, handle->open());
    UacLib::UsbRequest request (0xA1, 1, 0x0D00, 0x3A00, 4);
    EXPECT_EQ (ReturnStatus::error, handle->sendRequest (request));
    EXPECT_TRUE (device->getJournal().empty());
}

TEST_F (LibUsbHandle, AnOpenDeviceThatGoesCountsAsClosedAndIsSentNothingMore)
{
    DetachSetting allowed ("1");
    auto handle = makeHandle();
    ASSERT_EQ (ReturnStatus::success, handle->open());

    bus->unplug (device);
    UacLib::UsbRequest request (0xA1, 1, 0x0D00, 0x3A00, 4);
    EXPECT_EQ (ReturnStatus::error, handle->sendRequest (request));
    EXPECT_EQ (1, handle->getStatus()) << "the poller stops sending to it";
    EXPECT_EQ (ReturnStatus::error, handle->sendRequest (request));
    EXPECT_EQ (1u, device->getJournal().size());
}
} // namespace
