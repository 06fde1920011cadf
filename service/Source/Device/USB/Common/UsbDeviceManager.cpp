/*
 * Follows USB devices from two sources: the UAC layer's listener calls, and the vendor layer's
 * reports, which are posted to the message thread. Both feed separate pending queues. A timer
 * drains the queues, one device per tick. Each tick opens the newest queued device, asks the
 * factory for its interface, and publishes a shared::Device under the device's uid once the
 * interface's init succeeds. Removal clears the queue entry, then the command handlers, the
 * interface and the published device, in that order. The uid links these steps, since mayQueue,
 * findPublishedDevice and the interfaces map all look devices up by it.
 */
#include "Device/USB/Common/UsbDeviceManager.h"

#include "Device/USB/Common/UsbDeviceInterface.h"
#include "commands/CommandManager.h"
#include "devices/Device.h"
#include "model/IDs.h"
#include "usb/UsbDevice.h"

// The vendor layer's headers sit at the root of its include folder; the angle brackets keep this
// folder's own UsbDeviceManager.h out of the search.
#include <Device.h>
#include <UsbDeviceManager.h>

#include <algorithm>

namespace IDs = shared::IDs;

namespace
{
// This is the only vid/pid pair the vendor layer is told to report.
constexpr uint16_t corvaneVendorId = 0x6B3E;
constexpr uint16_t compactProductId = 0x0013;

UsbDeviceInterfaceFactory::registredDeviceId keyOf (uint16_t vendorId, uint16_t productId, int32_t kind)
{
    // The vendor id goes in the high half, so 0x6B3E and 0x0013 give 0x6B3E0013, the same form
    // getVidPid returns.
    return {(uint32_t) vendorId << 16 | productId, kind};
}

UsbDeviceInterfaceFactory::registredDeviceId keyOf (CorvaneDevices::Device* device)
{
    // The vendor layer reports the vendor id in the low and the product id in the high half.
    const auto id = device->getId();
    // An id of 0x00136B3E splits into vendor 0x6B3E and product 0x0013, which gives key
    // 0x6B3E0013.
    return keyOf ((uint16_t) (id & 0xFFFF), (uint16_t) (id >> 16), UsbDeviceInterfaceFactory::corvaneDeviceKind);
}
} // namespace

UsbDeviceManager::UsbDeviceManager (corvane::network::NetworkController& controller, shared::CommandManager* commands,
                                    Options optionsToUse)
    : shared::DeviceManager (controller, commands)
    , options (std::move (optionsToUse))
    , usbDevices (options.usbDevices != nullptr ? options.usbDevices : UacLib::UsbDevices::getInstance())
{
    // The vendor layer reports on its own thread; the reports are posted here and dropped when
    // the manager has gone by the time they are delivered.
    const juce::WeakReference<UsbDeviceManager> self (this);

    auto added = [self] (CorvaneDevices::Device* device)
    {
        juce::MessageManager::callAsync (
            [self, device]
            {
                if (auto* manager = self.get())
                    manager->handleAddedDevice (device);
            });
    };

    auto removed = [self] (CorvaneDevices::Device* device)
    {
        juce::MessageManager::callAsync (
            [self, device]
            {
                if (auto* manager = self.get())
                    manager->handleRemovedDevice (device, {});
            });
    };

    std::vector<CorvaneDevices::VidPid> filter{{corvaneVendorId, compactProductId}};

    // A supplied starter replaces the real vendor layer. Either one may leave corvaneDeviceManager
    // null, and then the vendor-layer handlers and getUid return early.
    if (options.startVendorLayer != nullptr)
        corvaneDeviceManager = options.startVendorLayer (std::move (filter), std::move (added), std::move (removed));
    else
        corvaneDeviceManager =
            CorvaneDevices::UsbDeviceManager::tryToStart (std::move (filter), std::move (added), std::move (removed));

    usbDevices->addListener (this);
}

UsbDeviceManager::~UsbDeviceManager()
{
    // UAC arrivals and timer-driven opens are stopped before anything is torn down.
    usbDevices->removeListener (this);
    stopTimer();

    // No command may reach an interface's models once they go.
    if (commandManager != nullptr)
        for (auto* device : getDevices())
            if (device->tree.hasProperty (IDs::key))
                commandManager->removeHandlers ((int) device->tree[IDs::key]);

    // Each interface is closed before the map destroys it, and all interfaces go before the vendor
    // layer is reset.
    for (auto& [uid, interface] : interfaces)
        interface->close();

    interfaces.clear();
    corvaneDeviceManager.reset();
    pendingUacDevices.clear();
    pendingCorvaneDevices.clear();
}

