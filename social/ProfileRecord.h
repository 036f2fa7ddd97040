#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The social login record "profile.sav", 64 bytes: a 31-byte header (its text, then zeros), the
// remember-password flag, the user name and the password, each a zero-padded field of 16 bytes
// holding at most 15 characters. The password field holds the password sealed (ProfileSeal), or 16
// zeros when it is not remembered. Every writer of the record (the social bridge, the cross-promotion
// sign-in) goes through Encode, so no writer can keep a password in the clear.
namespace kelvo::ProfileRecord {

constexpr std::size_t kHeaderBytes = 31;
constexpr std::size_t kFieldBytes = 16;
constexpr std::size_t kRecordBytes = kHeaderBytes + 1 + 2 * kFieldBytes;
// The shortest file a reader looks at: the header and the flag.
constexpr std::size_t kShortestRecordBytes = kHeaderBytes + 1;
constexpr char kHeaderText[] = "_Kelvo_Profile_Head_V_0.0.0.1";

// The record's bytes; empty when the password is to be remembered but cannot be sealed.
std::string Encode(bool remember, const char* name, const char* password);

// Reads a record into the buffers: each zero-filled, at most size - 1 bytes copied; the password only
// when it is remembered and opens under this installation's key (else it reads as ""). False, the
// buffers untouched, for a record shorter than kShortestRecordBytes or with another header.
bool Decode(std::string_view record, char* name, std::size_t nameSize, char* password, std::size_t passwordSize);

} // namespace kelvo::ProfileRecord
