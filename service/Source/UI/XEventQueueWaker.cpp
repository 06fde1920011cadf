// The toolkit's X window system and Xlib's declarations, which its modules reach the same way.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "UI/XEventQueueWaker.h"

namespace
{
::Display* toolkitDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

XEventQueueWaker::XEventQueueWaker (juce::Component& windowToWatch)
    : window (windowToWatch)
    , frames (&windowToWatch, [this] { wakeIfEventsWait(); })
{
}

XEventQueueWaker::~XEventQueueWaker() = default;

int XEventQueueWaker::getNumWaitingEvents()
{
    auto* display = toolkitDisplay();

    if (display == nullptr)
        return 0;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
}

void XEventQueueWaker::wakeIfEventsWait()
{
    auto* display = toolkitDisplay();
    auto* peer = window.getPeer();

    if (display == nullptr || peer == nullptr || getNumWaitingEvents() == 0)
        return;

    // A client message of no type, sent with no event mask, goes to the window's own client
    // and is ignored by the toolkit's handler.
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) peer->getNativeHandle();
    wake.xclient.message_type = None;
    wake.xclient.format = 32;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    x11->xSendEvent (display, wake.xclient.window, False, NoEventMask, &wake);
    x11->xFlush (display);
}
