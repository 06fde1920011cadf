/*
 * Simulates a USB Audio Class 2 device behind UacLib's device interface for tests. The constructor
 * builds descriptors and strings from the description, registers its change register and seeds
 * clock controls. sendRequest records each transfer in a journal and applies scripted latency,
 * time-outs, failures and shortened replies. Otherwise it answers from the custom handler, then
 * class control requests against the control store, then standard GET DESCRIPTOR. Open, claim and
 * unplug state decide whether a request gets through at all. One recursive mutex guards all state,
 * so the custom handler and helpers such as setCurInt can call the locked setters again while a
 * request holds it.
 */
#include "testing/uac/SimulatedUacDevice.h"

#include "testing/uac/SimulatedUacDescriptorBuilder.h"
#include "usb/UsbDevices.h"

#include <juce_events/juce_events.h>

#include <thread>

namespace corvane::test
{
namespace
{
constexpr uint8_t getDescriptorRequest = 6;
constexpr uint8_t cur = 1;
constexpr uint8_t range = 2;
constexpr uint8_t mem = 3;
constexpr uint8_t frequencySelector = 1;
constexpr uint8_t validitySelector = 2;
constexpr uint8_t selectorSelector = 1;

SimulatedUacDevice::Bytes littleEndian (uint32_t value, int width)
{
    // Writes width bytes, low byte first: 48000 at width 4 gives 0x80, 0xBB, 0x00, 0x00.
    SimulatedUacDevice::Bytes bytes;

    for (int i = 0; i < width; ++i)
        bytes.push_back ((uint8_t) (value >> (8 * i)));

    return bytes;
}
} // namespace

SimulatedUacDevice::SimulatedUacDevice (SimulatedUacDescription deviceDescription)
    : description (std::move (deviceDescription))
{
    // The built descriptors are stored before controls are seeded; the configuration goes through
    // setConfigurationBytes, which takes the lock.
    auto built = SimulatedUacDescriptorBuilder::build (description);
    strings = std::move (built.strings);
    deviceDescriptor = std::make_unique<UacLib::UsbDeviceDescriptor> (getFacade(), built.deviceDescriptor.data(),
                                                                      (unsigned int) built.deviceDescriptor.size());
    setConfigurationBytes (built.configuration);

    // Unit 0 means no register, so nothing is registered for it.
    if (description.changeRegisterUnit != 0)
        changeRegisters[description.changeRegisterUnit] = description.changeRegisterSelector;

    initialiseControls();
}

SimulatedUacDevice::~SimulatedUacDevice() = default;

SimulatedUacDevice* SimulatedUacDevice::plugInto (UacLib::UsbDevices& list, SimulatedUacDescription description)
{
    auto device = std::make_unique<SimulatedUacDevice> (std::move (description));
    // The raw pointer is taken before ownership moves into the list.
    auto* raw = device.get();
    list.addDevice (std::move (device));
    return raw;
}

void SimulatedUacDevice::initialiseControls()
{
    // Internal clocks start valid, external ones (nothing connected) not; all at the initial
    // rate, the selector on its first pin, and every clock source announces the description's
    // discrete rates.
    Bytes rates = littleEndian ((uint32_t) description.sampleRates.size(), 2);

    for (auto rate : description.sampleRates)
        for (auto field : {rate, rate, 0u})
        {
            const auto bytes = littleEndian (field, 4);
            rates.insert (rates.end(), bytes.begin(), bytes.end());
        }

    for (auto& entity : description.entities)
    {
        if (entity.kind == SimulatedUacEntity::Kind::clockSource)
        {
            store.setValue (entity.id, frequencySelector, 0, littleEndian (description.initialSampleRate, 4));
            // A clock source whose low two attribute bits are 0 starts invalid; any other value
            // starts valid.
            const bool external = (entity.clockAttributes & 0x03) == 0;
            store.setValue (entity.id, validitySelector, 0, {(uint8_t) (external ? 0 : 1)});
            store.setRange (entity.id, frequencySelector, 0, rates);
        }
        else if (entity.kind == SimulatedUacEntity::Kind::clockSelector)
        {
            // The selector starts on pin 1.
            store.setValue (entity.id, selectorSelector, 0, {1});
        }
    }
}

void SimulatedUacDevice::setConfigurationBytes (const Bytes& bytes)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    configuration =
        std::make_unique<UacLib::UsbConfigurationDescriptor> (getFacade(), bytes.data(), (unsigned int) bytes.size());
}

