#pragma once

#include "Data/SaveSealKey.h"

#include <cstdint>

class CDataStream;

// Seals save files: the stream is padded to whole 8-byte blocks, each block is enciphered with TEA
// (32 rounds, 128-bit key, no chaining), and the CRC-32 of the enciphered bytes and a zero word follow,
// both big-endian. The key is kept protected and unprotected only for the moment of each use.
class CSaveCipher {
public:
    // A sealed stream ends with these bytes: the CRC word and the zero word.
    static constexpr int kTrailerBytes = 8;

    CSaveCipher() = default;
    ~CSaveCipher();
    CSaveCipher(const CSaveCipher&) = delete;
    CSaveCipher& operator=(const CSaveCipher&) = delete;

    // Keeps the key (protected) and makes this the process-wide cipher.
    void Init(const SaveSealKey& key);
    // Init with the bundle's key. Without one (ReadSaveSealKey logs it) no cipher is recorded, so that
    // saves are neither sealed nor opened; false then.
    bool InitFromBundle();
    // The cipher recorded by Init, or null.
    static CSaveCipher* GetInstance();

    // Enciphers (encrypt true) or deciphers the buffer in place, 8 bytes at a time. A length that is
    // negative or not a multiple of 8 is refused (false) and nothing changes.
    bool Process(bool encrypt, int length, void* buffer) const;

    // Pads, enciphers and appends the trailer, in place; the stream's size becomes a multiple of 8
    // plus 8 and its position the end. False when the stream cannot be sealed (a read-only view, a
    // stream with a write error, no room for the trailer): the caller must not write it as a save.
    bool SealStream(CDataStream& stream) const;
    // Whether the sealed stream's stored CRC matches its enciphered bytes. A size below 8 or not a
    // multiple of 8 is refused. The stream is left unchanged; the zero word is not examined.
    bool CheckStream(const CDataStream& stream) const;

private:
    static constexpr std::uint32_t kDelta = 0x9E3779B9u;

    void EncryptBlock(const std::uint32_t (&key)[4], unsigned char* block) const;
    void DecryptBlock(const std::uint32_t (&key)[4], unsigned char* block) const;

    std::uint32_t m_key[4] = {};
    std::uint32_t m_delta = 0;
};
