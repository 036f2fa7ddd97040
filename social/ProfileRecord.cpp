/*
 * Writes and reads the login record as a fixed run of bytes. Encode lays out header, flag and name
 * first and then seals the password together with those bytes, so the order of its steps matters.
 * Decode tells the two layouts apart by their header text, opens the password if the flag is set
 * and copies both fields out as zero-ended strings.
 */
#include "social/ProfileRecord.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kelvo::ProfileRecord {

namespace {

static_assert(kRecordBytes == 92, "the record keeps its size");
static_assert(sizeof(kHeaderText) <= kHeaderBytes, "the header text and its zero fit the header");
static_assert(sizeof(kHeaderText) == sizeof(kFirstLayoutHeaderText), "both headers are told apart by their text");
static_assert(kFieldBytes == ProfileSeal::kFieldBytes, "the sealed password is one field");

// The offsets come to 31 for the flag, 32 for the name and 48 for the sealed password, whose 44
// bytes end the record at 92.
constexpr std::size_t kFlagOffset = kHeaderBytes;
constexpr std::size_t kNameOffset = kFlagOffset + 1;
constexpr std::size_t kSealedOffset = kNameOffset + kFieldBytes;
// The first layout: 16-byte fields of at most 15 characters, the password one cipher block.
constexpr std::size_t kFirstLayoutFieldBytes = 16;
constexpr std::size_t kFirstLayoutPasswordOffset = kNameOffset + kFirstLayoutFieldBytes;

// The text cut to the field, zero-padded.
void FillField(uint8_t (&field)[kFieldBytes], const char* text) {
    std::memset(field, 0, sizeof(field));
    if (text != nullptr) {
        // A text of 16 or more characters fills the field with no ending zero, so readers must
        // bound their search by the field's size.
        std::memcpy(field, text, strnlen(text, kFieldBytes));
    }
}

// The field's text into the buffer: at most size - 1 bytes, the rest zeros.
void CopyOut(const uint8_t* field, std::size_t fieldBytes, char* buffer, std::size_t size) {
    std::memset(buffer, 0, size);
    const std::size_t length = strnlen(reinterpret_cast<const char*>(field), fieldBytes);
    // The size must not be 0, or size - 1 would wrap; Decode checks this. A 16-character field
    // fits whole in a 17-byte buffer, while an 8-byte one gets 7 characters and a zero.
    std::memcpy(buffer, field, std::min(length, size - 1));
}

bool HasHeader(std::string_view record, const char (&text)[sizeof(kHeaderText)]) {
    // Reads up to 31 bytes, so the record must hold that many. A zero must follow the 29
    // characters at once: a longer text with the same start does not match.
    return strnlen(record.data(), kHeaderBytes) == sizeof(text) - 1 &&
           std::memcmp(record.data(), text, sizeof(text) - 1) == 0;
}

void DecodeFirstLayout(std::string_view record, char* name, std::size_t nameSize, char* password,
                       std::size_t passwordSize) {
    // A short record reads as if zero-filled to its full size.
    uint8_t bytes[kFirstLayoutRecordBytes] = {};
    std::memcpy(bytes, record.data(), std::min(record.size(), kFirstLayoutRecordBytes));
    uint8_t passwordField[kFirstLayoutFieldBytes] = {};
    if (bytes[kFlagOffset] != 0) {
        std::memcpy(passwordField, bytes + kFirstLayoutPasswordOffset, kFirstLayoutFieldBytes);
        // Sealed under another key (or not at all): the name stays, the password reads as "".
        ProfileSeal::OpenUnauthenticatedBlock(passwordField);
    }
    // Names of this layout have at most 15 characters, so the field's last byte is not read.
    CopyOut(bytes + kNameOffset, kFirstLayoutFieldBytes - 1, name, nameSize);
    CopyOut(passwordField, kFirstLayoutFieldBytes, password, passwordSize);
    OPENSSL_cleanse(passwordField, sizeof(passwordField));
    OPENSSL_cleanse(bytes, sizeof(bytes));
}

} // namespace

std::string Encode(bool remember, const char* name, const char* password) {
    std::string record(kRecordBytes, '\0');
    uint8_t* const bytes = reinterpret_cast<uint8_t*>(record.data());
    std::memcpy(bytes, kHeaderText, sizeof(kHeaderText));
    bytes[kFlagOffset] = remember ? 1 : 0;
    uint8_t nameField[kFieldBytes];
    FillField(nameField, name);
    std::memcpy(bytes + kNameOffset, nameField, kFieldBytes);
    if (remember) {
        uint8_t passwordField[kFieldBytes];
        uint8_t sealed[ProfileSeal::kSealedBytes];
        FillField(passwordField, password);
        // Takes the 48 bytes before the sealed part as they now stand, so the header, flag and
        // name must be final by here.
        const bool done = ProfileSeal::Seal(passwordField, bytes, kSealedOffset, sealed);
        // Wiped before the result is looked at, so that the field is cleared on the failing path
        // too.
        OPENSSL_cleanse(passwordField, sizeof(passwordField));
        if (!done) {
            return std::string();
        }
        std::memcpy(bytes + kSealedOffset, sealed, sizeof(sealed));
    }
    return record;
}

bool Decode(std::string_view record, char* name, std::size_t nameSize, char* password, std::size_t passwordSize,
            bool* firstLayout) {
    // The shortest size, 32, also covers the header bytes HasHeader reads. Both refusals come
    // before any buffer is written.
    if (name == nullptr || nameSize == 0 || password == nullptr || passwordSize == 0 ||
        record.size() < kShortestRecordBytes) {
        return false;
    }
    if (HasHeader(record, kFirstLayoutHeaderText)) {
        DecodeFirstLayout(record, name, nameSize, password, passwordSize);
        if (firstLayout != nullptr) {
            *firstLayout = true;
        }
        return true;
    }
    if (!HasHeader(record, kHeaderText) || record.size() != kRecordBytes) {
        return false;
    }
    const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(record.data());
    uint8_t passwordField[kFieldBytes] = {};
    if (bytes[kFlagOffset] != 0) {
        uint8_t sealed[ProfileSeal::kSealedBytes];
        std::memcpy(sealed, bytes + kSealedOffset, sizeof(sealed));
        // Sealed under another key, or changed: the name stays, the password reads as "".
        ProfileSeal::Open(sealed, bytes, kSealedOffset, passwordField);
    }
    CopyOut(bytes + kNameOffset, kFieldBytes, name, nameSize);
    CopyOut(passwordField, kFieldBytes, password, passwordSize);
    OPENSSL_cleanse(passwordField, sizeof(passwordField));
    if (firstLayout != nullptr) {
        *firstLayout = false;
    }
    return true;
}

} // namespace kelvo::ProfileRecord
