/*
 * Builds and reads NTLM messages as little-endian fields at fixed offsets in a byte array.
 * NtlmBuildMessage checks its arguments, prepares a zeroed work area with the signature, lets
 * BuildNegotiate or BuildAuthenticate fill in the rest, and encodes the result. NtlmParseChallenge
 * goes the other way and yields the flags and the 8-byte challenge, which a type 3 message needs
 * in order to be built.
 */
#include "BKXPlayer/src/Online/NtlmMessage.h"

#include "BKXPlayer/src/Online/Base64.h"
#include "BKXPlayer/src/Online/NtlmResponse.h"

#include <openssl/crypto.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The longest message built is 120 + 2 * 25 = 170 bytes, well within this. The same figure bounds
// a decoded challenge message.
constexpr int kWorkAreaBytes = 1024;
constexpr uint8_t kSignature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0};
// Windows 5.1, build 2600, NTLM revision 15.
constexpr uint8_t kVersion[8] = {0x05, 0x01, 0x28, 0x0A, 0x00, 0x00, 0x00, 0x0F};
constexpr uint32_t kVersionFlag = 0x02000000;
// Receivers ignore the offset of an empty buffer; this one points past the message.
constexpr uint32_t kEmptyBufferOffset = 0x48000000;
// The head ends at 72 with the version field. The two 24-byte responses follow at 72 and 96, and
// the user name starts at 120, which is kAuthenticateHeadLength, so these values must change
// together.
constexpr int kLmOffset = 72;
constexpr int kNtOffset = 96;
// The challenge takes bytes 24 to 31, so a message must have at least 32.
constexpr int kChallengeMessageLength = 32;

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// A buffer descriptor takes 8 bytes: the length, the allocated length (the same here) and the
// offset from the message's start. Length 24 at offset 72 becomes 18 00 18 00 48 00 00 00.
void PutBuffer(uint8_t* at, uint32_t length, uint32_t offset) {
    Put16(at, length);
    Put16(at + 2, length);
    Put32(at + 4, offset);
}

int BuildNegotiate(uint8_t* message, uint32_t flags) {
    Put32(message + 8, 1);
    Put32(message + 12, flags);
    // Domain and workstation buffers stay empty (all zero).
    if ((flags & kVersionFlag) != 0) {
        std::memcpy(message + 32, kVersion, sizeof kVersion);
    }
    return ntlm::kNegotiateLength;
}

// Expects a zeroed message with its signature in place, and a user name already checked for
// length. For the user "bob" the name takes 6 bytes and the message ends at 126.
int BuildAuthenticate(uint8_t* message, uint32_t flags, const char* user, const char* password,
                      const uint8_t challenge[8]) {
    const size_t userLength = std::strlen(user);
    const uint32_t userBytes = static_cast<uint32_t>(2 * userLength);
    const uint32_t end = ntlm::kAuthenticateHeadLength + userBytes;
    Put32(message + 8, 3);
    PutBuffer(message + 12, 24, kLmOffset);
    PutBuffer(message + 20, 24, kNtOffset);
    // Only the offset of this descriptor, which begins at 28, is written. Its length stays 0 from
    // the zeroed area, as does that of the one at 44.
    Put32(message + 32, kEmptyBufferOffset);
    PutBuffer(message + 36, userBytes, ntlm::kAuthenticateHeadLength);
    Put32(message + 48, kEmptyBufferOffset);
    PutBuffer(message + 52, 0, end);
    Put32(message + 60, flags);
    if ((flags & kVersionFlag) != 0) {
        std::memcpy(message + 64, kVersion, sizeof kVersion);
    }
    if (NtlmSessionResponse(challenge, password, message + kLmOffset, message + kNtOffset) != 1) {
        return -1;
    }
    ToUnicodeLE(message + ntlm::kAuthenticateHeadLength, user, userLength);
    return static_cast<int>(end);
}

} // namespace

int NtlmBuildMessage(char* out, int capacity, int type, uint32_t flags, const char* user, const char* password,
                     const uint8_t challenge[8]) {
    // 6 is the room for "NTLM " and the terminating zero.
    if (out == nullptr || capacity < 6 || (type != 1 && type != 3)) {
        return -1;
    }
    if (type == 3 && (user == nullptr || password == nullptr || challenge == nullptr ||
                      std::strlen(user) > ntlm::kMaxUserName || std::strlen(password) > ntlm::kMaxPassword)) {
        return -1;
    }
    uint8_t message[kWorkAreaBytes] = {};
    std::memcpy(message, kSignature, sizeof kSignature);
    const int length = type == 1 ? BuildNegotiate(message, flags) : BuildAuthenticate(message, flags, user, password, challenge);
    if (length < 0) {
        OPENSSL_cleanse(message, sizeof message);
        return -1;
    }
    std::string encoded = Base64Encode(message, static_cast<size_t>(length));
    // The work area holds responses derived from the password, so it is wiped on this path and on
    // the failure path above, before any return.
    OPENSSL_cleanse(message, sizeof message);
    const size_t total = 5 + encoded.size();
    // Nothing is written to out until the whole text is known to fit, so a failed call leaves it
    // unchanged.
    if (total + 1 > static_cast<size_t>(capacity)) {
        return -1;
    }
    std::memcpy(out, "NTLM ", 5);
    std::memcpy(out + 5, encoded.data(), encoded.size());
    out[total] = '\0';
    return static_cast<int>(total);
}

int NtlmParseChallenge(const char* text, uint32_t& type, uint32_t& flags, uint8_t challenge[8]) {
    if (text == nullptr || std::strncmp(text, "NTLM ", 5) != 0) {
        return -1;
    }
    const std::vector<uint8_t> message = Base64Decode(text + 5);
    if (message.size() < kChallengeMessageLength || message.size() > kWorkAreaBytes) {
        return -1;
    }
    // The type is passed back as read, for the caller to compare. The outputs are set only after
    // the size check, so they keep their values on -1.
    type = Get32(message.data() + 8);
    flags = Get32(message.data() + 20);
    std::memcpy(challenge, message.data() + 24, 8);
    return 1;
}
