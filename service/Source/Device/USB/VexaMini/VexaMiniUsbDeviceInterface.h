#pragma once

#include "Device/USB/Common/CorvaneDeviceControlsManager.h"
#include "Device/USB/Common/CorvaneDeviceInterface.h"
#include "Device/USB/Common/CorvaneDeviceSynchroniser.h"
#include "Device/USB/Common/MeterServer.h"
#include "Device/USB/VexaMini/VexaMiniDspInputControlModel.h"
#include "Device/USB/VexaMini/VexaMiniDspRouterModel.h"
#include "Device/USB/VexaMini/VexaMiniOutputControlModel.h"
#include "Device/USB/VexaMini/VexaMiniProfileManager.h"
#include "Device/USB/VexaMini/VexaMiniRoomCorrectionModel.h"
#include "UI/ScopedMessageBox.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

/** The device interface of the compact `VEXA Mini` (0x6B3E:0x0013), driven through vendor
    parameters. Its init reads the serial number and checks the firmware against "1.0.0": below
    it, only the firmware alert is shown (its dismissal starts the updater) and nothing else is
    built or polled. Otherwise it registers command 13 "LaunchDfu", the meter groups "Pre PPM" and
    "Post PPM", builds `State` with the room correction, the control models and the profile
    manager, `VMs` and `Presets`, and starts the 10 ms
    change synchroniser, which also broadcasts the meters. Message thread only.
*/
class VexaMiniUsbDeviceInterface : public CorvaneDeviceInterface
{
public:
    using ErrorFunction = std::function<void (CorvaneDevices::Device*, const std::exception&)>;

    VexaMiniUsbDeviceInterface (CorvaneDevices::Device* device, ErrorFunction onError);
    ~VexaMiniUsbDeviceInterface() override;

    static std::unique_ptr<UsbDeviceInterface> create (CorvaneDevices::Device* device, ErrorFunction onError);

    void init (shared::Device& device, shared::CommandManager* commandManager,
               corvane::network::MessageBroadcaster& broadcaster) override;

    /** Ends polling and metering for good, once; client writes still reach the device. */
    void stop() override;

    /** The synchroniser, for tests that drive its ticks. */
    CorvaneDeviceSynchroniser& getSynchroniser() noexcept { return *synchroniser; }

    /** The firmware alert while it is shown, else null. */
    juce::AlertWindow* getFirmwareAlert() const noexcept { return alertBox.getWindow(); }

private:
    /** Reads the serial number into the device tree and notifies even when it did not change. */
    void publishSerialNumber (juce::ValueTree& deviceTree);

    /** Command 13 and the two meter groups. */
    void createCommandAndMeters (shared::Device& device, shared::CommandManager* commandManager,
                                 corvane::network::MessageBroadcaster& broadcaster);

    ScopedMessageBox alertBox;
    std::unique_ptr<VexaMiniDspInputControlModel> dspInputControlModel;
    std::unique_ptr<VexaMiniDspRouterModel> dspRouterModel;
    std::unique_ptr<VexaMiniOutputControlModel> outputControlModel;
    std::unique_ptr<VexaMiniRoomCorrectionModel> roomCorrectionModel;
    std::unique_ptr<VexaMiniProfileManager> profileManager;
    std::unique_ptr<MeterServer> meterServer;
    std::vector<uint16_t> preDspLevels;
    std::vector<uint16_t> postDspLevels;
    std::unique_ptr<CorvaneDeviceControlsManager> controlsManager;
    std::unique_ptr<CorvaneDeviceSynchroniser> synchroniser;
    bool stopped = false;
};
