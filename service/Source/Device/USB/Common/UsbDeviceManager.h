#pragma once

#include "Device/USB/Common/UsbDeviceInterfaceFactory.h"
#include "devices/DeviceManager.h"
#include "usb/UsbDevices.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

class UsbDeviceInterface;

namespace CorvaneDevices
{
class UsbDeviceManager;
struct VidPid;
} // namespace CorvaneDevices

/** The device service's list of devices: it finds the maker's devices on USB (USB Audio Class
    devices through the UAC layer's device list, the compact device through the libusb vendor
    layer), opens each one a moment after it arrives, has the factory create its interface,
    publishes a `shared::Device` for it, and takes both down again when the device leaves.

    Arrivals are queued and opened from a timer, one per tick, the latest first, USB Audio Class
    devices before libusb devices; a device that cannot be opened yet is tried again. One uid is
    queued and published at most once. Message thread only: the vendor layer's reports and the
    compact device's error function come from other threads and are posted here.
*/
class UsbDeviceManager : public shared::DeviceManager, private UacLib::UsbDevices::Listener, private juce::Timer
{
public:
    /** A report of the vendor layer. */
    using VendorReport = std::function<void (CorvaneDevices::Device*)>;

    /** Starts the vendor layer; null when it cannot run (it has logged why). */
    using VendorLayerStarter = std::function<std::unique_ptr<CorvaneDevices::UsbDeviceManager> (
        std::vector<CorvaneDevices::VidPid> filter, VendorReport added, VendorReport removed)>;

    /** Where devices come from, and the delays of the open queue. */
    struct Options
    {
        /** The UAC layer's device list; null: the process-wide list. */
        UacLib::UsbDevices* usbDevices = nullptr;

        /** Starts the vendor layer; empty: the layer on the machine's USB bus. */
        VendorLayerStarter startVendorLayer;

        /** Delay after an arrival during start-up (before init() has run). */
        int startupArrivalDelayMs = 50;

        /** Delay after an arrival once running. */
        int arrivalDelayMs = 3000;

        /** Delay before a device that could not be opened is tried again. */
        int retryDelayMs = 3000;
    };

    /** Starts the vendor layer (compact devices attached now are reported during this call and
        handled once the message loop runs) and follows the UAC device list. */
    UsbDeviceManager (corvane::network::NetworkController& controller, shared::CommandManager* commandManager,
                      Options options);

    /** The same with the default sources and delays. */
    UsbDeviceManager (corvane::network::NetworkController& controller, shared::CommandManager* commandManager);

    /** Closes every interface, drops their commands, stops the vendor layer; the devices are
        destroyed without telling the listeners. */
    ~UsbDeviceManager() override;

    /** Queues every device the UAC list holds now, then switches to the running delays. */
    void init() override;

    /** The interface published under a uid, or null. */
    UsbDeviceInterface* getInterface (const juce::String& uid) const;

    /** The number of devices waiting to be opened (both kinds). */
    size_t getPendingCount() const noexcept { return pendingUacDevices.size() + pendingCorvaneDevices.size(); }

    /** The `version` text of a release number: major (high byte), minor and patch (one nibble
        each), so 0x0114 gives "1.1.4" and 0x1203 "18.0.3". */
    static juce::String versionText (uint16_t releaseNumber);

private:
    void deviceAdded (UacLib::UsbDevice* device) override;
    void deviceRemoved (UacLib::UsbDevice* device) override;
    void timerCallback() override;

    void handleAddedDevice (UacLib::UsbDevice* device);
    void handleAddedDevice (CorvaneDevices::Device* device);
    void handleRemovedDevice (UacLib::UsbDevice* device);
    void handleRemovedDevice (CorvaneDevices::Device* device, juce::String uid);

    /** Whether an arrival under `uid` may be queued: not published, not queued already. */
    bool mayQueue (const juce::String& uid) const;
    void restartTimer (int delayMs);

    bool openNextUacDevice();
    void openNextCorvaneDevice();

    void createAndInitialiseInterface (UacLib::UsbDevice* device);
    void createAndInitialiseInterface (CorvaneDevices::Device* device);
    void instanciateDeviceInterfaceAndModel (std::unique_ptr<UsbDeviceInterface> interface, const juce::String& uid);
    void addCommonDeviceProperties (juce::ValueTree& tree, UsbDeviceInterface* interface,
                                    const juce::String& minVersion);
    void removeDeviceInterfaceAndModel (const juce::String& uid);

    shared::Device* findPublishedDevice (const juce::String& uid) const;
    juce::String getUid (CorvaneDevices::Device* device) const;
    UsbDeviceInterfaceFactory::ErrorFunction makeErrorFunction (const juce::String& uid);

    Options options;
    bool initialised = false;
    std::vector<UacLib::UsbDevice*> pendingUacDevices;
    std::vector<CorvaneDevices::Device*> pendingCorvaneDevices;

    /** The vendor layer's devices reported and not yet acknowledged as removed. The layer repeats
        a removal report until it is acknowledged, so later copies name a freed object whose
        address a new device may take; only devices in this set are handled. */
    std::set<CorvaneDevices::Device*> reportedCorvaneDevices;
    UacLib::UsbDevices* usbDevices;
    std::unique_ptr<CorvaneDevices::UsbDeviceManager> corvaneDeviceManager;
    std::map<juce::String, std::unique_ptr<UsbDeviceInterface>> interfaces;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UsbDeviceManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDeviceManager)
};
