#pragma once

#include <cstddef>
#include <string>

namespace bkwt {

// The library's text codecs. They hold no state and take no lock: any thread may call them.

// Appends the standard base64 of the bytes (RFC 4648, with padding, no line breaks) to the target,
// which is not cleared first. False, and nothing appended, for missing bytes or a length of 0.
bool EncodeBase64(const void* bytes, std::size_t length, std::string& target);

// The bytes DecodeWebBase64 writes for the text: with n the symbols before any trailing '=',
// 3 * (n / 4), plus 1 when n % 4 is 2, plus 2 when it is 3.
std::size_t GetWebBase64DecodedSize(const std::string& text);

// Decodes the e-commerce server's base64-style text (WebBase64Alphabet.h) into the output, which holds
// GetWebBase64DecodedSize bytes. Each group of four symbols a, b, c, d gives the 24-bit number
// a + 64b + 4096c + 262144d as three bytes, low byte first; a final pair gives one byte, a final
// triple two; a single left-over symbol gives nothing. Answers the bytes written: 0 for a missing
// output, and 0 with nothing written when a symbol lies outside the alphabet.
std::size_t DecodeWebBase64(const std::string& text, void* output);

// Appends the percent-encoding of the text (RFC 3986: unreserved characters unchanged, any other byte
// "%XX" in upper-case hexadecimal) to the target, which is not cleared first. False only when the
// text cannot be encoded (too long, or no memory), and then nothing is appended.
bool EscapeUrl(const std::string& text, std::string& target);

// Writes the MD5 digest of the bytes as 32 upper-case hexadecimal characters into the output, which
// holds at least 32 bytes; no terminating zero is written. False for missing bytes or output, or a
// length of 0.
bool ComputeMd5Hex(const void* bytes, std::size_t length, char* output);

} // namespace bkwt
