#pragma once

#include "Device/USB/Common/UacUsbDeviceInterface.h"
#include "UI/ScopedMessageBox.h"
#include "polling/PollingTimer.h"
#include "uac/UsbAudioDevice.h"

#include <memory>
#include <vector>

namespace UacLib
{
class UacStateSynchroniser;
} // namespace UacLib

namespace shared
{
class MeterDescription;
} // namespace shared

class MixerModel;
class UacMeterServer;
class VexAesRouterModel;
class VexApplicationSync;
class VexDspInputControlModel;
class VexDspRouterModel;
class VexInputControlModel;
class VexOutputControlModel;
class VexOutputRouterModel;
class VexProfileManager;
class VexRendererModel;
class VexRoomCorrectionModel;
class VexSystemModel;

/** The flagship `VEXA` (0x6B3E:0x000E), a USB Audio Class 2 device. Its init refuses firmware
    below "1.1.4" (and offers the firmware updater); otherwise it builds the device's meter
    groups, its change-register poller, every control model and the preset store, registers the
    interface's own commands, places `State` into the device tree and starts polling. The order of
    construction fixes the order of the tree's children and the value models' automatic ids.
    Message thread only.
*/
class VexUsbDeviceInterface : public UacUsbDeviceInterface
{
public:
    /** Names the interface after the product string without the maker's name and spaces, and
        builds the device's UAC2 model. Nothing talks to the device yet. */
    explicit VexUsbDeviceInterface (UacLib::UsbDevice* device);
    ~VexUsbDeviceInterface() override;

    /** The factory's create function of the flagship. */
    static std::unique_ptr<UsbDeviceInterface> create (UacLib::UsbDevice* device);

    void init (shared::Device& device, shared::CommandManager* commandManager,
               corvane::network::MessageBroadcaster& broadcaster) override;

    /** The interface's name for a USB product string: "Corvane" (any case) and spaces removed. */
    static juce::String nameFromProductString (const juce::String& productString);

    static const juce::String minimumFirmwareVersion;

    /** Meter names of the four groups, in order. */
    static const std::vector<shared::MeterDescription>& preDspChannelNames();
    static const std::vector<shared::MeterDescription>& postDspChannelNames();
    static const std::vector<shared::MeterDescription>& mixerInputChannelNames();
    static const std::vector<shared::MeterDescription>& mixerOutputChannelsNames();

private:
    void showFirmwareAlert();
    void createMeterGroup (const juce::String& groupName, const std::vector<shared::MeterDescription>& meters,
                           uint8_t unitId, uint16_t memoryOffset, juce::Array<uint16_t>& buffer);
    void buildModels (shared::Device& device, shared::CommandManager* commandManager, juce::ValueTree& state);
    void registerPresetCommands (shared::Device& device, shared::CommandManager& commandManager);
    UacLib::UacAudioUnitBase* unitWithId (uint8_t id) const;
    UacLib::UacAudioUnitBase* extensionUnitWithCode (uint16_t code) const;

    ScopedMessageBox firmwareAlert;
    UacLib::UsbAudioDevice audioDevice;

    std::unique_ptr<VexSystemModel> systemModel;
    std::unique_ptr<VexInputControlModel> inputControlModel;
    std::unique_ptr<VexDspInputControlModel> dspInputControlModel;
    std::unique_ptr<VexOutputControlModel> outputControlModel;
    std::unique_ptr<VexRoomCorrectionModel> roomCorrectionModel;
    std::unique_ptr<VexDspRouterModel> dspRouterModel;
    std::unique_ptr<VexOutputRouterModel> outputRouterModel;
    std::unique_ptr<VexAesRouterModel> aesRouterModel;
    std::unique_ptr<MixerModel> mixerModel;
    std::unique_ptr<VexRendererModel> rendererModel;
    std::unique_ptr<VexApplicationSync> applicationSync;
    std::unique_ptr<UacLib::UacStateSynchroniser> stateSynchroniser;
    std::unique_ptr<VexProfileManager> profileManager;

    UacLib::PollingTimer poller;
    std::unique_ptr<UacMeterServer> meterServer;

    juce::Array<uint16_t> preDspLevels;
    juce::Array<uint16_t> postDspLevels;
    juce::Array<uint16_t> mixerInputLevels;
    juce::Array<uint16_t> mixerOutputLevels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexUsbDeviceInterface)
};
