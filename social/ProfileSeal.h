#pragma once

#include <cstddef>
#include <cstdint>

// Seals the password field of the social login record so that "profile.sav" never holds it in the
// clear: the 16-byte field is one AES-128 block under a key made at random for this installation and
// kept in the application's Library folder ("kelvo_profile.key", readable by the owner only).
namespace kelvo::ProfileSeal {

constexpr std::size_t kFieldBytes = 16;

// Enciphers (seal true) or deciphers the field in place. False when the key cannot be made or read,
// or the cipher fails; the field is then zero-filled so that nothing half-done is kept.
bool Apply(bool seal, uint8_t (&field)[kFieldBytes]);

} // namespace kelvo::ProfileSeal
