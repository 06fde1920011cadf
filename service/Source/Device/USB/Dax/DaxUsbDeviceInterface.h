#pragma once

#include "Device/USB/Common/UacMeterServer.h"
#include "Device/USB/Common/UacUsbDeviceInterface.h"
#include "Device/USB/Dax/DaxInputControlModel.h"
#include "Device/USB/Dax/DaxOutputControlModel.h"
#include "meters/MeterDescription.h"
#include "polling/PollingTimer.h"
#include "polling/UacStateSynchroniser.h"
#include "uac/UsbAudioDevice.h"

#include <map>
#include <memory>
#include <vector>

/** The device interface of the `Dax` family (product ids 0x0006, 0x0007, 0x000A). Its init
    publishes "State" with the input and output models, the "Input PPM" and "Output PPM" meter
    groups read from the memory of the device's mixer unit, "VMs", "Presets" and the commands 0
    "Save Preset" and 1 "Load Preset", then starts the device's 5 ms poller. There is no firmware
    check. Message thread only.
*/
class DaxUsbDeviceInterface : public UacUsbDeviceInterface
{
public:
    explicit DaxUsbDeviceInterface (UacLib::UsbDevice* device);
    ~DaxUsbDeviceInterface() override;

    static std::unique_ptr<UsbDeviceInterface> create (UacLib::UsbDevice* device);

    void init (shared::Device& device, shared::CommandManager* commandManager,
               corvane::network::MessageBroadcaster& broadcaster) override;

    /** Meter names of the inputs and outputs per product id. */
    static const std::map<uint16_t, std::vector<shared::MeterDescription>> DaxInputMeters;
    static const std::map<uint16_t, std::vector<shared::MeterDescription>> DaxOutputMeters;

private:
    /** `count` 16-bit levels from the mixer's memory at `offset`; an empty array after a failure. */
    juce::var readMeters (int count, uint16_t offset) const;

    UacLib::UsbAudioDevice audioDevice;
    std::unique_ptr<DaxInputControlModel> inputModel;
    std::unique_ptr<DaxOutputControlModel> outputModel;
    std::unique_ptr<UacLib::UacStateSynchroniser> stateSynchroniser;
    UacLib::PollingTimer poller;
    std::unique_ptr<UacMeterServer> meterServer;
};
