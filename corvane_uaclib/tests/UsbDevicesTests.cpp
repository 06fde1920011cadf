/*
 * Tests UsbDevices, the list of attached devices that announces arrivals and removals to
 * listeners, and the libusb layer that feeds it. That layer builds location ids from the bus and
 * port path, reads names and descriptors from a sysfs-style folder, and has LibUsbBusWatcher turn
 * bus listings into added and removed handles. Simulated devices are plugged straight into a list.
 * Watcher tests either apply listings by hand, run on this machine's real bus, or watch a
 * SimulatedUsbBus and pump messages until the list catches up. LogCapture checks what is logged
 * along the way.
 */
#include "libusb/LibUsbBusWatcher.h"
#include "libusb/LibUsbDeviceImpl.h"
#include "libusb/SysfsUsbAttributes.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/uac/SimulatedUacDescriptorBuilder.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"
#include "testing/vendor/SimulatedCompactDevice.h"
#include "testing/vendor/SimulatedUsbBus.h"
#include "usb/UsbDevices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <thread>

using corvane::test::LogCapture;
using namespace UacLib;
using corvane::test::SimulatedUacDevice;
using corvane::test::SimulatedUacProfiles;

namespace
{
// Records each announcement as "added" or "removed" plus the product name, in the order the list
// sends them.
class RecordingListener : public UsbDevices::Listener
{
public:
    void deviceAdded (UsbDevice* device) override { events.add ("added " + device->getProductName()); }
    void deviceRemoved (UsbDevice* device) override { events.add ("removed " + device->getProductName()); }

    juce::StringArray events;
};

/** A folder laid out like the kernel's USB devices folder, deleted afterwards. */
class FakeSysfs
{
public:
    // root is initialised by its member initialiser before this body runs; the destructor removes
    // the whole tree.
    FakeSysfs() { root.createDirectory(); }
    ~FakeSysfs() { root.deleteRecursively(); }

    // Writes one device folder: a product file only when a name is given, the descriptors file
    // with the raw bytes, and the active configuration value. Each text file ends in a newline.
    juce::File addDevice (const juce::String& folderName, const juce::String& product,
                          const std::vector<uint8_t>& descriptors, int activeConfiguration)
    {
        auto folder = root.getChildFile (folderName);
        folder.createDirectory();

        if (product.isNotEmpty())
            folder.getChildFile ("product").replaceWithText (product + "\n");

        folder.getChildFile ("descriptors").replaceWithData (descriptors.data(), descriptors.size());
        folder.getChildFile ("bConfigurationValue").replaceWithText (juce::String (activeConfiguration) + "\n");
        return folder;
    }

    juce::File root = corvane::test::createTemporaryFolder ("corvane-sysfs");
};

// The device descriptor followed by the configuration bytes: the layout that splitDescriptors
// below splits back apart.
std::vector<uint8_t> sysfsDescriptorsOf (const corvane::test::SimulatedUacDescription& description)
{
    const auto built = corvane::test::SimulatedUacDescriptorBuilder::build (description);
    auto bytes = built.deviceDescriptor;
    bytes.insert (bytes.end(), built.configuration.begin(), built.configuration.end());
    return bytes;
}
} // namespace

TEST (UsbDevices, ListsAnnouncesAndRemovesDevices)
{
    UsbDevices list (nullptr);
    RecordingListener listener;
    list.addListener (&listener);
    // Adding the same listener twice still yields one event per device below.
    list.addListener (&listener);

    auto* flagship = SimulatedUacDevice::plugInto (list, SimulatedUacProfiles::flagship());
    SimulatedUacDevice::plugInto (list, SimulatedUacProfiles::dax (0x0007));

    // Announcements come in plug order and carry the product names the profiles give.
    EXPECT_EQ ((juce::StringArray{"added Corvane VEXA", "added Corvane Dax 4"}), listener.events);
    EXPECT_EQ ((juce::StringArray{"Corvane VEXA", "Corvane Dax 4"}), list.getDeviceNames());
    EXPECT_EQ (2, list.getDeviceCount());
    // Indexes outside 0 to count - 1 return null.
    EXPECT_EQ (nullptr, list.getDeviceAtIndex (-1));
    EXPECT_EQ (nullptr, list.getDeviceAtIndex (2));
    EXPECT_EQ (1, list.getDevices (0x6B3E, 0x0007).size());
    EXPECT_EQ (0, list.getDevices (0x6B3E, 0x0013).size());
    EXPECT_EQ (flagship->getFacade(), list.getDevices ("Corvane VEXA")[0]);
    // Lookups by name are case-sensitive.
    EXPECT_EQ (0, list.getDevices ("corvane vexa").size());
    EXPECT_EQ (juce::String (0x01100000), flagship->getFacade()->getUid());

    LogCapture log;
    listener.events.clear();
    list.removeDevice (flagship->getFacade());
    // The listener hears of the removal while the handle can still give its name.
    EXPECT_EQ ((juce::StringArray{"removed Corvane VEXA"}), listener.events) << "told before it is destroyed";
    EXPECT_TRUE (log.hasLine ("Removed: Corvane VEXA"));
    EXPECT_EQ (1, list.getDeviceCount());

    list.removeListener (&listener);
    // After removeListener, nothing more reaches the listener, so the count stays at one.
    list.removeDevice (list.getDeviceAtIndex (0));
    EXPECT_EQ (1, listener.events.size());
}

