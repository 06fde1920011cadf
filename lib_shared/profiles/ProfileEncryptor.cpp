/*
 * Builds IV-plus-ciphertext blocks. The MemoryBlock overloads and encryptFile pass their bytes to
 * the pointer overload, which fills the first 16 bytes of the result with random bytes from
 * OpenSSL and writes the PKCS#7-padded AES-CBC ciphertext right behind them.
 */
#include "profiles/ProfileEncryptor.h"

#include "profiles/AesCbc.h"
#include "profiles/ProfileFileReader.h"

#include <openssl/rand.h>

namespace shared
{
namespace
{
constexpr size_t ivSize = 16;
}

juce::MemoryBlock ProfileEncryptor::encryptData (const unsigned char* data, size_t size,
                                                 const std::vector<unsigned char>& key)
{
    // A null pointer is accepted only with size zero, which encrypts to a single block of padding.
    if (data == nullptr && size > 0)
    {
        jassertfalse;
        return {};
    }

    // Room for the IV plus the padded ciphertext, the data rounded down to 16 plus one block: 20
    // bytes give 16 + 16 + 16 = 48, and 32 bytes give 16 + 32 + 16 = 64, because a full final
    // block gets a whole block of padding.
    juce::MemoryBlock result (ivSize + (size / 16) * 16 + 16, true);
    auto* iv = static_cast<unsigned char*> (result.getData());

    if (RAND_bytes (iv, (int) ivSize) != 1)
    {
        juce::Logger::writeToLog ("Failed encryption: no random initialisation vector available");
        return {};
    }

    // The ciphertext goes into the same block, straight after the IV.
    const auto code =
        plusaes::encrypt_cbc (data, size, key.data(), key.size(), iv, iv + ivSize, result.getSize() - ivSize, true);

    if (code != plusaes::success)
    {
        juce::Logger::writeToLog ("Failed encryption " + juce::String ((int) code));
        return {};
    }

    return result;
}

juce::MemoryBlock ProfileEncryptor::encryptData (const juce::MemoryBlock& data, const std::vector<unsigned char>& key)
{
    return encryptData (static_cast<const unsigned char*> (data.getData()), data.getSize(), key);
}

juce::MemoryBlock ProfileEncryptor::encryptData (const juce::MemoryBlock* data, const std::vector<unsigned char>& key)
{
    if (data == nullptr)
        return encryptData (nullptr, 0, key);

    return encryptData (*data, key);
}

juce::MemoryBlock ProfileEncryptor::encryptFile (const juce::File& file, const std::vector<unsigned char>& key)
{
    const auto content = ProfileFileReader::read (file);

    if (!content.has_value())
    {
        juce::Logger::writeToLog ("Cannot read file to encrypt: " + file.getFullPathName());
        return {};
    }

    return encryptData (*content, key);
}
} // namespace shared