std::unique_ptr<UacLib::UsbConfigurationDescriptor>
SimulatedUacDevice::getConfigurationDescriptorAtIndex (unsigned int index) const
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);

    // Only index 0 exists; null before a configuration is set.
    if (index != 0 || configuration == nullptr)
        return nullptr;

    // Returns a copy, so callers cannot change the stored configuration.
    return std::make_unique<UacLib::UsbConfigurationDescriptor> (*configuration);
}

std::unique_ptr<UacLib::UsbConfigurationDescriptor> SimulatedUacDevice::getCurrentConfigurationDescriptor() const
{
    return getConfigurationDescriptorAtIndex (0);
}

UacLib::ReturnStatus SimulatedUacDevice::open()
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // Counts every attempt, including those that fail while unplugged or by script.
    ++openCount;

    if (unplugged)
        return ReturnStatus::error;

    auto result = ReturnStatus::success;

    // Scripted results are used one per open; with none left, open succeeds.
    if (!openResults.empty())
    {
        result = openResults.front();
        openResults.pop_front();
    }

    // Interface 0 is claimed only on a successful open while closed, so repeated opens add no
    // duplicate claim.
    if (result == ReturnStatus::success && !opened)
    {
        opened = true;
        claimedInterfaces.push_back (0);
    }

    return result;
}

UacLib::ReturnStatus SimulatedUacDevice::close()
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // Closing drops every claim, including interface 0.
    opened = false;
    claimedInterfaces.clear();
    return ReturnStatus::success;
}

int SimulatedUacDevice::getStatus() const
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // Returns 0 while opened and 1 otherwise.
    return opened ? 0 : 1;
}

UacLib::ReturnStatus SimulatedUacDevice::claimInterface (int interfaceNumber)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);

    if (!opened || unplugged)
        return ReturnStatus::error;

    // Duplicates are kept; releaseInterface removes one claim per call.
    claimedInterfaces.push_back (interfaceNumber);
    return ReturnStatus::success;
}

UacLib::ReturnStatus SimulatedUacDevice::releaseInterface (int interfaceNumber)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    const auto it = std::find (claimedInterfaces.begin(), claimedInterfaces.end(), interfaceNumber);

    if (it == claimedInterfaces.end())
        return ReturnStatus::error;

    claimedInterfaces.erase (it);
    return ReturnStatus::success;
}

UacLib::ReturnStatus SimulatedUacDevice::sendRequest (UacLib::UsbRequest& request)
{
    // The request's fields are recorded before any fault or answer applies, so failed and
    // timed-out transfers are journaled too.
    SimulatedUacRequest entry;
    entry.bmRequestType = request.getBmRequestType();
    entry.bRequest = request.getBRequest();
    entry.wValue = request.getWValue();
    entry.wIndex = request.getWIndex();
    entry.wLength = (uint16_t) request.getDataLength();
    entry.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    entry.receivedMicros = juce::Time::getHighResolutionTicks();

    // Only SET payloads are recorded here; GET data is recorded after the answer.
    if (!entry.isGet())
        entry.data.assign (request.getDataPtr(), request.getDataPtr() + request.getDataLength());

    int delay = 0;

    {
        const std::lock_guard<std::recursive_mutex> guard (mutex);
        // The delay is worked out under the lock, but the sleep below runs without it, so other
        // threads can use the device meanwhile.
        delay = latencyMs + takeTimeOut (entry);
    }

    if (delay > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));

    const std::lock_guard<std::recursive_mutex> guard (mutex);
    auto status = ReturnStatus::error;

    // The delay exceeds the latency only when takeTimeOut matched, because it then adds at least 1
    // ms. No answer is given and the status stays error.
    if (delay > latencyMs)
    {
        // Timed out: nothing was transferred.
    }
    else if (isReachable (entry))
    {
        // A failure fault takes precedence over the answer. Each hit uses up one count, and a
        // negative count never runs out.
        if (auto* fault = findFault (entry, false))
        {
            status = fault->status;

            if (fault->remaining > 0)
                --fault->remaining;
        }
        else
        {
            status = answer (request, entry);
        }
    }

    // Shortening applies only to successful GETs. A 10-byte reply with maxBytes 4 keeps 4 bytes
    // and zeroes the rest of the buffer.
    if (status == ReturnStatus::success && entry.isGet())
    {
        if (auto* shortening = findFault (entry, true))
        {
            request.setLenDone (juce::jmin (request.getLenDone(), shortening->maxBytes));
            std::fill (request.getDataPtr() + request.getLenDone(), request.getDataPtr() + request.getDataLength(), 0);

            if (shortening->remaining > 0)
                --shortening->remaining;
        }

        entry.data.assign (request.getDataPtr(), request.getDataPtr() + request.getLenDone());
    }

    entry.status = status;
    // Failed transfers record zero bytes done.
    entry.lenDone = status == ReturnStatus::success ? request.getLenDone() : 0;
    journal.push_back (std::move (entry));
    return status;
}

