#pragma once

#include "social/LoginLimits.h"
#include "social/ProfileSeal.h"

#include <cstddef>
#include <string>
#include <string_view>

// The social login record "profile.sav": a 31-byte header (its text, then zeros), the
// remember-password flag, the user name (a zero-padded field of kLoginTextChars bytes) and the sealed
// password (ProfileSeal: the zero-padded password sealed with the bytes before it), or zeros when it is
// not remembered. Every writer of the record (the social bridge, the cross-promotion sign-in) goes
// through Encode, so no writer can keep a password in the clear.
//
// Records of the first layout (64 bytes, header "_Kelvo_Profile_Head_V_0.0.0.1", 15 characters a
// field, the password one unauthenticated block) still read, so that the reader can write them anew.
namespace kelvo::ProfileRecord {

constexpr std::size_t kHeaderBytes = 31;
constexpr std::size_t kFieldBytes = kLoginTextChars;
constexpr std::size_t kRecordBytes = kHeaderBytes + 1 + kFieldBytes + ProfileSeal::kSealedBytes;
constexpr char kHeaderText[] = "_Kelvo_Profile_Head_V_0.0.0.2";

constexpr std::size_t kFirstLayoutRecordBytes = kHeaderBytes + 1 + 2 * 16;
constexpr char kFirstLayoutHeaderText[] = "_Kelvo_Profile_Head_V_0.0.0.1";
// The shortest first-layout file a reader looks at: the header and the flag (the rest reads as zeros).
constexpr std::size_t kShortestRecordBytes = kHeaderBytes + 1;

// The record's bytes; empty when the password is to be remembered but cannot be sealed.
std::string Encode(bool remember, const char* name, const char* password);

// Reads a record into the buffers: each zero-filled, at most size - 1 bytes copied; the password only
// when it is remembered and opens under this installation's key unchanged (else it reads as "").
// firstLayout, when given, tells a record of the first layout. False, the buffers untouched, for a
// record of neither layout (another header, a cut record of the current layout, one shorter than
// kShortestRecordBytes).
bool Decode(std::string_view record, char* name, std::size_t nameSize, char* password, std::size_t passwordSize,
            bool* firstLayout = nullptr);

} // namespace kelvo::ProfileRecord
