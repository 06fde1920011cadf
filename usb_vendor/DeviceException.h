#pragma once

#include <exception>
#include <string>

namespace CorvaneDevices
{
/** The failure of a device operation of the vendor layer, carrying a readable text. */
class DeviceException : public std::exception
{
public:
    /** A failure described by its message alone. */
    explicit DeviceException (std::string message);

    /** A failure with the name of the libusb error behind it: "<message> errCode: <name>". */
    DeviceException (const std::string& message, const std::string& errorName);

    /** The text of the failure. */
    const char* what() const noexcept override;

private:
    std::string text;
};
} // namespace CorvaneDevices