bool SimulatedUacDevice::isReachable (const SimulatedUacRequest& entry) const
{
    if (unplugged || !opened)
        return false;

    // Class requests to an interface pass only through a claim on it; wIndex names the
    // interface in its low byte.
    const auto toInterface = (entry.bmRequestType & 0x1F) == 1;
    const auto interfaceNumber = (int) (entry.wIndex & 0xFF);

    return !toInterface ||
           std::find (claimedInterfaces.begin(), claimedInterfaces.end(), interfaceNumber) != claimedInterfaces.end();
}

int SimulatedUacDevice::takeTimeOut (const SimulatedUacRequest& entry)
{
    for (auto& fault : faults)
    {
        // Skips faults that are not time-outs, are used up, or do not match; the first match in
        // insertion order wins.
        if (!fault.timesOut || fault.remaining == 0 || !fault.match.matches (entry))
            continue;

        if (fault.remaining > 0)
            --fault.remaining;

        // At least 1 ms, so even a zero timeout makes the delay exceed the latency and marks the
        // transfer as timed out.
        return juce::jmax (1, transferTimeoutMs);
    }

    return 0;
}

SimulatedUacDevice::Fault* SimulatedUacDevice::findFault (const SimulatedUacRequest& entry, bool shortening)
{
    for (auto& fault : faults)
        if (!fault.timesOut && fault.shortens == shortening && fault.remaining != 0 && fault.match.matches (entry))
            return &fault;

    return nullptr;
}

UacLib::ReturnStatus SimulatedUacDevice::reply (UacLib::UsbRequest& request, const Bytes& bytes)
{
    // The reply is cut to the requested length: a 50-byte RANGE reply to a 14-byte request returns
    // 14 bytes.
    const auto length = juce::jmin ((unsigned int) bytes.size(), request.getDataLength());
    std::copy (bytes.begin(), bytes.begin() + length, request.getDataPtr());
    request.setLenDone (length);
    return ReturnStatus::success;
}

UacLib::ReturnStatus SimulatedUacDevice::answer (UacLib::UsbRequest& request, SimulatedUacRequest& entry)
{
    // The custom handler goes first; when it returns nullopt, the default answers follow.
    if (customHandler)
        if (auto handled = customHandler (request))
            return *handled;

    if (entry.isClassInterfaceRequest())
        return answerClass (request, entry);

    // Only GET_DESCRIPTOR with this exact request type is answered; any other standard request
    // fails.
    if (entry.bmRequestType == 0x80 && entry.bRequest == getDescriptorRequest)
        return answerStandard (request, entry);

    return ReturnStatus::error;
}

UacLib::ReturnStatus SimulatedUacDevice::answerStandard (UacLib::UsbRequest& request, SimulatedUacRequest& entry)
{
    // The descriptor type is in the high byte and the index in the low byte.
    const auto type = entry.wValue >> 8;
    const auto index = (uint8_t) (entry.wValue & 0xFF);

    if (type == 1 && deviceDescriptor != nullptr)
        return reply (request,
                      Bytes (deviceDescriptor->getData(), deviceDescriptor->getData() + deviceDescriptor->getLength()));

    if (type == 2 && index == 0 && configuration != nullptr)
        return reply (request, Bytes (configuration->getData(), configuration->getData() + configuration->getLength()));

    if (type == 3)
    {
        // Index 0 answers with a fixed language list, not from the string table.
        if (index == 0)
            return reply (request, {4, 3, 0x09, 0x04});

        if (strings.count (index) != 0)
            return reply (request, stringDescriptor (index));
    }

    return ReturnStatus::error;
}

