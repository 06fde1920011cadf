#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace shared
{
/** Decrypts what ProfileEncryptor wrote: the first 16 bytes are the IV, the rest AES-CBC
    ciphertext with PKCS#7 padding. The result is the plaintext as UTF-8 text up to its first NUL.
    Every failure is logged ("Failed decryption " and a code) and gives an empty text: data of 16
    bytes or fewer (3), a ciphertext length that is not a multiple of 16 (1), a bad key size (2),
    padding that does not check out, as with a wrong key (4). */
class ProfileDecryptor
{
public:
    static juce::String decryptData (const char* data, size_t size, const std::vector<unsigned char>& key);
    static juce::String decryptData (const juce::MemoryBlock& data, const std::vector<unsigned char>& key);

    /** A null pointer counts as empty data. */
    static juce::String decryptData (const juce::MemoryBlock* data, const std::vector<unsigned char>& key);

    /** The decryption of the file's bytes, read by ProfileFileReader; empty when it refuses
        the file. */
    static juce::String decryptFile (const juce::File& file, const std::vector<unsigned char>& key);
};
} // namespace shared