UsbDeviceManager::UsbDeviceManager (corvane::network::NetworkController& controller, shared::CommandManager* commands)
    : UsbDeviceManager (controller, commands, Options())
{
}

void UsbDeviceManager::init()
{
    // This runs before initialised is set, so each of these arrivals gets the short start-up
    // delay.
    for (auto* device : usbDevices->getDevices())
        handleAddedDevice (device);

    initialised = true;
}

UsbDeviceInterface* UsbDeviceManager::getInterface (const juce::String& uid) const
{
    const auto found = interfaces.find (uid);
    return found != interfaces.end() ? found->second.get() : nullptr;
}

juce::String UsbDeviceManager::versionText (uint16_t release)
{
    // The major number is the high byte, and minor and patch take one nibble each, so 0x0203 gives
    // "2.0.3".
    return juce::String (release >> 8) + "." + juce::String ((release >> 4) & 15) + "." + juce::String (release & 15);
}

void UsbDeviceManager::deviceAdded (UacLib::UsbDevice* device)
{
    handleAddedDevice (device);
}

void UsbDeviceManager::deviceRemoved (UacLib::UsbDevice* device)
{
    handleRemovedDevice (device);
}

// Arrivals ------------------------------------------------------------------------------------

bool UsbDeviceManager::mayQueue (const juce::String& uid) const
{
    // A uid that is already published, or that already has an interface, is refused whichever
    // layer reports it.
    if (findPublishedDevice (uid) != nullptr || getInterface (uid) != nullptr)
    {
        juce::Logger::writeToLog ("Device with uid " + uid + " is already published");
        return false;
    }

    // Both queues are searched, so a device that both layers report under one uid is queued only
    // once.
    const auto queuedUac = std::any_of (pendingUacDevices.begin(), pendingUacDevices.end(),
                                        [&uid] (UacLib::UsbDevice* d) { return d->getUid() == uid; });
    const auto queuedCorvane = std::any_of (pendingCorvaneDevices.begin(), pendingCorvaneDevices.end(),
                                            [this, &uid] (CorvaneDevices::Device* d) { return getUid (d) == uid; });

    if (queuedUac || queuedCorvane)
    {
        juce::Logger::writeToLog ("Device with uid " + uid + " is already queued");
        return false;
    }

    return true;
}

void UsbDeviceManager::restartTimer (int delayMs)
{
    // startTimer restarts the countdown, so each arrival pushes the next open back by the full
    // delay. The delay is clamped to at least 1 ms.
    startTimer (juce::jmax (1, delayMs));
}

void UsbDeviceManager::handleAddedDevice (UacLib::UsbDevice* device)
{
    if (device == nullptr)
        return;

    const auto key = keyOf (device->getVid(), device->getPid(), UsbDeviceInterfaceFactory::uacKind);
    const auto uid = device->getUid();

    // Unregistered devices are dropped before anything is logged.
    if (!UsbDeviceInterfaceFactory::isRegistered (key))
        return;

    juce::Logger::writeToLog ("UacLib Adding device with uid " + uid + " (" + device->getProductName() + ")");

    if (!mayQueue (uid))
        return;

    pendingUacDevices.push_back (device);
    // Before init() the start-up delay applies, and afterwards the arrival delay: 50 ms versus
    // 3000 ms by default.
    restartTimer (initialised ? options.arrivalDelayMs : options.startupArrivalDelayMs);
}

void UsbDeviceManager::handleAddedDevice (CorvaneDevices::Device* device)
{
    if (device == nullptr || corvaneDeviceManager == nullptr)
        return;

    // The pointer is recorded before the registration check, so the removal of an unregistered
    // device is still acknowledged later. A second report of the same pointer stops here.
    if (!reportedCorvaneDevices.insert (device).second)
        return;

    const auto key = keyOf (device);
    const auto uid = getUid (device);

    if (!UsbDeviceInterfaceFactory::isRegistered (key))
        return;

    juce::Logger::writeToLog ("Corvane Devices Adding device with uid " + uid + " (" +
                              juce::String (device->getProductName()) + ")");

    if (!mayQueue (uid))
        return;

    pendingCorvaneDevices.push_back (device);
    restartTimer (initialised ? options.arrivalDelayMs : options.startupArrivalDelayMs);
}

// Opening ---------------------------------------------------------------------------------------

void UsbDeviceManager::timerCallback()
{
    // UAC devices go first. openNextUacDevice returns false only after a failed open, and in that
    // case the libusb queue still gets its turn on this tick.
    if (!pendingUacDevices.empty() && openNextUacDevice())
        return;

    // The timer keeps firing at the interval last set until both queues are empty.
    if (pendingUacDevices.empty() && pendingCorvaneDevices.empty())
    {
        stopTimer();
        return;
    }

    if (!pendingCorvaneDevices.empty())
        openNextCorvaneDevice();
}

