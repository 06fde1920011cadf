/*
 * Simulates a USB device with a DFU interface for the USB layer's device list. All mutable state
 * sits behind one mutex. Each plug-in raises an enumeration number that the handles pass back, so
 * calls through a handle from an earlier enumeration fail. sendRequest checks reachability and
 * injected failures, lets answer drive the DFU state machine, and journals every request. Enter,
 * leave and unplug go through detachAndReturn, which removes the old handle and may plug the
 * device back in later on the message thread; create keeps each device in a shared_ptr, which
 * shared_from_this needs.
 */
#include "testing/dfu/SimulatedDfuDevice.h"

#include "testing/dfu/SimulatedDfuDeviceImpl.h"
#include "usb/UsbDevices.h"
#include "usb/UsbRequest.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace corvane::test
{
namespace
{
/** Runs a function once, after a delay, on the message thread. */
class OneShotTimer final : public juce::Timer
{
public:
    explicit OneShotTimer (std::function<void()> functionToRun)
        : function (std::move (functionToRun))
    {
    }

    void timerCallback() override
    {
        // Stopping first makes the timer fire only once. Running a copy keeps the callable alive
        // even if the timer is destroyed during the call.
        stopTimer();
        auto toRun = function;
        toRun();
    }

private:
    std::function<void()> function;
};

// These are the bmRequestType values USB defines for class requests to an interface, host to
// device and device to host.
constexpr uint8_t classOut = 0x21;
constexpr uint8_t classIn = 0xA1;
} // namespace

std::shared_ptr<SimulatedDfuDevice> SimulatedDfuDevice::create (UacLib::UsbDevices& devices, uint16_t vendorId,
                                                                uint16_t productId, uint16_t bcdDevice)
{
    return std::shared_ptr<SimulatedDfuDevice> (new SimulatedDfuDevice (devices, vendorId, productId, bcdDevice));
}

SimulatedDfuDevice::SimulatedDfuDevice (UacLib::UsbDevices& list, uint16_t vid, uint16_t pid, uint16_t bcd)
    : devices (list)
    , vendorId (vid)
    , productId (pid)
    , bcdDevice (bcd)
{
}

UacLib::UsbDevice* SimulatedDfuDevice::plugIn (bool inDfuMode)
{
    std::unique_ptr<SimulatedDfuDeviceImpl> handle;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        // A new enumeration number makes every older handle stale. The first plug-in gives 1 and
        // the return after an enter request gives 2; a handle still holding 1 then gets errors.
        ++enumeration;
        attached = true;
        dfuMode = inDfuMode;
        open_ = false;
        claimed.clear();
        // Open state, claims and the state machine start afresh, as on a real re-enumeration.
        machine.reset (inDfuMode);
        handle = std::make_unique<SimulatedDfuDeviceImpl> (shared_from_this(), enumeration, inDfuMode);
    }

    // Outside the lock: the list's listeners may call into the device.
    auto* facade = devices.addDevice (std::move (handle));

    const std::lock_guard<std::mutex> lock (mutex);
    currentHandle = facade;
    return facade;
}

void SimulatedDfuDevice::setReenumerationDelay (int milliseconds)
{
    const std::lock_guard<std::mutex> lock (mutex);
    reenumerationDelayMs = milliseconds;
}

void SimulatedDfuDevice::setPollTimeout (int milliseconds)
{
    const std::lock_guard<std::mutex> lock (mutex);
    machine.setPollTimeout (milliseconds);
}

void SimulatedDfuDevice::failRequest (uint8_t request, int count)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Counts add up: calling failRequest(0x01, 2) twice makes the next four download requests
    // fail.
    failingRequests[request] += count;
}

void SimulatedDfuDevice::reportAfterBlock (unsigned int blockNumber, uint8_t reportedStatus, uint8_t reportedState)
{
    const std::lock_guard<std::mutex> lock (mutex);
    machine.reportAfterBlock (blockNumber, reportedStatus, reportedState);
}

