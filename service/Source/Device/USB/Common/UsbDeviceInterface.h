#pragma once

#include "Device/USB/Common/DeviceInterface.h"
#include "devices/MessageBroadcaster.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include <cstdint>

namespace shared
{
class CommandManager;
class Device;
} // namespace shared

/** The protocol of every device interface: its display name and minimum firmware version, which
    the device manager publishes, the device's value models, and the operations the manager calls
    over the interface's life (init once, stop on a device error, close on removal).

    The constructor registers the two value models every device shares, so they open every
    device's `VMs`: id 0, the on/off lookup {0, 1}, and id 1, the -128 to 0 dB range. Message
    thread only.
*/
class UsbDeviceInterface : public DeviceInterface
{
public:
    /** Id of the on/off lookup shared by every switch of a device. */
    static constexpr int onOffValueModelId = 0;

    /** Id of the -128 to 0 dB range of the outputs' master volume. */
    static constexpr int masterVolumeValueModelId = 1;

    UsbDeviceInterface (juce::String name, juce::String minimumFirmwareVersion);
    ~UsbDeviceInterface() override;

    /** Builds the device's tree below `device` (commands, meters, value models, presets, State)
        and starts the interface's own polling. Called once. */
    virtual void init (shared::Device& device, shared::CommandManager* commandManager,
                       corvane::network::MessageBroadcaster& broadcaster) = 0;

    /** Closes the device; called when it is removed or the service ends. */
    virtual void close() = 0;

    /** Stops talking to the device after a device error; nothing in this base. */
    virtual void stop() {}

    /** bcdDevice of the device. */
    virtual uint16_t getDeviceReleaseNumber() const = 0;

    /** vendor id << 16 | product id. */
    virtual uint32_t getVidPid() const = 0;

    /** 0 for a USB Audio Class interface, 1 for a vendor-request interface. */
    virtual int getDeviceType() const = 0;

    const juce::String& getName() const noexcept { return name; }
    const juce::String& getMinimumFirmwareVersion() const noexcept { return minimumFirmwareVersion; }

    /** The device's value models and their `VMs` description tree. */
    shared::ValueModelService& getValueModelService() noexcept { return valueModelService; }

protected:
    /** Registers value models 0 and 1, in that order. */
    void createCommonValueModels();

private:
    juce::String name;
    juce::String minimumFirmwareVersion;
    shared::ValueModelFactory valueModelFactory;
    shared::ValueModelService valueModelService{valueModelFactory};
    std::shared_ptr<shared::LookupTableValueModelFactory> lookupTableFactory;
    std::shared_ptr<shared::RangeValueModelFactory> rangeFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDeviceInterface)
};