bool UsbDeviceManager::openNextUacDevice()
{
    // back() takes the latest arrival, so each queue is opened last in, first out.
    auto* device = pendingUacDevices.back();

    // A device published meanwhile under the same uid (by the other layer) is not opened twice.
    if (findPublishedDevice (device->getUid()) != nullptr)
    {
        juce::Logger::writeToLog ("Device with uid " + device->getUid() + " is already published");
        pendingUacDevices.pop_back();
        // Returning true ends this tick without touching the libusb queue.
        return true;
    }

    if (device->open() == UacLib::ReturnStatus::success)
    {
        pendingUacDevices.pop_back();

        try
        {
            createAndInitialiseInterface (device);
        }
        catch (const std::exception& e)
        {
            // Dropped half-built; the device is queued again and retried like a failed open.
            juce::Logger::writeToLog ("Cannot create the interface of " + device->getProductName() + ": " + e.what());
            removeDeviceInterfaceAndModel (device->getUid());
            device->close();
            // Pushed to the back, it is the next UAC device tried, unless another arrives first.
            pendingUacDevices.push_back (device);
            restartTimer (options.retryDelayMs);
        }

        return true;
    }

    // After a failed open the device stays queued and is tried again after the retry delay.
    restartTimer (options.retryDelayMs);
    return false;
}

void UsbDeviceManager::openNextCorvaneDevice()
{
    auto* device = pendingCorvaneDevices.back();
    const auto uid = getUid (device);

    if (findPublishedDevice (uid) != nullptr)
    {
        juce::Logger::writeToLog ("Device with uid " + uid + " is already published");
        pendingCorvaneDevices.pop_back();
        return;
    }

    try
    {
        // The vendor layer reports success with a non-negative result, and a negative result keeps
        // the device queued.
        if (device->open() >= 0)
        {
            pendingCorvaneDevices.pop_back();
            createAndInitialiseInterface (device);
            return;
        }

        restartTimer (options.retryDelayMs);
    }
    catch (const std::exception& e)
    {
        // Dropped half-built; the device stays queued and is retried.
        juce::Logger::writeToLog ("Cannot open " + juce::String (device->getProductName()) + ": " + e.what());
        removeDeviceInterfaceAndModel (uid);
        device->close();

        // An exception from createAndInitialiseInterface comes after pop_back, so the device is
        // queued again here. An exception from open() leaves it queued, and the find keeps it from
        // being queued twice.
        if (std::find (pendingCorvaneDevices.begin(), pendingCorvaneDevices.end(), device) ==
            pendingCorvaneDevices.end())
            pendingCorvaneDevices.push_back (device);

        restartTimer (options.retryDelayMs);
    }
}

void UsbDeviceManager::createAndInitialiseInterface (UacLib::UsbDevice* device)
{
    const auto key = keyOf (device->getVid(), device->getPid(), UsbDeviceInterfaceFactory::uacKind);
    const auto& registry = UsbDeviceInterfaceFactory::uacRegistry();
    const auto found = registry.find (key);
    std::unique_ptr<UsbDeviceInterface> interface;

    // A missing key or a null create function leaves the interface empty.
    if (found != registry.end() && found->second != nullptr)
        interface = found->second (device);

    if (interface == nullptr)
    {
        // Not published: the device is tried again only once it is plugged in again.
        device->close();
        return;
    }

    instanciateDeviceInterfaceAndModel (std::move (interface), device->getUid());
}

void UsbDeviceManager::createAndInitialiseInterface (CorvaneDevices::Device* device)
{
    const auto uid = getUid (device);
    // The error function is bound to the uid rather than to an interface pointer. When its post
    // runs, it reaches whichever interface is then published under that uid.
    auto interface = UsbDeviceInterfaceFactory::instantiate (keyOf (device), device, makeErrorFunction (uid));

    if (interface == nullptr)
    {
        device->close();
        return;
    }

    instanciateDeviceInterfaceAndModel (std::move (interface), uid);
}

UsbDeviceInterfaceFactory::ErrorFunction UsbDeviceManager::makeErrorFunction (const juce::String& uid)
{
    const juce::WeakReference<UsbDeviceManager> self (this);

    // This can run on the vendor layer's thread. It logs there and posts only the stop to the
    // message thread.
    return [self, uid] (CorvaneDevices::Device* device, const std::exception& e)
    {
        const auto product = device != nullptr ? juce::String (device->getProductName()) : juce::String();
        juce::Logger::writeToLog ("Exception caught from " + product + " device: " + e.what());

        juce::MessageManager::callAsync (
            [self, uid, device]
            {
                // By the time the post is delivered, the manager or the interface may be gone, and
                // either case ends silently.
                if (auto* manager = self.get())
                    if (device != nullptr)
                        if (auto* interface = manager->getInterface (uid))
                            interface->stop();
            });
    };
}