void SimulatedDfuDevice::vanishAfterEnter()
{
    const std::lock_guard<std::mutex> lock (mutex);
    vanish = true;
}

void SimulatedDfuDevice::keepAnsweringBusy()
{
    const std::lock_guard<std::mutex> lock (mutex);
    machine.keepBusy();
}

void SimulatedDfuDevice::shortenStatusReplies (unsigned int bytes)
{
    const std::lock_guard<std::mutex> lock (mutex);
    statusReplyLength = bytes;
}

void SimulatedDfuDevice::unplug()
{
    const std::lock_guard<std::mutex> lock (mutex);

    // comeBack is false, so no return is scheduled. A second unplug while detached does nothing.
    if (attached)
        detachAndReturn (false, dfuMode);
}

std::vector<DfuRequestRecord> SimulatedDfuDevice::getJournal() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return journal;
}

std::map<unsigned int, std::vector<uint8_t>> SimulatedDfuDevice::getReceivedImages() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return machine.getReceivedImages();
}

int SimulatedDfuDevice::getPollTimeoutViolations() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return machine.getPollTimeoutViolations();
}

bool SimulatedDfuDevice::wasRevertedToFactory() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return machine.wasReverted();
}

bool SimulatedDfuDevice::isInDfuMode() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return dfuMode;
}

uint8_t SimulatedDfuDevice::getState() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return machine.getState();
}

UacLib::UsbDevice* SimulatedDfuDevice::getCurrentHandle() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return currentHandle;
}

bool SimulatedDfuDevice::isLive (int handleEnumeration) const
{
    // Reads without locking; its callers in this file already hold the mutex.
    return attached && handleEnumeration == enumeration;
}

UacLib::ReturnStatus SimulatedDfuDevice::open (int handleEnumeration)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (!isLive (handleEnumeration))
        return UacLib::ReturnStatus::error;

    open_ = true;
    return UacLib::ReturnStatus::success;
}

void SimulatedDfuDevice::close (int handleEnumeration)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (isLive (handleEnumeration))
    {
        open_ = false;
        claimed.clear();
    }
}

UacLib::ReturnStatus SimulatedDfuDevice::claim (int handleEnumeration, int interfaceNumber)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Matches the interface counts of the configuration descriptor: one in DFU mode, three in
    // run-time mode.
    const auto interfaceCount = dfuMode ? 1 : 3;

    if (!isLive (handleEnumeration) || !open_ || interfaceNumber < 0 || interfaceNumber >= interfaceCount)
        return UacLib::ReturnStatus::error;

    claimed.insert (interfaceNumber);
    return UacLib::ReturnStatus::success;
}

UacLib::ReturnStatus SimulatedDfuDevice::release (int handleEnumeration, int interfaceNumber)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (!isLive (handleEnumeration))
        return UacLib::ReturnStatus::error;

    return claimed.erase (interfaceNumber) > 0 ? UacLib::ReturnStatus::success : UacLib::ReturnStatus::error;
}

bool SimulatedDfuDevice::takeInjectedFailure (uint8_t request)
{
    // Runs with the mutex held. A count of zero or below injects nothing.
    auto found = failingRequests.find (request);

    if (found == failingRequests.end() || found->second <= 0)
        return false;

    --found->second;
    return true;
}