TEST (UsbDevices, ABusyDeviceAnswersExclusiveAccessUntilItIsFree)
{
    SimulatedUacDevice device (SimulatedUacProfiles::flagship());
    // The first two opens return these scripted results; later ones succeed.
    device.scriptOpenResults ({ReturnStatus::exclusiveAccess, ReturnStatus::error});
    auto* handle = device.getFacade();

    EXPECT_EQ (ReturnStatus::exclusiveAccess, handle->open());
    // getStatus reads 1 after a failed open and after close, and 0 while open.
    EXPECT_EQ (1, handle->getStatus());
    EXPECT_EQ (ReturnStatus::error, handle->open());
    EXPECT_EQ (ReturnStatus::success, handle->open());
    EXPECT_EQ (0, handle->getStatus());
    EXPECT_EQ (ReturnStatus::success, handle->close());
    EXPECT_EQ (1, handle->getStatus());

    device.unplug();
    EXPECT_EQ (ReturnStatus::error, handle->open());
    // Every open call counts, including the failed ones and the one after unplugging: four in all.
    EXPECT_EQ (4, device.getOpenCount());
}

TEST (LibUsb, AMachineWithoutTheMakersDevicesListsNoneAndReportsNoError)
{
    LogCapture log;
    // A real watcher on this machine's bus. The raw pointer stays usable because the list owns the
    // watcher for the rest of the test.
    auto watcher = std::make_unique<LibUsbBusWatcher>();
    auto* rawWatcher = watcher.get();
    UsbDevices list (std::move (watcher));

    // Whatever the bus holds, none of it may carry the maker's vendor id, and neither the first
    // scan nor a rescan may leave an error or log a failure.
    for (auto* device : list.getDevices())
        EXPECT_NE (LibUsbDeviceImpl::makerVendorId, device->getVid()) << device->getProductName();

    EXPECT_TRUE (rawWatcher->getLastError().isEmpty());
    rawWatcher->rescanNow();
    EXPECT_TRUE (rawWatcher->getLastError().isEmpty());
    EXPECT_FALSE (log.contains ("could not"));
    EXPECT_FALSE (log.contains ("Failed"));

    // Simulated devices live beside whatever the bus has, and a rescan leaves them alone.
    SimulatedUacDevice::plugInto (list, SimulatedUacProfiles::flagship());
    rawWatcher->rescanNow();
    // The simulated flagship survives the rescan and is listed once.
    EXPECT_EQ (1, list.getDevices (0x6B3E, SimulatedUacProfiles::flagshipProductId).size());
}

TEST (LibUsb, TheSharedListStartsOnTheBusOfThisMachine)
{
    auto* list = UsbDevices::getInstance();
    ASSERT_NE (nullptr, list);
    // getInstance returns the same list on each call.
    EXPECT_EQ (list, UsbDevices::getInstance());
    // The shared list holds no simulated flagship at the start.
    EXPECT_EQ (0, list->getDevices (0x6B3E, SimulatedUacProfiles::flagshipProductId).size());
}

