#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps X events from waiting unseen while a window is up.

    The toolkit reads X events when the display connection's socket becomes readable. Some of its
    own requests outside that reader (the wait for a finished shared-memory paint on every frame,
    a window-property query) read whatever the server has sent meanwhile into Xlib's queue, where
    nothing looks until the socket becomes readable again. On a quiet display that can be never:
    a switch of the system's theme that arrives while a window is painting is not seen until the
    display sends something else (a mouse move, say). On every frame of `window` this looks into
    Xlib's queue and, when events wait there, sends the window an empty client message: its
    arrival wakes the toolkit's reader, which then takes the whole queue. The window must outlive
    the waker. Message thread only; does nothing without an X display. */
class XEventQueueWaker
{
public:
    explicit XEventQueueWaker (juce::Component& window);
    ~XEventQueueWaker();

    /** The number of events read from the display but not yet handled; 0 without a display. */
    static int getNumWaitingEvents();

private:
    void wakeIfEventsWait();

    juce::Component& window;
    juce::VBlankAttachment frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventQueueWaker)
};
