#pragma once

#include <cstddef>
#include <cstdint>

// The old ciphers and digests that peers of the online and social layers still require: single DES in
// ECB mode and MD4. OpenSSL 3's default provider refuses both, so they are fetched once from the legacy
// provider loaded into a private library context (the process-wide context stays untouched).

// Enciphers count 8-byte blocks in place under an 8-byte DES key (its parity bits are ignored).
// Returns 1, or 0 when blocks is null, count is below 1 or the cipher is unavailable.
int DesEcbEncrypt8(const uint8_t key[8], uint8_t* blocks, int count);
// The same under a 7-byte key, first widened to 8 bytes: the 56 key bits spread seven to a byte in
// the high bit positions, the low (parity) bit of each byte 0.
int DesEcbEncrypt7(const uint8_t key[7], uint8_t* blocks, int count);
// The 16-byte MD4 digest of the data. Returns 1, or 0 when the digest is unavailable or out is null.
int Md4Digest(const uint8_t* data, size_t length, uint8_t out[16]);