UacLib::ReturnStatus SimulatedDfuDevice::sendRequest (int handleEnumeration, UacLib::UsbRequest& request)
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto requestType = request.getBmRequestType();

    DfuRequestRecord record;
    record.requestType = requestType;
    record.request = request.getBRequest();
    record.value = request.getWValue();
    record.index = request.getWIndex();
    record.inDfuMode = dfuMode;
    record.timeMs = now;

    if (request.getDirection() == UacLib::UsbRequest::hostToDevice)
        record.data = request.getData();

    // Class requests to an interface reach the device only through a claimed interface.
    const auto toInterface = (requestType & 0x60) == 0x20 && (requestType & 0x1F) == 1;
    const auto reachable =
        isLive (handleEnumeration) && open_ && (!toInterface || claimed.count (request.getWIndex() & 0xFF) > 0);

    // The order matters. An unreachable request consumes no injected failure, and an injected
    // failure keeps answer from running, so the state machine does not move. Failed requests are
    // journalled too.
    record.succeeded = reachable && !takeInjectedFailure (record.request) && answer (request, now);
    record.stateAfter = machine.getState();
    journal.push_back (record);

    return record.succeeded ? UacLib::ReturnStatus::success : UacLib::ReturnStatus::error;
}

bool SimulatedDfuDevice::answer (UacLib::UsbRequest& request, double now)
{
    const auto requestType = request.getBmRequestType();
    const auto number = request.getBRequest();

    if (requestType == classIn && number == 0x03)
    {
        uint8_t reply[6];
        machine.status (now, reply);
        // The copy is cut to the smallest of six, the host's buffer length and the injected limit:
        // after shortenStatusReplies(4), a six-byte buffer receives 4 bytes.
        const auto count = std::min ({(unsigned int) sizeof (reply), request.getDataLength(), statusReplyLength});
        std::copy (reply, reply + count, request.getDataPtr());
        request.setLenDone (count);
        return true;
    }

    // Every request past this point is a class request to an interface; any other type fails.
    if (requestType != classOut)
        return false;

    // The maker's enter and leave requests re-enumerate the device; the rest is DFU mode's.
    if (number == 0xF2 && !dfuMode)
    {
        // An enter request in run-time mode detaches the device, which comes back in DFU mode
        // unless vanishAfterEnter was called. In DFU mode, 0xF2 reaches the switch and fails.
        detachAndReturn (!vanish, true);
        return true;
    }

    if (!dfuMode)
        return false;

    switch (number)
    {
        case 0xF3:
            detachAndReturn (true, false);
            return true;
        case 0xF1:
            machine.revert();
            return true;
        case 0xF4:
            // Select and download succeed or fail as the state machine decides; wValue carries the
            // image index or the block number.
            return machine.select (request.getWValue());
        case 0x01:
            return machine.download (request.getWValue(), request.getDataPtr(), request.getDataLength());
        default:
            return false;
    }
}

void SimulatedDfuDevice::detachAndReturn (bool comeBack, bool inDfuMode)
{
    // Runs with the mutex held. The device stops answering at once, while the list change and any
    // return wait for the message thread.
    attached = false;
    open_ = false;
    claimed.clear();

    auto* leaving = currentHandle;
    currentHandle = nullptr;

    // The callback holds a weak pointer and a copy of the delay, so a destroyed device makes it do
    // nothing and later delay changes do not affect it.
    std::weak_ptr<SimulatedDfuDevice> weak = shared_from_this();
    auto* list = &devices;
    const auto delay = reenumerationDelayMs;

    // The list changes on the message thread, as the bus watcher's reports do.
    juce::MessageManager::callAsync (
        [weak, list, leaving, comeBack, inDfuMode, delay]
        {
            if (weak.expired())
                return;

            // The old handle is removed only if the list still holds it.
            if (leaving != nullptr && list->getDevices().contains (leaving))
                list->removeDevice (leaving);

            if (auto self = weak.lock(); self != nullptr && comeBack)
            {
                self->comeBackTimer = std::make_unique<OneShotTimer> (
                    [weak, inDfuMode]
                    {
                        if (auto device = weak.lock())
                            device->plugIn (inDfuMode);
                    });
                // A delay of zero or less still waits 1 ms. Assigning here destroys any earlier
                // timer that is still pending.
                self->comeBackTimer->startTimer (juce::jmax (1, delay));
            }
        });
}
} // namespace corvane::test
