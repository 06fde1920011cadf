#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace shared
{
/** Writes a value tree as a profile file (its JSON text, encrypted with the profile key or plain)
    and reads one back. */
class ProfileSerDes
{
public:
    /** Writes `tree` to `file` through a temporary file that then replaces it. Returns false, and
        leaves an existing file untouched, when the tree cannot be encrypted or written. */
    static bool serialise (const juce::ValueTree& tree, bool encrypted, const juce::File& file);

    /** As above with a given key instead of the profile key. */
    static bool serialise (const juce::ValueTree& tree, bool encrypted, const juce::File& file,
                           const std::vector<unsigned char>& key);

    /** The tree of type `rootType` stored in `file`; an invalid tree on any failure (a file that
        ProfileFileReader refuses, failed decryption, text that is refused or is not a JSON
        object). Never throws. */
    static juce::ValueTree deserialise (const juce::File& file, bool encrypted, const juce::Identifier& rootType);

    /** As above with a given key instead of the profile key. */
    static juce::ValueTree deserialise (const juce::File& file, bool encrypted, const juce::Identifier& rootType,
                                        const std::vector<unsigned char>& key);
};
} // namespace shared
