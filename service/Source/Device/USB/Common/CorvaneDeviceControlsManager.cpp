/*
 * Wraps the vendor device. Every device call goes through call(), which returns false without a
 * device and turns a std::exception into a report to onError plus false. Reads into strings and
 * byte vectors go through readResizing. It gives an empty buffer 256 zero bytes, lets the device
 * fill it, then trims it to the count received. A failed call returns -1 before any resize, so the
 * buffer stays as it was.
 */
#include "Device/USB/Common/CorvaneDeviceControlsManager.h"

// The vendor layer's headers sit at the root of its include folder.
#include <Device.h>

CorvaneDeviceControlsManager::CorvaneDeviceControlsManager (CorvaneDevices::Device* deviceToUse,
                                                            ErrorFunction errorFunction)
    : device (deviceToUse)
    , onError (std::move (errorFunction))
{
}

// A null device gives false without calling onError.
template <typename DeviceCall> bool CorvaneDeviceControlsManager::call (DeviceCall&& deviceCall)
{
    if (device == nullptr)
        return false;

    try
    {
        deviceCall (*device);
        return true;
    }
    catch (const std::exception& e)
    {
        // The error function may be empty; the failure is then only reported as false.
        if (onError != nullptr)
            onError (device, e);

        return false;
    }
}

void CorvaneDeviceControlsManager::setParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId,
                                                      const uint8_t* data, size_t length)
{
    call ([&] (CorvaneDevices::Device& d) { d.setParameterValue (type, instance, parameterId, data, length); });
}

void CorvaneDeviceControlsManager::sendCommandMessage (uint16_t command, const uint8_t* data, size_t length)
{
    call ([&] (CorvaneDevices::Device& d) { d.sendCommandMessage (command, data, length); });
}

template <typename Buffer, typename Read> int CorvaneDeviceControlsManager::readResizing (Buffer& buffer, Read&& read)
{
    if (device == nullptr)
        return -1;

    // A non-empty buffer keeps its size, which then limits how many bytes the device may write.
    if (buffer.empty())
        buffer.resize (256, 0);

    int count = -1;

    if (!call ([&] (CorvaneDevices::Device& d)
               { count = read (d, reinterpret_cast<uint8_t*> (buffer.data()), buffer.size()); }))
        return -1;

    // The count is clamped only for the resize. A 256-byte buffer with a 40-byte reply becomes 40
    // bytes and 40 is returned; a count above the size keeps the full size, and a negative count
    // empties the buffer.
    buffer.resize ((size_t) juce::jlimit (0, (int) buffer.size(), count));
    return count;
}

int CorvaneDeviceControlsManager::getParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId,
                                                     std::string& text)
{
    return readResizing (text, [&] (CorvaneDevices::Device& d, uint8_t* data, size_t size)
                         { return d.getParameterValue (type, instance, parameterId, data, size); });
}

int CorvaneDeviceControlsManager::getParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId,
                                                     std::vector<uint8_t>& bytes)
{
    return readResizing (bytes, [&] (CorvaneDevices::Device& d, uint8_t* data, size_t size)
                         { return d.getParameterValue (type, instance, parameterId, data, size); });
}

// The caller's buffer is not resized here; the device's count comes back as is, or -1 after a
// failure.
int CorvaneDeviceControlsManager::getParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId,
                                                     uint8_t* buffer, size_t length)
{
    int count = -1;

    if (!call ([&] (CorvaneDevices::Device& d)
               { count = d.getParameterValue (type, instance, parameterId, buffer, length); }))
        return -1;

    return count;
}

// Each call reads one change entry, using the same resizing rules as the text reads.
int CorvaneDeviceControlsManager::getChanges (std::vector<uint8_t>& entries)
{
    return readResizing (entries, [] (CorvaneDevices::Device& d, uint8_t* data, size_t size)
                         { return d.getChanges (data, size); });
}

void CorvaneDeviceControlsManager::getMeterLevels (uint16_t meterId, std::vector<uint16_t>& levels)
{
    // The device call resizes the vector it is given; a failure must leave the caller's levels
    // as they were, so it reads into a copy. The copy and the levels keep their storage from one
    // read to the next: a meter read every 10 ms allocates nothing once the sizes have settled.
    meterScratch.assign (levels.begin(), levels.end());

    // levels is overwritten only when the device call succeeds.
    if (call ([&] (CorvaneDevices::Device& d) { d.getMeterLevels (meterId, meterScratch); }))
        levels.assign (meterScratch.begin(), meterScratch.end());
}

// Logs the parameter as type/instance/id along with the bytes received and the bytes expected.
void CorvaneDeviceControlsManager::logShortReply (uint8_t type, uint8_t instance, uint8_t parameterId, int count,
                                                  int expected)
{
    juce::Logger::writeToLog ("Short reply for parameter " + juce::String (type) + "/" + juce::String (instance) + "/" +
                              juce::String (parameterId) + ": " + juce::String (count) + " of " +
                              juce::String (expected) + " bytes");
}