TEST (LibUsb, LocationIdsPackBusAndPortPathAndNeverMeetTheCompactLayersUids)
{
    // The bus fills the top byte and each port a nibble below it, first port highest: bus 1 with
    // ports 4 and 2 gives 0x01420000, and no ports leaves only the bus.
    EXPECT_EQ (0x01420000u, LibUsbDeviceImpl::locationIdFor (1, {4, 2}));
    EXPECT_EQ (0x03000000u, LibUsbDeviceImpl::locationIdFor (3, {}));
    // Six nibbles fit below the bus, so of seven ports the seventh is dropped: 0x02123456.
    EXPECT_EQ (0x02123456u, LibUsbDeviceImpl::locationIdFor (2, {1, 2, 3, 4, 5, 6, 7}));

    // The bus is at least 1 and fills the top byte, so every location id is at least 0x01000000.
    // That is above any (bus << 8) | port value the compact layer's uids take; the loop checks all
    // 255 × 256 pairs.
    for (unsigned int bus = 1; bus < 256; ++bus)
        for (unsigned int port = 0; port < 256; ++port)
            ASSERT_NE ((bus << 8) | port, LibUsbDeviceImpl::locationIdFor ((uint8_t) bus, {(uint8_t) port}));
}

TEST (LibUsb, SysfsNamesAndDescriptorBlocks)
{
    // Folder names take the form bus-port.port for a device and usbN for a root hub with no ports.
    EXPECT_EQ (juce::String ("1-4.2"), SysfsUsbAttributes::folderName (1, {4, 2}));
    EXPECT_EQ (juce::String ("usb2"), SysfsUsbAttributes::folderName (2, {}));

    const auto bytes = sysfsDescriptorsOf (SimulatedUacProfiles::flagship());
    std::vector<uint8_t> device;
    std::vector<std::vector<uint8_t>> configurations;

    // splitDescriptors refills device and configurations on each call, so each check below sees
    // only its own block.
    auto split = [&] (const std::vector<uint8_t>& block)
    {
        return SysfsUsbAttributes::splitDescriptors (juce::MemoryBlock (block.data(), block.size()), device,
                                                     configurations);
    };

    ASSERT_TRUE (split (bytes));
    // The first 18 bytes are the device descriptor; the rest is one configuration.
    EXPECT_EQ (18u, device.size());
    ASSERT_EQ (1u, configurations.size());
    EXPECT_EQ (bytes.size() - 18, configurations[0].size());

    auto twice = bytes;
    // Appending the configuration bytes again gives a second configuration.
    twice.insert (twice.end(), bytes.begin() + 18, bytes.end());
    ASSERT_TRUE (split (twice));
    EXPECT_EQ (2u, configurations.size());

    // 40 bytes leave 22 after the device descriptor; the configuration claims more, and the 22
    // that are present are kept.
    auto truncated = std::vector<uint8_t> (bytes.begin(), bytes.begin() + 40);
    ASSERT_TRUE (split (truncated));
    ASSERT_EQ (1u, configurations.size());
    EXPECT_EQ (22u, configurations[0].size()) << "a block longer than the file keeps what is there";

    auto zeroLength = bytes;
    // Offsets 20 and 21 hold the configuration's wTotalLength, its bytes 2 and 3 after the 18-byte
    // device descriptor. Zero there yields no configuration, though the split still succeeds.
    zeroLength[18 + 2] = 0;
    zeroLength[18 + 3] = 0;
    ASSERT_TRUE (split (zeroLength));
    EXPECT_TRUE (configurations.empty());

    // Ten bytes cannot hold an 18-byte device descriptor, so the split fails.
    EXPECT_FALSE (split (std::vector<uint8_t> (10, 1)));
}

