#pragma once

#include <cstddef>

/** AES in CBC mode with optional PKCS#7 padding, over OpenSSL, with the result codes that the
    profile-file code reports in its log lines. */
namespace plusaes
{
/** Result of encrypt_cbc and decrypt_cbc. */
enum ErrorCode
{
    success = 0,
    dataSizeNotBlockMultiple = 1, ///< decryption, or encryption without padding
    invalidKeySize = 2,           ///< the key is not 16, 24 or 32 bytes
    bufferTooSmall = 3,           ///< also decryption with pad removal of data without a whole block
    invalidPadding = 4,           ///< wrong key or damaged data
    cipherFailure = 5             ///< the cipher library itself failed
};

/** Encrypts `dataSize` bytes into `encrypted`. With `pads`, PKCS#7 padding of 1 to 16 bytes is
    added, so `encryptedSize` must be at least dataSize rounded down to 16, plus 16; without it
    dataSize must be a multiple of 16. A null `iv` means an all-zero IV. */
ErrorCode encrypt_cbc (const unsigned char* data, std::size_t dataSize, const unsigned char* key, std::size_t keySize,
                       const unsigned char* iv, unsigned char* encrypted, std::size_t encryptedSize, bool pads);

/** Decrypts `dataSize` bytes (a multiple of 16) into `decrypted`. When `paddedSize` is given the
    PKCS#7 padding is checked and removed, its length stored there, and the plaintext written to
    the front of `decrypted`; otherwise all bytes are written. A null `iv` means an all-zero IV. */
ErrorCode decrypt_cbc (const unsigned char* data, std::size_t dataSize, const unsigned char* key, std::size_t keySize,
                       const unsigned char* iv, unsigned char* decrypted, std::size_t decryptedSize,
                       std::size_t* paddedSize);
} // namespace plusaes