SimulatedUacDevice::Bytes SimulatedUacDevice::stringDescriptor (uint8_t index) const
{
    Bytes bytes{0, 3};
    const auto text = strings.at (index).toUTF16();

    // The string is encoded as UTF-16 low byte first, stopping before 254 bytes so the length fits
    // its first byte: a 7-unit string gives 16 bytes.
    for (auto* unit = text.getAddress(); *unit != 0 && bytes.size() < 254; ++unit)
    {
        bytes.push_back ((uint8_t) (*unit & 0xFF));
        bytes.push_back ((uint8_t) (*unit >> 8));
    }

    bytes[0] = (uint8_t) bytes.size();
    return bytes;
}

UacLib::ReturnStatus SimulatedUacDevice::answerClass (UacLib::UsbRequest& request, SimulatedUacRequest& entry)
{
    const auto unit = entry.unitId();
    const auto selector = entry.controlSelector();
    const auto channel = entry.channel();

    switch (entry.bRequest)
    {
        case cur:
            if (!entry.isGet())
            {
                store.setValue (unit, selector, channel, entry.data);
                return ReturnStatus::success;
            }

            // On the register's selector, GET CUR at channel 0 pops the next change report instead
            // of reading a stored value.
            if (channel == 0 && changeRegisters.count (unit) != 0 && changeRegisters[unit] == selector)
                return reply (request, store.popChange (unit));

            if (auto value = store.getValue (unit, selector, channel))
                return reply (request, *value);

            // An unset control reads as zeros of the requested length, and the read succeeds.
            return reply (request, Bytes (request.getDataLength(), 0));

        case range:
            if (!entry.isGet())
                return ReturnStatus::error;

            // RANGE is answered only from values given by setRange or the seeded clock rates;
            // otherwise it fails.
            if (auto ranges = store.getRange (unit, selector, channel))
                return reply (request, *ranges);

            return ReturnStatus::error;

        case mem:
            if (!entry.isGet())
            {
                // Blocks are keyed by their exact offset, so a read at any other offset returns
                // zeros.
                store.setMemory (unit, entry.memoryOffset(), entry.data);
                return ReturnStatus::success;
            }

            if (auto block = store.getMemory (unit, entry.memoryOffset()))
                return reply (request, *block);

            return reply (request, Bytes (request.getDataLength(), 0));

        default:
            return ReturnStatus::error;
    }
}

void SimulatedUacDevice::setCur (uint8_t unit, uint8_t selector, uint8_t channel, Bytes value)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    store.setValue (unit, selector, channel, std::move (value));
}

void SimulatedUacDevice::setCurInt (uint8_t unit, uint8_t selector, uint8_t channel, int value)
{
    setCur (unit, selector, channel, littleEndian ((uint32_t) value, 4));
}

std::optional<SimulatedUacDevice::Bytes> SimulatedUacDevice::getCur (uint8_t unit, uint8_t selector,
                                                                     uint8_t channel) const
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    return store.getValue (unit, selector, channel);
}

int SimulatedUacDevice::getCurInt (uint8_t unit, uint8_t selector, uint8_t channel) const
{
    const auto value = getCur (unit, selector, channel);

    if (!value || value->empty())
        return 0;

    // Reads at most four bytes, low byte first.
    const auto width = juce::jmin ((int) value->size(), 4);
    uint32_t bits = 0;

    for (int i = 0; i < width; ++i)
        bits |= (uint32_t) (*value)[(size_t) i] << (8 * i);

    // Sign-extend from the value's own width.
    const auto shift = 32 - 8 * width;
    // Sign extension from the value's width: the single byte 0xFF gives -1, and 0x00 0x80 gives
    // -32768.
    return (int) (bits << shift) >> shift;
}

void SimulatedUacDevice::setRange (uint8_t unit, uint8_t selector, uint8_t channel, Bytes replyBytes)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    store.setRange (unit, selector, channel, std::move (replyBytes));
}