TEST (LibUsb, HandlesReadNamesAndTheMakersDescriptorsFromSysfs)
{
    FakeSysfs sysfs;
    auto description = SimulatedUacProfiles::flagship();
    // Two folders: the flagship at port path 4.2 with a product name, and a device at port 3 with
    // none.
    sysfs.addDevice ("1-4.2", "Corvane VEXA", sysfsDescriptorsOf (description), 1);
    sysfs.addDevice ("1-3", "", sysfsDescriptorsOf (description), 1);

    // Bus 1, address 7, port path {4, 2}, then vendor and product ids; the handle reads folder
    // 1-4.2, the only one with this product name.
    LibUsbDeviceImpl::Identity flagshipIdentity{1, 7, {4, 2}, 0x6B3E, 0x000E};
    LibUsbDeviceImpl flagship (nullptr, nullptr, flagshipIdentity, sysfs.root);

    EXPECT_EQ (juce::String ("Corvane VEXA"), flagship.getProductName());
    EXPECT_EQ (juce::String (0x01420000), flagship.getUid());
    // Unlike the device descriptor's "1.20", the handle's release string splits 0x0114 into 1, 1
    // and 4: "1.1.4".
    EXPECT_EQ (0x0114, flagship.getDeviceReleaseNumber());
    EXPECT_EQ (juce::String ("1.1.4"), flagship.getDeviceReleaseNumberString());
    EXPECT_EQ (1, flagship.getNumConfigurationDescriptors());
    ASSERT_NE (nullptr, flagship.getCurrentConfigurationDescriptor());
    EXPECT_EQ (flagship.getFacade(), flagship.getConfigurationDescriptorAtIndex (0)->getDevice());
    EXPECT_EQ (nullptr, flagship.getConfigurationDescriptorAtIndex (1));
    // With both null arguments, the handle has no libusb device: open fails, status reads 1, and a
    // request on the unopened handle also fails.
    EXPECT_EQ (ReturnStatus::error, flagship.open()) << "no libusb device behind it";
    EXPECT_EQ (1, flagship.getStatus());

    UsbRequest request (0xA1, 1, 0, 0, 4);
    EXPECT_EQ (ReturnStatus::error, flagship.sendRequest (request)) << "a closed handle sends nothing";

    LibUsbDeviceImpl::Identity otherIdentity{1, 8, {3}, 0x1234, 0x0001};
    LibUsbDeviceImpl other (nullptr, nullptr, otherIdentity, sysfs.root);
    // No product file gives "Unknown Device". Its vendor id is not the maker's, so its descriptors
    // are not read, and every descriptor-based value is empty or zero.
    EXPECT_EQ (juce::String ("Unknown Device"), other.getProductName());
    EXPECT_EQ (nullptr, other.getDeviceDescriptor()) << "descriptors are read for the maker's devices only";
    EXPECT_EQ (0, other.getNumConfigurationDescriptors());
    EXPECT_EQ (0, other.getDeviceReleaseNumber());
    EXPECT_TRUE (other.getDeviceReleaseNumberString().isEmpty());
}

TEST (LibUsb, DescriptorsAreReadToTheEndWhateverSizeTheFileClaims)
{
    // The kernel's descriptors file claims a size other than what it holds. A pipe, which claims
    // none, stands in for it: its bytes come from a writer thread.
    FakeSysfs sysfs;
    const auto bytes = sysfsDescriptorsOf (SimulatedUacProfiles::flagship());
    // The folder is first written with an empty descriptors file, which is then swapped for a
    // named pipe.
    const auto folder = sysfs.addDevice ("1-2", "Corvane VEXA", {}, 1);
    const auto pipe = folder.getChildFile ("descriptors");
    pipe.deleteFile();
    ASSERT_EQ (0, ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600));

    // fopen for writing blocks until the pipe is opened for reading, so the writer proceeds only
    // once the handle's constructor reads it.
    std::thread writer (
        [&]
        {
            if (auto* file = std::fopen (pipe.getFullPathName().toRawUTF8(), "wb"))
            {
                std::fwrite (bytes.data(), 1, bytes.size(), file);
                std::fclose (file);
            }
        });

    LibUsbDeviceImpl::Identity identity{1, 3, {2}, 0x6B3E, 0x000E};
    LibUsbDeviceImpl flagship (nullptr, nullptr, identity, sysfs.root);
    // Joined only after construction, because the constructor is the reader the writer waits for.
    writer.join();

    ASSERT_NE (nullptr, flagship.getDeviceDescriptor());
    EXPECT_EQ (0x0114, flagship.getDeviceReleaseNumber());
    ASSERT_EQ (1, flagship.getNumConfigurationDescriptors());
    // The whole configuration arrived, so the file was read to its end.
    EXPECT_EQ (bytes.size() - 18, (size_t) flagship.getConfigurationDescriptorAtIndex (0)->getLength());
}