void UsbDeviceManager::instanciateDeviceInterfaceAndModel (std::unique_ptr<UsbDeviceInterface> interface,
                                                           const juce::String& uid)
{
    // One uid is one device: whatever is published under it goes before the new one comes.
    removeDeviceInterfaceAndModel (uid);

    auto device = std::make_unique<shared::Device> (interface->getName(), uid);
    addCommonDeviceProperties (device->tree, interface.get(), interface->getMinimumFirmwareVersion());
    // The key is set before init, so any commands the interface registers are filed under it and
    // removeHandlers can find them by the same key.
    setDeviceKey (device.get());

    try
    {
        interface->init (*device, commandManager, broadcaster);
    }
    catch (...)
    {
        // The interface may have registered commands before it failed; they must not outlive it
        // under the key it was given.
        if (commandManager != nullptr)
            commandManager->removeHandlers ((int) device->tree[IDs::key]);

        // The exception is rethrown so that openNextUacDevice or openNextCorvaneDevice can close
        // the device and queue it for a retry.
        throw;
    }

    // The device is published only after init succeeds, and the interface is stored after that,
    // keyed by uid.
    addDevice (std::move (device));
    juce::Logger::writeToLog ("Initialised device: " + interface->getName());
    interfaces[uid] = std::move (interface);
}

void UsbDeviceManager::addCommonDeviceProperties (juce::ValueTree& tree, UsbDeviceInterface* interface,
                                                  const juce::String& minVersion)
{
    // Only the product id is published, so 0x6B3E0013 masks to 0x0013.
    tree.setProperty (IDs::pid, (int) (interface->getVidPid() & 0xFFFF), nullptr);
    tree.setProperty (IDs::version, versionText (interface->getDeviceReleaseNumber()), nullptr);
    tree.setProperty (IDs::minVersion, minVersion, nullptr);
}

// Removal ---------------------------------------------------------------------------------------

void UsbDeviceManager::handleRemovedDevice (UacLib::UsbDevice* device)
{
    pendingUacDevices.erase (std::remove (pendingUacDevices.begin(), pendingUacDevices.end(), device),
                             pendingUacDevices.end());

    // A device the manager never published (unregistered, or still queued) names nothing here.
    removeDeviceInterfaceAndModel (device->getUid());
}

void UsbDeviceManager::handleRemovedDevice (CorvaneDevices::Device* device, juce::String uid)
{
    // A repeated report of a device already acknowledged: the pointer is stale.
    if (corvaneDeviceManager == nullptr || reportedCorvaneDevices.erase (device) == 0)
        return;

    // The set entry is gone from here on, so any later copy of this report stops at the check
    // above.
    pendingCorvaneDevices.erase (std::remove (pendingCorvaneDevices.begin(), pendingCorvaneDevices.end(), device),
                                 pendingCorvaneDevices.end());

    // Posted removal reports pass an empty uid, so the uid is looked up from the vendor layer
    // before the removal is acknowledged.
    if (uid.isEmpty())
        uid = getUid (device);

    // The interface and the published device are taken down before deviceRemoved acknowledges the
    // report, because later copies of the report name a freed object.
    removeDeviceInterfaceAndModel (uid);
    corvaneDeviceManager->deviceRemoved (device);
}

void UsbDeviceManager::removeDeviceInterfaceAndModel (const juce::String& uid)
{
    // An empty uid names nothing; getUid returns one when there is no vendor layer or no device.
    if (uid.isEmpty())
        return;

    auto* device = findPublishedDevice (uid);

    // Commands first: a 106 arriving while the interface goes must find no handler.
    if (device != nullptr && commandManager != nullptr && device->tree.hasProperty (IDs::key))
        commandManager->removeHandlers ((int) device->tree[IDs::key]);

    // The interface is destroyed after its handlers are gone and before its published device is
    // removed. A uid with no interface leaves the map unchanged.
    interfaces.erase (uid);

    if (device != nullptr)
        removeDevice (device);
}

shared::Device* UsbDeviceManager::findPublishedDevice (const juce::String& uid) const
{
    // This is a linear scan of the published devices, matching the uid property exactly.
    for (auto* device : getDevices())
        if (device->tree[IDs::uid].toString() == uid)
            return device;

    return nullptr;
}

juce::String UsbDeviceManager::getUid (CorvaneDevices::Device* device) const
{
    if (corvaneDeviceManager == nullptr || device == nullptr)
        return {};

    return juce::String (corvaneDeviceManager->getDeviceUid (device));
}
