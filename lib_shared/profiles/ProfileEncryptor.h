#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace shared
{
/** Encrypts profile data: a fresh random 16-byte IV followed by the AES-CBC ciphertext of the
    data with PKCS#7 padding. Every failure is logged ("Failed encryption " and a code) and gives
    an empty block. */
class ProfileEncryptor
{
public:
    static juce::MemoryBlock encryptData (const unsigned char* data, size_t size,
                                          const std::vector<unsigned char>& key);
    static juce::MemoryBlock encryptData (const juce::MemoryBlock& data, const std::vector<unsigned char>& key);
    static juce::MemoryBlock encryptData (const juce::MemoryBlock* data, const std::vector<unsigned char>& key);

    /** The encryption of the file's bytes, read by ProfileFileReader; empty when it refuses
        the file. */
    static juce::MemoryBlock encryptFile (const juce::File& file, const std::vector<unsigned char>& key);
};
} // namespace shared
