#pragma once

#include "lookandfeel/VexPalette.h"

#include <juce_data_structures/juce_data_structures.h>

/** The client's part of "state.xml": read once when it is made, the `Windows` child with the
    theme and each window's saved state in it, and written back by save(). When the file was not
    read (its lock not taken in time, the file unreadable), the tree holds defaults and save()
    leaves the stored windows and theme as they are. Message thread. */
class WindowStateStore
{
public:
    /** The longest wait of the read for the state file's lock: the message thread waits meanwhile. */
    static constexpr int lockWaitMs = 300;

    /** Reads "state.xml", waiting at most lockWaitMs for its lock. */
    WindowStateStore();

    /** Whether "state.xml" was read. */
    bool wasStateFileRead() const noexcept { return stateFileWasRead; }

    /** The whole state tree, shared with the answers of the start-up prompts and the alerts'
        suppression. */
    juce::ValueTree& getTree() noexcept { return tree; }

    /** The stored theme: light when its text says so in any case, dark otherwise. */
    VEX::ThemeId getStoredTheme();

    /** A window's saved state, the child of `Windows` of its identifier (made when missing). */
    struct WindowState
    {
        juce::ValueTree tree;
        /** Whether it had no stored width and was given the default size centred on the primary
            display now. */
        bool hasDefaultBounds = false;
    };

    /** The window's saved state, given the default size centred on the primary display when it
        holds no width. */
    WindowState getWindowState (const juce::Identifier& id, int defaultWidth, int defaultHeight);

    /** The windows whose saved state says they were open, in stored order. */
    juce::Array<juce::Identifier> getWindowsToReopen() const;

    /** The longest wait of save() for the state file's lock. The message thread waits meanwhile,
        so save() runs only once every window and alert is gone from the screen: a service that
        holds the lock for seconds then delays only the end of the process, never a window. A
        normal hold takes milliseconds; one this long means the service is stuck, and the user's
        quit is not held up further for it. */
    static constexpr int saveLockWaitMs = 2000;

    /** Stores the theme under `Windows` and writes `Windows` (when the file was read at start)
        and `AlertSuppression` to "state.xml" in one locked write; failures are logged. After a
        failed read at start the alerts suppressed in this run are added to the stored ones. */
    void save (VEX::ThemeId theme);

private:
    juce::ValueTree getWindows();
    static void addSuppressions (juce::ValueTree& root, const juce::ValueTree& suppression);

    juce::ValueTree tree;
    bool stateFileWasRead = false;

    JUCE_DECLARE_NON_COPYABLE (WindowStateStore)
};
