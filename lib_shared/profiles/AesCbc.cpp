/*
 * Implements CBC encryption and decryption with AES-128, -192 or -256 on OpenSSL, chosen by key
 * size, and does PKCS#7 padding itself: both entry points check sizes, work on a temporary
 * block-aligned copy and hand whole blocks to runCipher.
 */
#include "profiles/AesCbc.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <vector>

namespace plusaes
{
namespace
{
constexpr std::size_t blockSize = 16;

const EVP_CIPHER* cipherForKeySize (std::size_t keySize)
{
    // Any other key size gives null, which the callers report as invalidKeySize.
    switch (keySize)
    {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            return nullptr;
    }
}

/** Runs the block cipher over whole blocks only; padding is handled by the callers so that each
    failure keeps its own code. */
bool runCipher (bool encrypt, const EVP_CIPHER* cipher, const unsigned char* key, const unsigned char* iv,
                const unsigned char* input, std::size_t size, unsigned char* output)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype (&EVP_CIPHER_CTX_free)> context (EVP_CIPHER_CTX_new(),
                                                                              &EVP_CIPHER_CTX_free);
    // A null iv means an IV of zero bytes.
    const unsigned char zeroIv[blockSize] = {};

    // OpenSSL's own padding is turned off, so the final call adds nothing and must leave the
    // output length equal to the input length.
    if (context == nullptr ||
        EVP_CipherInit_ex (context.get(), cipher, nullptr, key, iv != nullptr ? iv : zeroIv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding (context.get(), 0) != 1)
        return false;

    int written = 0, finalWritten = 0;

    if (size > 0 && EVP_CipherUpdate (context.get(), output, &written, input, (int) size) != 1)
        return false;

    return EVP_CipherFinal_ex (context.get(), output + written, &finalWritten) == 1 &&
           (std::size_t) (written + finalWritten) == size;
}
} // namespace

ErrorCode encrypt_cbc (const unsigned char* data, std::size_t dataSize, const unsigned char* key, std::size_t keySize,
                       const unsigned char* iv, unsigned char* encrypted, std::size_t encryptedSize, bool pads)
{
    if (!pads && dataSize % blockSize != 0)
        return dataSizeNotBlockMultiple;

    const auto* cipher = cipherForKeySize (keySize);

    if (cipher == nullptr)
        return invalidKeySize;

    // With padding, 20 bytes become 32 (12 pad bytes) and 32 bytes become 48 (a full pad block);
    // without padding the size is kept.
    const auto outputSize = pads ? (dataSize / blockSize) * blockSize + blockSize : dataSize;

    if (encryptedSize < outputSize)
        return bufferTooSmall;

    std::vector<unsigned char> plain (outputSize);

    if (dataSize > 0)
        std::memcpy (plain.data(), data, dataSize);

    // PKCS#7: p bytes of value p, a whole block of 16 when the data fills its last block.
    const auto pad = (unsigned char) (outputSize - dataSize);
    std::memset (plain.data() + dataSize, pad, outputSize - dataSize);

    return runCipher (true, cipher, key, iv, plain.data(), outputSize, encrypted) ? success : cipherFailure;
}

ErrorCode decrypt_cbc (const unsigned char* data, std::size_t dataSize, const unsigned char* key, std::size_t keySize,
                       const unsigned char* iv, unsigned char* decrypted, std::size_t decryptedSize,
                       std::size_t* paddedSize)
{
    if (dataSize % blockSize != 0)
        return dataSizeNotBlockMultiple;

    const auto* cipher = cipherForKeySize (keySize);

    if (cipher == nullptr)
        return invalidKeySize;

    // Padded output is at least one block shorter than the input, so 32 input bytes need 16 bytes
    // of room here; the exact size is checked after the padding is read. Padded mode also refuses
    // empty input.
    if (paddedSize != nullptr ? (dataSize < blockSize || decryptedSize < dataSize - blockSize)
                              : decryptedSize < dataSize)
        return bufferTooSmall;

    // Decrypting into a copy leaves `decrypted` untouched when the padding check fails.
    std::vector<unsigned char> plain (dataSize);

    if (!runCipher (false, cipher, key, iv, data, dataSize, plain.data()))
        return cipherFailure;

    auto plainSize = dataSize;

    if (paddedSize != nullptr)
    {
        const auto pad = plain.back();

        // The last byte gives the pad length, 1 to 16, and each of the last pad bytes must equal
        // it.
        if (pad < 1 || pad > blockSize)
            return invalidPadding;

        for (std::size_t i = dataSize - pad; i < dataSize; ++i)
            if (plain[i] != pad)
                return invalidPadding;

        // For example, 32 bytes ending in five bytes of value 5 give 27 bytes of data.
        plainSize = dataSize - pad;

        if (decryptedSize < plainSize)
            return bufferTooSmall;

        *paddedSize = pad;
    }

    if (plainSize > 0)
        std::memcpy (decrypted, plain.data(), plainSize);

    return success;
}
} // namespace plusaes