TEST (LibUsb, ScansAnnounceArrivalsRemovalsAndReEnumeration)
{
    auto watcher = std::make_unique<LibUsbBusWatcher>();
    auto* bus = watcher.get();
    UsbDevices list (std::move (watcher));
    RecordingListener listener;
    list.addListener (&listener);
    // The real bus may already list devices, so counts are taken relative to this one.
    const auto before = list.getDeviceCount();

    const LibUsbDeviceImpl::Identity flagship{1, 5, {2}, 0x6B3E, 0x000E};
    const LibUsbDeviceImpl::Identity dax{1, 6, {3, 1}, 0x6B3E, 0x0006};

    // applyListing stands for one scan result; each identity new to the watcher becomes one handle
    // and one announcement.
    bus->applyListing ({flagship, dax});
    EXPECT_EQ (2, listener.events.size()) << "two devices plugged at once: one arrival each";
    EXPECT_EQ (before + 2, list.getDeviceCount());

    bus->applyListing ({flagship, dax});
    EXPECT_EQ (2, listener.events.size()) << "a scan that finds nothing new tells nobody";

    const auto oldHandle = list.getDevices (0x6B3E, 0x000E)[0];
    const auto uid = oldHandle->getUid();
    // Same bus and port path, new address: the device re-enumerated. The watcher removes the old
    // handle, then adds a new one whose uid, built from the port path, is unchanged.
    auto moved = flagship;
    moved.address = 9;
    bus->applyListing ({moved, dax});
    ASSERT_EQ (4, listener.events.size());
    EXPECT_TRUE (listener.events[2].startsWith ("removed"));
    EXPECT_TRUE (listener.events[3].startsWith ("added"));
    ASSERT_EQ (1, list.getDevices (0x6B3E, 0x000E).size());
    EXPECT_EQ (uid, list.getDevices (0x6B3E, 0x000E)[0]->getUid()) << "same port, same uid";

    // An empty listing takes away the two devices added above.
    bus->applyListing ({});
    EXPECT_EQ (before, list.getDeviceCount());
    list.removeListener (&listener);
}

TEST (UsbDevices, RemovingADeviceThatIsNotListedReadsNothing)
{
    UsbDevices list (nullptr);
    RecordingListener listener;
    list.addListener (&listener);
    // plugInto returns the simulated device; its facade pointer is kept after removal, to test a
    // stale pointer.
    auto* flagship = SimulatedUacDevice::plugInto (list, SimulatedUacProfiles::flagship())->getFacade();
    SimulatedUacDevice::plugInto (list, SimulatedUacProfiles::dax (0x0007));
    // A device never plugged into this list.
    SimulatedUacDevice stranger (SimulatedUacProfiles::flagship());

    list.removeDevice (flagship);
    listener.events.clear();

    // A stale pointer (its handle destroyed) and one the list never held: compared, not read
    // (AddressSanitizer reports the read of the stale one).
    EXPECT_FALSE (list.contains (flagship));
    // Each of these calls is ignored: no event is sent, and the dax stays listed.
    list.removeDevice (flagship);
    list.removeDevice (stranger.getFacade());
    list.removeDevice (nullptr);

    EXPECT_TRUE (listener.events.isEmpty());
    EXPECT_EQ (1, list.getDeviceCount());
    EXPECT_TRUE (list.contains (list.getDeviceAtIndex (0)));
    list.removeListener (&listener);
}

TEST (LibUsb, TheWatcherForgetsDevicesRemovedOnAnotherPath)
{
    auto watcher = std::make_unique<LibUsbBusWatcher>();
    auto* bus = watcher.get();
    UsbDevices list (std::move (watcher));
    RecordingListener listener;
    list.addListener (&listener);

    const LibUsbDeviceImpl::Identity flagship{1, 5, {2}, 0x6B3E, 0x000E};
    const LibUsbDeviceImpl::Identity dax{1, 6, {3}, 0x6B3E, 0x0006};
    bus->applyListing ({flagship, dax});
    ASSERT_EQ (1, list.getDevices (0x6B3E, 0x000E).size());

    // Removed by someone else; the next scans must neither touch it nor announce it again.
    list.removeDevice (list.getDevices (0x6B3E, 0x000E)[0]);
    listener.events.clear();

    bus->applyListing ({dax});
    EXPECT_TRUE (listener.events.isEmpty()) << listener.events.joinIntoString (", ");

    // Still attached after all: the next scan brings it back as a new handle.
    bus->applyListing ({flagship, dax});
    // This handle has no product name, so it is announced as "Unknown Device".
    EXPECT_EQ ((juce::StringArray{"added Unknown Device"}), listener.events);
    EXPECT_EQ (1, list.getDevices (0x6B3E, 0x000E).size());

    // Removed by hand before the empty scan, so that scan has only the dax to remove.
    list.removeDevice (list.getDevices (0x6B3E, 0x000E)[0]);
    bus->applyListing ({});
    EXPECT_EQ (0, list.getDevices (0x6B3E, 0x0006).size());
    list.removeListener (&listener);
}

