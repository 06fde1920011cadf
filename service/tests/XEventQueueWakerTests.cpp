// GoogleTest before Xlib's macros (None, Bool) can reach it.
#include <gtest/gtest.h>

// The toolkit's X window system, to read ahead as its own requests do.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "UI/DisplayAvailability.h"
#include "UI/XEventQueueWaker.h"

#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"

TEST (XEventQueueWaker, EventsReadAheadOfTheToolkitsReaderAreHandled)
{
    if (!DisplayAvailability::hasDisplay())
        GTEST_SKIP() << "needs a display";

    corvane::test::tolerateXErrors();
    juce::Component window;
    window.setSize (200, 100);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    XEventQueueWaker waker (window);
    corvane::test::pumpFor (200);

    // A new title makes the server report the window's changed properties; a round trip outside
    // the toolkit's reader reads that report into Xlib's queue, as the toolkit's own requests do
    // while a window paints. Left there, it would wait for the display's next event.
    window.setName ("retitled");
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (juce::XWindowSystem::getInstance()->getDisplay(), False);
    }
    ASSERT_GT (XEventQueueWaker::getNumWaitingEvents(), 0);

    EXPECT_TRUE (corvane::test::pumpUntil ([] { return XEventQueueWaker::getNumWaitingEvents() == 0; }));
}
