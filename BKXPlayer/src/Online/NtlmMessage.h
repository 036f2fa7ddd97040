#pragma once

#include <cstdint>

// The NTLM messages a proxy's authentication exchanges: the negotiate message (type 1) and the
// authenticate message (type 3) written as "NTLM " and their base64 form, and the challenge (type 2) read.
namespace ntlm {

constexpr uint32_t kNegotiateFlags = 0xA2088207;
constexpr uint32_t kAuthenticateFlags = 0xA2888205;
constexpr int kNegotiateLength = 40;
constexpr int kAuthenticateHeadLength = 120;
// The longest user name and password the message's work area takes.
constexpr int kMaxUserName = 25;
constexpr int kMaxPassword = 64;

} // namespace ntlm

// Writes "NTLM " and the base64 form of a type 1 or type 3 message into out; returns the text's length,
// or -1 when the type is unknown, a type 3 lacks its user, password or challenge, either is too long,
// or the text would not fit capacity (with its terminating zero).
int NtlmBuildMessage(char* out, int capacity, int type, uint32_t flags, const char* user, const char* password,
                     const uint8_t challenge[8]);
// Reads a challenge message from a text beginning "NTLM ": 1, or -1 when the text does not begin so or
// the decoded message is too short to hold the challenge.
int NtlmParseChallenge(const char* text, uint32_t& type, uint32_t& flags, uint8_t challenge[8]);
