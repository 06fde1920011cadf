#pragma once

#include <juce_core/juce_core.h>

#include <memory>

struct libusb_context;

namespace UacLib
{
/** One libusb session, shared by the bus watcher and every device handle it created, so the
    session outlives whichever of them goes last. */
class LibUsbContext
{
public:
    /** A new session, or null when libusb cannot start; `failure` then names the reason. */
    static std::shared_ptr<LibUsbContext> create (juce::String& failure);

    ~LibUsbContext();

    libusb_context* get() const { return context; }

private:
    explicit LibUsbContext (libusb_context* c)
        : context (c)
    {
    }

    libusb_context* context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibUsbContext)
};
} // namespace UacLib
