#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reading and writing one tree file (a preset or a debugging dump) safely: a file is read only
    when it is a regular file of a sane size, through a strict parser that never trusts counts in
    the bytes; a file is written to a temporary file in its folder and renamed into place, so an
    interrupted write never destroys the file that was there.
*/
class TreeFile
{
public:
    /** Largest file read, in bytes. */
    static constexpr juce::int64 maximumSize = 16 * 1024 * 1024;

    /** The tree stored in `file`; invalid when the file is missing, not a regular file, too
        large, or does not hold one whole tree stream. */
    static juce::ValueTree read (const juce::File& file);

    /** Writes `bytes` next to `target` under a temporary name, then renames it over `target`
        through `moveIntoPlace`. Returns false, leaving `target` as it was and removing the
        temporary file, when any step fails. */
    static bool write (
        const juce::File& target, const juce::MemoryBlock& bytes,
        const std::function<bool (const juce::File& temporary, const juce::File& target)>& moveIntoPlace = renameOver);

    /** Renames `temporary` over `target` in one step. */
    static bool renameOver (const juce::File& temporary, const juce::File& target);

    /** The extension of temporary files, which no listing of tree files matches. */
    static const juce::String temporaryExtension;
};
