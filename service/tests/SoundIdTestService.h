#pragma once

// The device service's SoundID side in one process: simulated devices opened by the real device
// manager and published by the real publisher on a loopback main link, a control client on that
// link that records the SoundID relays and answers them, and the SoundID manager with its link,
// reached by raw link clients.

#include "Device/USB/Common/UsbDeviceManager.h"
#include "Network/NetworkDeviceServer.h"
#include "SoundId/NetworkController.h"
#include "SoundIdManager/SoundIdManager.h"
#include "commands/CommandManager.h"
#include "devices/NetworkDeviceClient.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryHome.h"
#include "testing/network/ControllerPair.h"
#include "testing/soundid/RawSoundIdClient.h"

#include "testing/uac/SimulatedProfileUnits.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/vendor/SimulatedCompactDevice.h"
#include "testing/vendor/SimulatedUsbBus.h"
#include "usb/UsbDevices.h"
#include <UsbDeviceManager.h>

#include <memory>
#include <optional>
#include <vector>

namespace corvane::test
{
/** A control client's view of the SoundID relays: every relay it received, as a line. */
struct RecordingSoundIdClient : shared::SoundIdUiMessageHandler
{
    void measurementModeRequestReceived (corvane::network::INode*) override { relays.add ("108"); }
    void importProfileRequestReceived (corvane::network::INode*, const juce::String& name) override
    {
        relays.add ("109 " + name);
    }
    void importProfileStatusReceived (corvane::network::INode*, const juce::String& text) override
    {
        relays.add ("110 " + text);
    }
    void connectedDevicesRequestReceived (corvane::network::INode*) override { relays.add ("111"); }
    void exportAbortedStatusReceived (corvane::network::INode*, const juce::String& text) override
    {
        relays.add ("112 " + text);
    }

    juce::StringArray relays;
};

/** A SoundID profile document with a configuration for each of the four sample rates. */
struct ProfileDocument
{
    /** One channel: its SoundID name, trim, delay, and its sections or filters (JSON arrays). */
    struct Channel
    {
        juce::String type;
        double balanceGain = 0.0;
        double delay = 0.0;
        juce::String coefs = "[]";
        juce::String peqFilters = "[]";
    };

    juce::String name = "ROOM";
    std::vector<Channel> channels;
    std::vector<int> rates{44100, 48000, 88200, 96000};

    juce::String toJson() const;
};

/** The whole arrangement; tests build one (or one per case of a table) with HOME in a temporary
    folder. */
class SoundIdService
{
public:
    enum Devices
    {
        flagship = 1,
        compact = 2,
        dax = 4
    };

    SoundIdService();
    ~SoundIdService();

    /** Plugs the devices, starts the device manager and the main link and waits until the
        devices are published and the client is connected. */
    void start (int devices, bool withClient = true);

    /** Plugs the devices and waits until they are published (after start). */
    void plug (int devices);

    /** A raw link client, connected and accepted by the manager. */
    std::unique_ptr<soundid::RawSoundIdClient> connectLink();

    /** Waits (generously) for the next frame at the link client; its payload, none when no frame
        came. */
    static std::optional<soundid::Bytes> nextReply (soundid::RawSoundIdClient& link);

    /** Waits until the pair's client has received `count` relays. */
    bool waitForRelays (int count);

    /** The client's answer to the service's offer (109). */
    void answer (corvane::network::NetworkController& client, int accepted, int mode, const juce::String& name,
                 int index);

    /** The published tree of the device of that product id (invalid when none). */
    juce::ValueTree device (int productId) const;
    juce::ValueTree state (int productId) const { return device (productId).getChildWithName (shared::IDs::State); }

    /** A positive "done" report of the flagship's profile manager, as the device sends after an
        operation. */
    void reportFlagshipDone();

    /** A change of the compact device's PM_READY, its "done" report. */
    void reportCompactDone();

    /** The profile-manager commands the flagship received (SET CUR selectors of its manager unit). */
    std::vector<int> flagshipOperations() const;

    static constexpr int flagshipPid = 0x0E, compactPid = 0x13, daxPid = 0x06;
    static inline const std::vector<unsigned char> testKey{
        0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
        0xf0, 0xe1, 0xd2, 0xc3, 0xb4, 0xa5, 0x96, 0x87, 0x78, 0x69, 0x5a, 0x4b, 0x3c, 0x2d, 0x1e, 0x0f};

    /** AES-256-CBC (random IV first) of the text, with the key. */
    static juce::MemoryBlock encrypt (const juce::String& text, const std::vector<unsigned char>& key);

    LogCapture log;
    ControllerPair pair;
    shared::CommandManager commands{pair.getServer().getMessageHandlers()};
    std::unique_ptr<NetworkDeviceServer> publisher;
    UacLib::UsbDevices usbDevices{nullptr};
    std::shared_ptr<SimulatedUsbBus> bus = SimulatedUsbBus::create();
    std::shared_ptr<SimulatedCompactDevice> compactDevice;
    SimulatedUacDevice* flagshipDevice = nullptr;
    std::shared_ptr<SimulatedProfileUnits> profileUnits;
    std::unique_ptr<UsbDeviceManager> manager;

    Corvane::VexaSoundId::NetworkController link{"SoundIdNetController", 1048576, true};
    std::vector<bool> handled;
    std::unique_ptr<SoundIdManager> soundId;

    RecordingSoundIdClient clientRelays;
    std::unique_ptr<shared::NetworkDeviceClient> client;
};
} // namespace corvane::test
