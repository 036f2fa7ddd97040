#pragma once

#include <cstddef>
#include <cstdint>

// Seals the password field of the social login record so that "profile.sav" never holds it in the
// clear and a changed record is noticed: AES-128-GCM under the installation's key (platform::app's
// LoadInstallKey), a fresh nonce per seal, and the record's bytes before the field (header, flag, name)
// authenticated with it. Records of the first layout held the field as one AES-128 block (ECB, nothing
// authenticated); OpenUnauthenticatedBlock reads those once, so that they can be sealed anew.
namespace kelvo::ProfileSeal {

// The password as the record holds it: the text, zero-padded.
constexpr std::size_t kFieldBytes = 16;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// nonce, ciphertext, tag
constexpr std::size_t kSealedBytes = kNonceBytes + kFieldBytes + kTagBytes;

// Seals the field, binding the bound bytes to it. False when the key cannot be had or the cipher
// fails; the sealed bytes are then zero-filled so that nothing is kept in the clear.
bool Seal(const uint8_t (&field)[kFieldBytes], const uint8_t* bound, std::size_t boundBytes,
          uint8_t (&sealed)[kSealedBytes]);

// Opens sealed bytes made by Seal with the same bound bytes. False, the field zero-filled, when the key
// cannot be had, the record was sealed under another key (copied from another installation) or any
// byte of it or of the bound bytes changed.
bool Open(const uint8_t (&sealed)[kSealedBytes], const uint8_t* bound, std::size_t boundBytes,
          uint8_t (&field)[kFieldBytes]);

// Deciphers a field of the first layout in place. A field sealed under another key opens to bytes that
// are no zero-padded text: it is then refused like a missing key. False, the field zero-filled, in
// those cases.
bool OpenUnauthenticatedBlock(uint8_t (&field)[kFieldBytes]);

} // namespace kelvo::ProfileSeal
