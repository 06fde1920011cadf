#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The file an exported profile slot goes to: one `Profile` tree {name, profileValid, BINARY,
    CRC} in the binary tree form, in the service's own folder. The slot name becomes a legal file
    name inside that folder ("Profile slot " + the slot number when nothing of it is left); a
    name that is taken gets the local time, and one taken even then a free sibling, so an export
    never replaces or extends an earlier one. Written through a temporary file. */
class ProfileSlotExportFile
{
public:
    /** The extension of export files. */
    static const juce::String extension;

    /** The file for slot `slot` named `name` in `folder`, exported at `now`. */
    static juce::File choose (const juce::File& folder, const juce::String& name, int slot, juce::Time now);

    /** The tree of an export, properties in file order. */
    static juce::ValueTree build (const juce::String& name, bool valid, const void* data, size_t size, int crc);

    /** Writes `tree` to `file`; false, logged, when that fails. */
    static bool write (const juce::File& file, const juce::ValueTree& tree);
};
