#pragma once

#include <juce_core/juce_core.h>

namespace shared
{
/** Replaces a file's content in one step: the bytes go to a new temporary file beside the target,
    every write is checked and flushed to disk, and only then is the temporary renamed over the
    target. A failed or interrupted write leaves the target as it was and removes the temporary
    (juce::File::replaceWithData and replaceWithText rename even when writing failed). */
class FileReplacer
{
public:
    /** Replaces `target` with `size` bytes; a failure with the reason when nothing was replaced. */
    static juce::Result replaceWithData (const juce::File& target, const void* data, size_t size);

    /** Replaces `target` with `text` as UTF-8 without byte-order mark, with line ends `lineEnd`. */
    static juce::Result replaceWithText (const juce::File& target, const juce::String& text, const char* lineEnd);
};
} // namespace shared
