/*
 * Implements the DFU requests and device hand-offs that a firmware process steps through. Requests
 * go straight through sendRequest on the calling thread. Look-ups in the device list, and the
 * release of a handle it may destroy, run through environment.runOnMessageThread. Entering DFU
 * mode is a chain: claim the run-time DFU interface, send the enter request, release the old
 * handle, wait for the device to be listed again with its DFU interface at 0, then claim interface
 * 0. Leaving sends the leave request and releases the device in the same way.
 */
#include "firmware/UsbDfuOperations.h"

#include "usb/UsbConfigurationDescriptor.h"
#include "usb/UsbDevice.h"
#include "usb/UsbDevices.h"
#include "usb/UsbInterfaceDescriptor.h"
#include "usb/UsbRequest.h"

namespace UacLib
{
namespace
{
constexpr uint8_t dfuInterfaceClass = 0xFE;
constexpr uint8_t dfuInterfaceSubClass = 0x01;
// The status reply is a status byte, a three-byte poll timeout, a state byte and a string index,
// unpacked in that order below.
constexpr unsigned int statusReplyLength = 6;
// The sleep between looks at the device list while awaiting re-enumeration; it is shorter when
// less of the wait remains.
constexpr int reenumerationPollMs = 50;

// An out request with no data stage, used for the enter, leave and select requests.
ReturnStatus sendWithoutData (UsbDevice* device, uint8_t request, uint16_t value, uint16_t index)
{
    UsbRequest message (UsbDfuOperations::requestTypeOut, request, value, index, nullptr, 0);
    return device->sendRequest (message);
}
} // namespace

ReturnStatus UsbDfuOperations::getStatusFromDevice (UsbDevice* device, UsbDfu::State& state)
{
    UsbDfuStatusReply reply;
    // state is written only on success; on a failed read the caller's value is left as it was.
    const auto result = getStatusFromDevice (device, reply);

    if (result == ReturnStatus::success)
        state = (UsbDfu::State) reply.state;

    return result;
}

ReturnStatus UsbDfuOperations::getStatusFromDevice (UsbDevice* device, UsbDfuStatusReply& reply)
{
    const auto dfuInterface = findDfuInterface (device);

    if (dfuInterface == nullptr)
    {
        juce::Logger::writeToLog ("Failed to find DFU interface");
        juce::Logger::writeToLog ("Failed to get state");
        return ReturnStatus::noDfuInterface;
    }

    // The status request goes to interface 0: a DFU interface elsewhere (a run-time interface
    // beside the audio ones) cannot answer it.
    if (dfuInterface->getLength() >= 3 && dfuInterface->getInterfaceNumber() != 0)
    {
        juce::Logger::writeToLog ("Failed to get state");
        return ReturnStatus::noDfuInterface;
    }

    // Asks for six bytes; how many actually came back is read from getLenDone below.
    UsbRequest request (requestTypeIn, dfuGetStatusRequest, 0, 0, statusReplyLength);
    const auto result = device->sendRequest (request);

    if (result != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Failed to get state");
        return result;
    }

    const auto* bytes = request.getDataPtr();
    reply.status = bytes[0];
    // The poll timeout is three little-endian bytes: bytes 1 to 3 of 0x10, 0x27, 0x00 give
    // 0x002710, which is 10000 ms.
    reply.pollTimeoutMs = (uint32_t) bytes[1] | (uint32_t) bytes[2] << 8 | (uint32_t) bytes[3] << 16;
    reply.state = bytes[4];
    reply.stringIndex = bytes[5];
    // Clamped to six, so a longer transfer count still reads as 6.
    reply.length = juce::jmin (request.getLenDone(), statusReplyLength);

    // A reply without all six bytes says nothing reliable about the state: it counts as a failed
    // request rather than as zeros (OK, idle).
    if (!reply.isComplete())
    {
        juce::Logger::writeToLog ("DFU status reply too short: " + juce::String (reply.length) + " bytes");
        juce::Logger::writeToLog ("Failed to get state");
        return ReturnStatus::error;
    }

    return ReturnStatus::success;
}

std::unique_ptr<UsbInterfaceDescriptor> UsbDfuOperations::findDfuInterface (UsbDevice* device)
{
    if (device == nullptr)
        return nullptr;

    return findDfuInterface (device->getCurrentConfigurationDescriptor().get());
}

std::unique_ptr<UsbInterfaceDescriptor>
UsbDfuOperations::findDfuInterface (const UsbConfigurationDescriptor* configuration)
{
    if (configuration == nullptr)
        return nullptr;

    juce::OwnedArray<UsbInterfaceDescriptor> interfaces;
    configuration->getInterfaceDescriptors (interfaces);

    for (int i = 0; i < interfaces.size(); ++i)
    {
        // The match is taken out of the owned array so it outlives it; the other descriptors are
        // deleted along with the array.
        const auto* candidate = interfaces[i];

        // Seven bytes are needed for the class and subclass fields at offsets 5 and 6 to be
        // present.
        if (candidate->getLength() >= 7 && candidate->getInterfaceClass() == dfuInterfaceClass &&
            candidate->getInterfaceSubclass() == dfuInterfaceSubClass)
            return std::unique_ptr<UsbInterfaceDescriptor> (interfaces.removeAndReturn (i));
    }

    return nullptr;
}

UsbDevice* UsbDfuOperations::findAndConnect (UsbDevices& devices, short vendorId, short productId)
{
    // Ids pass through short: a product id of 0x8001 arrives as -32767, and this cast brings it
    // back to 0x8001.
    const auto found = devices.getDevices ((uint16_t) vendorId, (uint16_t) productId);

    if (found.isEmpty())
        return nullptr;

    auto* device = found.getFirst();
    device->open();
    return device;
}

UsbDevice* UsbDfuOperations::findAndConnect (const UsbDfuEnvironment& environment, short vendorId, short productId)
{
    UsbDevice* device = nullptr;
    auto& devices = environment.getDevices();
    environment.runOnMessageThread (
        [&]
        {
            // The look-up, the open and the follow all happen inside the message-thread call;
            // device is read only after that call returns.
            device = findAndConnect (devices, vendorId, productId);
            environment.follow (device);
        });
    return device;
}

bool UsbDfuOperations::hasDfuInterfaceAtZero (UsbDevice* device)
{
    const auto dfuInterface = findDfuInterface (device);
    return dfuInterface != nullptr && dfuInterface->getInterfaceNumber() == 0;
}

UsbDevice* UsbDfuOperations::awaitDeviceInDfuMode (const UsbDfuEnvironment& environment, short vendorId,
                                                   short productId)
{
    auto& devices = environment.getDevices();
    // The deadline is on the high-resolution millisecond counter; its length comes from the
    // environment's settings.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + environment.settings.reenumerationWaitMs;

    // Within the re-enumeration wait the device is taken as soon as it is listed in DFU mode (its
    // DFU interface at 0); once the wait is over, whatever the list holds with its ids.
    for (;;)
    {
        UsbDevice* found = nullptr;

        environment.runOnMessageThread (
            [&]
            {
                // The first handle with these ids whose DFU interface is at 0 is opened and
                // followed. The return leaves only the lambda; the outer loop ends on found.
                for (auto* candidate : devices.getDevices ((uint16_t) vendorId, (uint16_t) productId))
                {
                    if (hasDfuInterfaceAtZero (candidate))
                    {
                        candidate->open();
                        found = candidate;
                        environment.follow (found);
                        return;
                    }
                }
            });

        if (found != nullptr)
            return found;

        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();

        // After the deadline any device with these ids is taken, even one still in run-time mode,
        // or null when none is listed.
        if (left <= 0)
            return findAndConnect (environment, vendorId, productId);

        // Sleeps the smaller of 50 ms and what remains, so 30 ms left gives a 30 ms pause. A pause
        // that returns false ends the wait with null.
        if (!environment.pause ((int) juce::jmin ((double) reenumerationPollMs, left)))
            return nullptr;
    }
}

ReturnStatus UsbDfuOperations::enterDfuMode (UsbDevice*& device, std::unique_ptr<UsbClaimedInterface>& interface,
                                             const UsbDfuEnvironment& environment)
{
    // The ids are kept before the old handle is released, because releaseDevice nulls device and
    // the new handle is found by these ids.
    const auto vendorId = (short) device->getVid();
    const auto productId = (short) device->getPid();

    // A failed open is only logged; the DFU interface look-up below decides whether to go on.
    if (device->getStatus() != 0 && device->open() != ReturnStatus::success)
        juce::Logger::writeToLog ("Failed to open device");

    const auto dfuInterface = findDfuInterface (device);

    if (dfuInterface == nullptr)
    {
        juce::Logger::writeToLog ("Failed to find DFU interface");
        return ReturnStatus::error;
    }

    if (UsbClaimedInterface::findAndOpenInterface (device, dfuInterface.get(), interface) != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Failed to open interface");
        return ReturnStatus::error;
    }

    // The enter request is addressed to the run-time DFU interface's own number and is sent
    // through environment.sendDepartingRequest.
    const auto entered = environment.sendDepartingRequest (
        [&] { return sendWithoutData (device, enterDfuRequest, 0, dfuInterface->getInterfaceNumber()); });

    if (entered != ReturnStatus::success)
    {
        // On failure the claim is dropped, but device still points at the old handle.
        UsbClaimedInterface::closeInterface (interface);
        return ReturnStatus::error;
    }

    // The device detaches now; its handle leaves the list and a new one comes in DFU mode.
    releaseDevice (device, interface, environment);

    // The old handle has left the list, so device becomes whatever the re-enumeration wait finds,
    // possibly null.
    device = awaitDeviceInDfuMode (environment, vendorId, productId);

    if (device == nullptr)
    {
        juce::Logger::writeToLog ("Failed to open device");
        return ReturnStatus::error;
    }

    // In DFU mode the DFU interface is interface 0, so that is the one claimed.
    if (UsbClaimedInterface::findAndOpenInterface (device, 0u, interface) != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Failed to open interface");
        return ReturnStatus::error;
    }

    return ReturnStatus::success;
}

ReturnStatus UsbDfuOperations::exitDfuMode (UsbDevice* device, std::unique_ptr<UsbClaimedInterface>& interface,
                                            const UsbDfuEnvironment& environment)
{
    // The leave request is addressed to interface 0, where the DFU interface sits in DFU mode.
    const auto result =
        environment.sendDepartingRequest ([&] { return sendWithoutData (device, leaveDfuRequest, 0, 0); });

    if (result != ReturnStatus::success)
        juce::Logger::writeToLog ("Failed to reboot device");

    // The device is released even when the request failed, so the caller ends with an empty
    // interface and a null handle either way.
    releaseDevice (device, interface, environment);
    return result;
}

ReturnStatus UsbDfuOperations::selectUpgradeImage (UsbDevice* device, unsigned int index)
{
    // The image index travels in the 16-bit value field: an index of 65537 is sent as 1.
    const auto result = sendWithoutData (device, selectImageRequest, (uint16_t) index, 0);

    if (result != ReturnStatus::success)
    {
        juce::Logger::writeToLog ("Failed to select upgrade image");
        juce::Logger::writeToLog (juce::String (index));
    }

    return result;
}

ReturnStatus UsbDfuOperations::downloadBlock (UsbDevice* device, unsigned int blockNumber, const unsigned char* data,
                                              unsigned int length)
{
    // Block numbers wrap the same way in the value field: block 65536 goes out as 0.
    UsbRequest request (requestTypeOut, dfuDownloadRequest, (uint16_t) blockNumber, 0, data, length);
    const auto result = device->sendRequest (request);

    if (result != ReturnStatus::success)
        juce::Logger::writeToLog ("Failed to download block " + juce::String (blockNumber));

    return result;
}

void UsbDfuOperations::releaseDevice (UsbDevice*& device, std::unique_ptr<UsbClaimedInterface>& interface,
                                      const UsbDfuEnvironment& environment)
{
    auto& devices = environment.getDevices();
    auto* leaving = device;

    environment.runOnMessageThread (
        [&]
        {
            // The interface and device are closed only while the list still holds the handle; a
            // handle the list has dropped may already be destroyed.
            if (leaving != nullptr && devices.getDevices().contains (leaving))
            {
                UsbClaimedInterface::closeInterface (interface);
                leaving->close();
            }
        });

    // A handle the list has destroyed already is never touched: its claim went with it, and the
    // interface record is only dropped.
    interface.reset();
    // The caller's pointer is cleared, so no later step can use the departed handle.
    device = nullptr;
}
} // namespace UacLib
