#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The NTLM building blocks a proxy's authentication needs: the password's UTF-16LE form and the NTLM2 session
// response to a server challenge (the NT hash from MD4, the session hash from MD5, three DES blocks).

// Writes the n bytes of text as 2n bytes, each followed by a zero byte (correct for ASCII only).
void ToUnicodeLE(uint8_t* out, const char* text, size_t n);

// The 24-byte LM and NT responses to the 8-byte server challenge with the given 8-byte client nonce.
// Returns 1, or 0 when an argument is missing or a digest is unavailable.
int NtlmSessionResponseWithNonce(const uint8_t challenge[8], const uint8_t clientNonce[8], const char* password,
                                 uint8_t lmResponse[24], uint8_t ntResponse[24]);
// The same with a fresh random client nonce for each call.
int NtlmSessionResponse(const uint8_t challenge[8], const char* password, uint8_t lmResponse[24],
                        uint8_t ntResponse[24]);
