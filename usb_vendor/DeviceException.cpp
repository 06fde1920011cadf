/*
 * Stores the failure text once at construction, appending the libusb error name when given, so
 * what() points into it.
 */
#include "DeviceException.h"

namespace CorvaneDevices
{
DeviceException::DeviceException (std::string message)
    : text (std::move (message))
{
}

DeviceException::DeviceException (const std::string& message, const std::string& errorName)
    : text (message + " errCode: " + errorName)
{
}

const char* DeviceException::what() const noexcept
{
    return text.c_str();
}
} // namespace CorvaneDevices
