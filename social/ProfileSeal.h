#pragma once

#include <cstddef>
#include <cstdint>

// Seals the password field of the social login record so that "profile.sav" never holds it in the
// clear: the 16-byte field is one AES-128 block under the installation's key (platform::app's
// LoadInstallKey), so the record keeps its size and layout.
namespace kelvo::ProfileSeal {

constexpr std::size_t kFieldBytes = 16;

// Enciphers the field in place. False when the key cannot be had or the cipher fails; the field is
// then zero-filled so that nothing is kept in the clear.
bool Seal(uint8_t (&field)[kFieldBytes]);

// Deciphers the field in place. A field sealed under another key (a record copied from another
// installation) opens to bytes that are no zero-padded text of at most 15 characters: it is then
// refused like a missing key. False, the field zero-filled, in those cases.
bool Open(uint8_t (&field)[kFieldBytes]);

} // namespace kelvo::ProfileSeal
