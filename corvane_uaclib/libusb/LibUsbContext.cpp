/*
 * Wraps one libusb session: create() starts it, or reports the libusb error name, and the
 * destructor ends it.
 */
#include "libusb/LibUsbContext.h"

#include <libusb.h>

namespace UacLib
{
std::shared_ptr<LibUsbContext> LibUsbContext::create (juce::String& failure)
{
    libusb_context* context = nullptr;
    const auto result = libusb_init (&context);

    if (result != LIBUSB_SUCCESS)
    {
        failure = libusb_error_name (result);
        return nullptr;
    }

    // The constructor is private, so the shared pointer is built from new rather than make_shared.
    return std::shared_ptr<LibUsbContext> (new LibUsbContext (context));
}

LibUsbContext::~LibUsbContext()
{
    libusb_exit (context);
}
} // namespace UacLib