namespace
{
/** A bus watcher on a simulated bus with one device of the maker plugged in. */
class WatchedBus : public ::testing::Test
{
protected:
    // The compact device is plugged in before any watcher starts, so the first scan finds it.
    WatchedBus() { bus->plug (device, 1, 2); }

    /** A device list fed by a watcher of the bus, scanning every `scanIntervalMs`. */
    std::unique_ptr<UsbDevices> watch (int scanIntervalMs)
    {
        // The watcher gets its own session on the simulated bus and the list takes ownership of
        // it; watcher keeps a raw pointer for the checks, usable while the returned list lives.
        auto newWatcher = std::make_unique<LibUsbBusWatcher> (bus->createSession(), scanIntervalMs);
        watcher = newWatcher.get();
        return std::make_unique<UsbDevices> (std::move (newWatcher));
    }

    std::shared_ptr<corvane::test::SimulatedUsbBus> bus = corvane::test::SimulatedUsbBus::create();
    // Vendor, product, release number and name of the one device on the bus.
    std::shared_ptr<corvane::test::SimulatedCompactDevice> device =
        std::make_shared<corvane::test::SimulatedCompactDevice> (0x6B3E, 0x000E, 0x0114, "Corvane VEXA");
    LibUsbBusWatcher* watcher = nullptr;
    LogCapture log;
};
} // namespace

TEST_F (WatchedBus, HotplugReportsRemoveAndAddDevicesAtOnce)
{
    // A scan interval far beyond the test's waits: only a hotplug report can explain a change.
    auto list = watch (600000);
    RecordingListener listener;
    list->addListener (&listener);

    EXPECT_TRUE (watcher->isActive());
    EXPECT_TRUE (watcher->followsHotplugEvents());
    ASSERT_EQ (1, list->getDevices (0x6B3E, 0x000E).size()) << "the first scan lists what is attached";
    // Bus 1 with port 2 gives the location id 0x01200000 as the uid.
    EXPECT_EQ (juce::String (0x01200000), list->getDevices (0x6B3E, 0x000E)[0]->getUid());

    bus->unplug (device);
    // pumpUntil runs the message loop until the condition holds, so a removal delivered as a
    // message is seen.
    ASSERT_TRUE (corvane::test::pumpUntil ([&list] { return list->getDeviceCount() == 0; }));

    bus->plug (device, 1, 2);
    ASSERT_TRUE (corvane::test::pumpUntil ([&list] { return list->getDeviceCount() == 1; }));
    // The listener sees the removal, then the arrival, each once.
    EXPECT_EQ ((juce::StringArray{"removed Unknown Device", "added Unknown Device"}), listener.events);
    list->removeListener (&listener);
}

TEST_F (WatchedBus, WithoutHotplugReportsTheScanFollowsTheBus)
{
    // The simulated bus refuses hotplug registration, so the watcher has to rely on scanning.
    bus->failHotplug (LIBUSB_ERROR_NOT_SUPPORTED);
    // A 20 ms interval lets the scans notice the unplug and plug below.
    auto list = watch (20);

    EXPECT_FALSE (watcher->followsHotplugEvents());
    // The fallback is logged with the libusb error name.
    EXPECT_TRUE (log.hasLine ("USB: no hotplug events (LIBUSB_ERROR_NOT_SUPPORTED); the bus is scanned every second"));
    ASSERT_EQ (1, list->getDeviceCount());

    bus->unplug (device);
    EXPECT_TRUE (corvane::test::pumpUntil ([&list] { return list->getDeviceCount() == 0; }));
    bus->plug (device, 1, 2);
    EXPECT_TRUE (corvane::test::pumpUntil ([&list] { return list->getDeviceCount() == 1; }));
}

TEST_F (WatchedBus, ABusThatCannotStartListsNothing)
{
    // The simulated bus fails to initialise: the watcher stays inactive, lists nothing, and writes
    // a single log line.
    bus->failInit (LIBUSB_ERROR_OTHER);
    auto list = watch (20);

    EXPECT_FALSE (watcher->isActive());
    EXPECT_EQ (0, list->getDeviceCount());
    EXPECT_EQ (1, log.lines().size()) << "said once: " << log.all();
}
