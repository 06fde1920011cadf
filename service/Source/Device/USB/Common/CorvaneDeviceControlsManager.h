#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace CorvaneDevices
{
class Device;
}

/** Typed access to the compact device's vendor parameters, commands, change queue and meters.
    No exception leaves it: a device call that throws is handed to the owner's error function
    and the caller gets a neutral result (nothing written, 0 or false, -1 for counted reads). The
    `read` forms also say whether a value came: they give nothing after a failure or a reply
    shorter than the type, so a model can leave its parameter as it was. Message thread only.
*/
class CorvaneDeviceControlsManager
{
public:
    using ErrorFunction = std::function<void (CorvaneDevices::Device*, const std::exception&)>;

    /** Over `device` (may be null) with the owner's error function. */
    CorvaneDeviceControlsManager (CorvaneDevices::Device* device, ErrorFunction onError);

    /** Writes a fixed-size value as its bytes in memory order. */
    template <typename T> void setParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId, T&& value)
    {
        using Value = std::decay_t<T>;
        static_assert (std::is_trivially_copyable_v<Value>);
        const Value copy = value;
        uint8_t bytes[sizeof (Value)];
        std::memcpy (bytes, &copy, sizeof (Value));
        setParameterValue (type, instance, parameterId, bytes, sizeof (Value));
    }

    /** Writes `length` bytes. */
    void setParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId, const uint8_t* data, size_t length);

    /** Runs a device command with the given bytes. */
    void sendCommandMessage (uint16_t command, const uint8_t* data, size_t length);

    /** A fixed-size read, 0 (false) without a device or after a failure; missing bytes of a short
        reply read 0. The flag is part of the callers' spelling only. */
    template <typename T, bool = true> T getParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId)
    {
        return readTyped<T> (type, instance, parameterId).value;
    }

    /** The same read, with nothing after a failure or a short reply (logged once here; a thrown
        failure goes to the error function). */
    template <typename T> std::optional<T> readParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId)
    {
        const auto result = readTyped<T> (type, instance, parameterId);

        if (result.count == (int) sizeof (T))
            return result.value;

        if (result.count >= 0)
            logShortReply (type, instance, parameterId, result.count, (int) sizeof (T));

        return std::nullopt;
    }

    /** Reads a text (an empty one is first given 256 zero bytes) and resizes it to the count
        received; -1 without a device or after a failure. */
    int getParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId, std::string& text);

    /** The same into a byte vector. */
    int getParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId, std::vector<uint8_t>& bytes);

    /** Reads at most `length` bytes into `buffer`; the count, or -1. */
    int getParameterValue (uint8_t type, uint8_t instance, uint8_t parameterId, uint8_t* buffer, size_t length);

    /** Reads the next change entry (an empty buffer is first given 256 zero bytes) and resizes the
        buffer to the count; -1, with the buffer as it was, without a device or after a failure. */
    int getChanges (std::vector<uint8_t>& entries);

    /** Reads a meter block into `levels`; unchanged without a device or after a failure. */
    void getMeterLevels (uint16_t meterId, std::vector<uint16_t>& levels);

    CorvaneDevices::Device* getDevice() const noexcept { return device; }

private:
    template <typename T> struct TypedRead
    {
        T value{};
        int count = -1;
    };

    template <typename T> TypedRead<T> readTyped (uint8_t type, uint8_t instance, uint8_t parameterId)
    {
        static_assert (std::is_trivially_copyable_v<T>);
        uint8_t bytes[sizeof (T)]{};
        TypedRead<T> result;
        result.count = getParameterValue (type, instance, parameterId, bytes, sizeof (T));

        if (result.count < 0)
            return result;

        if constexpr (std::is_same_v<T, bool>)
            result.value = bytes[0] != 0;
        else
            std::memcpy (&result.value, bytes, sizeof (T));

        return result;
    }

    /** Runs one device call; a std::exception goes to the error function and gives false. The
        call is taken as it is, not wrapped in a std::function, so the change and meter reads of
        every poll allocate nothing on its way. */
    template <typename DeviceCall> bool call (DeviceCall&& deviceCall);

    /** Reads into a resizable buffer: 256 zero bytes when empty, resized to the count. `read`
        takes the device, the buffer's bytes and their count and returns the count received. */
    template <typename Buffer, typename Read> int readResizing (Buffer& buffer, Read&& read);

    static void logShortReply (uint8_t type, uint8_t instance, uint8_t parameterId, int count, int expected);

    CorvaneDevices::Device* device;
    ErrorFunction onError;
    std::vector<uint16_t> meterScratch; ///< a meter read's levels until it has succeeded

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneDeviceControlsManager)
};
