/*
 * Turns an IV-prefixed AES-CBC buffer back into text. The MemoryBlock overloads and decryptFile
 * all end in the raw-pointer decryptData, which takes the first 16 bytes as the IV, decrypts the
 * rest with padding removal, and accepts the plaintext only when it is well-formed UTF-8.
 */
#include "profiles/ProfileDecryptor.h"

#include "corvane_text/ExternalText.h"
#include "profiles/AesCbc.h"
#include "profiles/ProfileFileReader.h"

#include <cstring>

namespace shared
{
namespace
{
constexpr size_t ivSize = 16;

// Logs the plusaes code and returns the empty text that every failure path gives.
juce::String failed (int code)
{
    juce::Logger::writeToLog ("Failed decryption " + juce::String (code));
    return {};
}
} // namespace

juce::String ProfileDecryptor::decryptData (const char* data, size_t size, const std::vector<unsigned char>& key)
{
    // Exactly 16 bytes would be an IV with no ciphertext, so that is refused along with anything
    // shorter.
    if (data == nullptr || size <= ivSize)
        return failed (plusaes::bufferTooSmall);

    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    const auto cipherSize = size - ivSize;
    // The plaintext is never longer than the ciphertext, so a zero-filled buffer of cipherSize
    // bytes holds it.
    juce::HeapBlock<unsigned char> plain (cipherSize, true);
    size_t padding = 0;

    // The leading 16 bytes serve as the IV; `padding` receives the number of pad bytes removed.
    const auto code = plusaes::decrypt_cbc (bytes + ivSize, cipherSize, key.data(), key.size(), bytes, plain.get(),
                                            cipherSize, &padding);

    if (code != plusaes::success)
        return failed ((int) code);

    const auto* text = reinterpret_cast<const char*> (plain.get());
    // The text ends at the first NUL or where the padding began: 48 cipher bytes with 5 pad bytes
    // give at most 43 bytes.
    const auto length = strnlen (text, cipherSize - padding);

    // Damaged data can pass the padding test; never hand on bytes that are not text.
    if (!shared::ExternalText::isWellFormed (text, length))
    {
        juce::Logger::writeToLog ("Failed decryption: the data is not UTF-8 text");
        return {};
    }

    return juce::String::fromUTF8 (text, (int) length);
}

juce::String ProfileDecryptor::decryptData (const juce::MemoryBlock& data, const std::vector<unsigned char>& key)
{
    return decryptData (static_cast<const char*> (data.getData()), data.getSize(), key);
}

juce::String ProfileDecryptor::decryptData (const juce::MemoryBlock* data, const std::vector<unsigned char>& key)
{
    if (data == nullptr)
        return decryptData (nullptr, 0, key);

    return decryptData (*data, key);
}

juce::String ProfileDecryptor::decryptFile (const juce::File& file, const std::vector<unsigned char>& key)
{
    const auto content = ProfileFileReader::read (file);

    if (!content.has_value())
    {
        juce::Logger::writeToLog ("Cannot read file to decrypt: " + file.getFullPathName());
        return {};
    }

    return decryptData (*content, key);
}
} // namespace shared