void SimulatedUacDevice::setMemory (uint8_t unit, uint16_t offset, Bytes block)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    store.setMemory (unit, offset, std::move (block));
}

std::optional<SimulatedUacDevice::Bytes> SimulatedUacDevice::getMemory (uint8_t unit, uint16_t offset) const
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    return store.getMemory (unit, offset);
}

void SimulatedUacDevice::setChangeRegister (uint8_t unit, uint8_t selector)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    changeRegisters[unit] = selector;
}

void SimulatedUacDevice::removeChangeRegister (uint8_t unit)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    changeRegisters.erase (unit);
}

void SimulatedUacDevice::simulateFrontPanelChange (uint8_t unit, uint8_t selector, uint16_t channel, Bytes value)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // The value is stored under the channel's low byte, while the report keeps all 16 bits.
    store.setValue (unit, selector, (uint8_t) (channel & 0xFF), std::move (value));
    store.queueChange (description.changeRegisterUnit, unit, selector, channel);
}

void SimulatedUacDevice::queueChangeReport (uint8_t unit, uint8_t selector, uint16_t channel)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    store.queueChange (description.changeRegisterUnit, unit, selector, channel);
}

size_t SimulatedUacDevice::pendingChangeReports() const
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    return store.pendingChanges (description.changeRegisterUnit);
}

void SimulatedUacDevice::failRequests (SimulatedUacRequestMatch match, ReturnStatus status, int count)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // The count becomes the fault's remaining uses: negative never runs out and 0 never matches.
    faults.push_back ({std::move (match), status, 0, false, count});
}

void SimulatedUacDevice::shortenReplies (SimulatedUacRequestMatch match, unsigned int maxBytes, int count)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // maxBytes caps the bytes done of each matching successful GET.
    faults.push_back ({std::move (match), ReturnStatus::success, maxBytes, true, count});
}

void SimulatedUacDevice::timeOutRequests (SimulatedUacRequestMatch match, int count)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // The time-out flag routes this fault through takeTimeOut rather than findFault.
    faults.push_back ({std::move (match), ReturnStatus::error, 0, false, count, true});
}

void SimulatedUacDevice::setTransferTimeout (int milliseconds)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // This is the delay a time-out adds on top of latency.
    transferTimeoutMs = milliseconds;
}

void SimulatedUacDevice::setLatency (int milliseconds)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    latencyMs = milliseconds;
}

void SimulatedUacDevice::unplug()
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    unplugged = true;
}

bool SimulatedUacDevice::isUnplugged() const
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    return unplugged;
}

void SimulatedUacDevice::scriptOpenResults (std::vector<ReturnStatus> results)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    openResults.insert (openResults.end(), results.begin(), results.end());
}

void SimulatedUacDevice::failOpen (int times, ReturnStatus status)
{
    scriptOpenResults (std::vector<ReturnStatus> ((size_t) juce::jmax (0, times), status));
}

int SimulatedUacDevice::getOpenCount() const
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    return openCount;
}

void SimulatedUacDevice::clearFaults()
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // Also clears scripted open results and latency. The transfer timeout, unplug state and custom
    // handler stay.
    faults.clear();
    openResults.clear();
    latencyMs = 0;
}

void SimulatedUacDevice::setCustomHandler (std::function<std::optional<ReturnStatus> (UacLib::UsbRequest&)> handler)
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    customHandler = std::move (handler);
}

std::vector<SimulatedUacRequest> SimulatedUacDevice::getJournal() const
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    // Returns a copy, so later requests do not change what the caller holds.
    return journal;
}

std::vector<SimulatedUacRequest> SimulatedUacDevice::getJournal (const SimulatedUacRequestMatch& match) const
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    std::vector<SimulatedUacRequest> matching;

    // Entries are kept in the order the requests arrived.
    for (auto& entry : journal)
        if (match.matches (entry))
            matching.push_back (entry);

    return matching;
}

size_t SimulatedUacDevice::countRequests (const SimulatedUacRequestMatch& match) const
{
    return getJournal (match).size();
}

void SimulatedUacDevice::clearJournal()
{
    const std::lock_guard<std::recursive_mutex> guard (mutex);
    journal.clear();
}
} // namespace corvane::test
