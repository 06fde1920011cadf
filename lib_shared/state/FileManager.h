#pragma once

#include "state/StateFileLock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

namespace shared
{
/** The per-user state file "state.xml" that the device service and the control client share: the
    XML form of one value tree whose root is of type _appName and whose children belong to their
    users, one child per type.

    Every operation holds the inter-process state-file lock around its read-modify-write, writes
    through a temporary file that then replaces the target, and never writes after a failed read:
    a file that cannot be parsed is moved aside (kept beside it as "state.unreadable*.xml") before a
    fresh one is started, and a file that cannot be read at all is left alone. */
class FileManager
{
public:
    /** The company and application folder names; both programs use the defaults. */
    static inline juce::String _companyName{"Corvane"};
    static inline juce::String _appName{"Vexa"};

    /** Sets both folder names (and with them the root type). */
    static void configure (const juce::String& companyName, const juce::String& appName);

    /** <user application data>/Application Support/<company>/<app>/state.xml, checked with
        checkStateFileValidity. */
    static juce::File getLocalStateFile();

    /** Makes sure `file` holds a readable tree: creates it with an empty root when missing, and
        moves an unparsable file aside and starts an empty root in its place. Returns false when
        the file cannot be read, locked or written. */
    static bool checkStateFileValidity (const juce::File& file);

    /** The whole tree of the state file; an empty root when it cannot be read. */
    static juce::ValueTree getValueTreeFromStateFile();

    /** The whole tree of the state file, waiting at most `lockTimeoutMs` for its lock; nothing
        when the lock is not taken in that time or the file cannot be read. For readers on the
        message thread, which must not wait long and must tell a failed read from an empty file. */
    static std::optional<juce::ValueTree> readStateFile (int lockTimeoutMs);

    /** Writes `tree` as the whole state file. Returns false (and leaves the file as it was) when
        the tree is invalid or the file cannot be locked or written. */
    static bool replaceStateFileWithValueTree (juce::ValueTree tree);

    /** Replaces the root's child of `tree`'s type (appending it when missing) with the properties
        and children of `tree`, keeping every other child. Returns false when nothing was written. */
    static bool updateStateFileChildWithValueTree (juce::ValueTree tree);

    /** The change that updateStateFileChildWithValueTree makes, on a root in memory: for callers
        that change several children in one modifyStateFile. */
    static void replaceChild (juce::ValueTree& root, const juce::ValueTree& tree);

    /** One locked read-modify-write of the state file: `change` receives the root and returns
        whether to write it back. Returns whether the file was written. Nothing is written when the
        file cannot be read or locked within `lockTimeoutMs` (writers on the message thread give a
        short wait). */
    static bool modifyStateFile (const std::function<bool (juce::ValueTree& root)>& change,
                                 int lockTimeoutMs = StateFileLock::defaultTimeoutMs);

private:
    static juce::File getStateFilePath();
    static std::optional<juce::ValueTree> readStateTree (const juce::File& file);
    static bool writeStateTree (const juce::File& file, const juce::ValueTree& tree);
};
} // namespace shared
