#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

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

    /** The mixer window at its default size (widened to its strips up to the width of a fixed
        1920 x 1080 display, whatever the screen), with the CUE A mix muted, the optical inputs
        hidden and its meters fed. */
    static void visitMixerWindow (const Visitor&);

    /** The metering window showing the device's meters. */
    static void visitMeteringWindow (const Visitor&);

    /** The EQ window showing the output it opens with. */
    static void visitEqWindow (const Visitor&);

    /** The SYSTEM page of the main window's content at its default size (below), with each settings tab in
        front in turn, each visited as the tab's page named "SYSTEM, <tab>". The flagship's renderer
        is not connected and offers a target and an address to type. Not part of visitAll. */
    static void visitSystemPagesAtOpeningSize (const Visitor&);

    /** Every one of them, in the order above. */
    static void visitAll (const Visitor&);

    /** Lets every meter below `component` reach the level it was given, in one frame. */
    static void stepMeters (juce::Component& component);

    // The main window while the device plays ----------------------------------------------------

    /** The size of the main window's content as the window opens on a first start: the window's
        1260 x 840 is raised to its least height, the content's 830 below the 24-pixel menu bar
        (a window of 1260 x 854). */
    static constexpr int defaultContentWidth = 1260, defaultContentHeight = 830;

    /** The device's levels as they reach the window, one frame at a time. */
    class Signal
    {
    public:
        virtual ~Signal() = default;

        /** One more frame of levels, every meter and every wave one step on. */
        virtual void nextFrame() = 0;

        /** The frames of one cycle of the speakers' waves. */
        virtual int getFramesPerCycle() const = 0;
    };

    using PlayingVisitor = std::function<void (juce::Component& content, const juce::String& name, Signal&)>;

    /** The outputs (by index) muted and soloed before the window is built. */
    struct Speakers
    {
        std::vector<int> muted{2, 9}, soloed{5};
    };

    /** The main window's content in its three pages at the window's default size, while the
        device plays: every meter of every group fed levels through the meter client as the
        service sends them, so that the meter bridge shows levels and every speaker's wave runs
        (faded in). The visitor steps the signal on between pictures. */
    static void visitMainWindowPlaying (const PlayingVisitor&, const Speakers&);

    /** The same, with outputs 2 and 9 muted and 5 soloed. */
    static void visitMainWindowPlaying (const PlayingVisitor&);
};
} // namespace corvane::gallery
