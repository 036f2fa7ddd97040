#include "social/ProfileRecord.h"

#include "social/ProfileSeal.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kelvo::ProfileRecord {

namespace {

static_assert(kRecordBytes == 64, "the record keeps its size");
static_assert(sizeof(kHeaderText) <= kHeaderBytes, "the header text and its zero fit the header");
static_assert(kFieldBytes == ProfileSeal::kFieldBytes, "the password field is one sealed block");

constexpr std::size_t kFlagOffset = kHeaderBytes;
constexpr std::size_t kNameOffset = kFlagOffset + 1;
constexpr std::size_t kPasswordOffset = kNameOffset + kFieldBytes;

// The text cut to 15 characters, zero-padded to the field.
void FillField(uint8_t (&field)[kFieldBytes], const char* text) {
    std::memset(field, 0, sizeof(field));
    if (text != nullptr) {
        std::memcpy(field, text, strnlen(text, kFieldBytes - 1));
    }
}

// The field's text into the buffer: at most size - 1 bytes, the rest zeros.
void CopyOut(const uint8_t (&field)[kFieldBytes], char* buffer, std::size_t size) {
    std::memset(buffer, 0, size);
    const std::size_t length = strnlen(reinterpret_cast<const char*>(field), kFieldBytes);
    std::memcpy(buffer, field, std::min(length, size - 1));
}

} // namespace

std::string Encode(bool remember, const char* name, const char* password) {
    uint8_t nameField[kFieldBytes];
    uint8_t passwordField[kFieldBytes];
    FillField(nameField, name);
    FillField(passwordField, remember ? password : nullptr);
    if (remember && !ProfileSeal::Seal(passwordField)) {
        return std::string();
    }
    std::string record(kRecordBytes, '\0');
    std::memcpy(record.data(), kHeaderText, sizeof(kHeaderText));
    record[kFlagOffset] = static_cast<char>(remember ? 1 : 0);
    std::memcpy(record.data() + kNameOffset, nameField, kFieldBytes);
    std::memcpy(record.data() + kPasswordOffset, passwordField, kFieldBytes);
    return record;
}

bool Decode(std::string_view record, char* name, std::size_t nameSize, char* password, std::size_t passwordSize) {
    if (name == nullptr || nameSize == 0 || password == nullptr || passwordSize == 0) {
        return false;
    }
    if (record.size() < kShortestRecordBytes || strnlen(record.data(), kHeaderBytes) != sizeof(kHeaderText) - 1 ||
        std::memcmp(record.data(), kHeaderText, sizeof(kHeaderText) - 1) != 0) {
        return false;
    }
    // A short record reads as if zero-filled to its full size.
    uint8_t bytes[kRecordBytes] = {};
    std::memcpy(bytes, record.data(), std::min(record.size(), kRecordBytes));
    uint8_t nameField[kFieldBytes];
    uint8_t passwordField[kFieldBytes] = {};
    std::memcpy(nameField, bytes + kNameOffset, kFieldBytes);
    nameField[kFieldBytes - 1] = 0;
    if (bytes[kFlagOffset] != 0) {
        std::memcpy(passwordField, bytes + kPasswordOffset, kFieldBytes);
        // Sealed under another key (or not at all): the name stays, the password reads as "".
        ProfileSeal::Open(passwordField);
    }
    CopyOut(nameField, name, nameSize);
    CopyOut(passwordField, password, passwordSize);
    OPENSSL_cleanse(passwordField, sizeof(passwordField));
    OPENSSL_cleanse(bytes, sizeof(bytes));
    return true;
}

} // namespace kelvo::ProfileRecord
