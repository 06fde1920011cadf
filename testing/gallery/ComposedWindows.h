#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::gallery
{
/** The client's windows as the user sees them, each composed as the program composes it from a
    test flagship whose meters show levels: the main window's content on its SPEAKERS, SETUP and
    SYSTEM pages, the mixer window with the CUE A mix muted and the optical inputs hidden, its
    meters and histories fed the service's frames, the metering window and the EQ window. Each is handed, ready to be
   pictured, to a visitor with its content component and a name; it is taken down after the visit. Message thread; the
   windows take the display. */
class ComposedWindows
{
public:
    using Visitor = std::function<void (juce::Component& content, const juce::String& name)>;

    /** The main window's content in its three pages. */
    static void visitMainWindow (const Visitor&);

    /** The mixer window at its default size (widened to its strips up to the screen's width), with
        the CUE A mix muted, the optical inputs hidden and its meters fed. */
    static void visitMixerWindow (const Visitor&);

    /** The metering window showing the device's meters. */
    static void visitMeteringWindow (const Visitor&);

    /** The EQ window showing the output it opens with. */
    static void visitEqWindow (const Visitor&);

    /** Every one of them, in the order above. */
    static void visitAll (const Visitor&);

    /** Lets every meter below `component` reach the level it was given, in one frame. */
    static void stepMeters (juce::Component& component);
};
} // namespace corvane::gallery
