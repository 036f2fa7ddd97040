#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace iap {

// The platform store stand-in's purchase receipt: what was bought and when, signed so that a server holding
// the same key can tell a forged receipt. Its text is
//   "product=<id>\ntransaction=<id>\ntime=<seconds>\nsignature=<64 lower-case hex digits>"
// where the signature is the HMAC-SHA256, under the key, of everything before "signature=". The key is
// made when the sandbox is set up and kept in the sandbox's "store-receipt.key" (hexadecimal).
struct Receipt {
    static constexpr const char* kKeyFileName = "store-receipt.key";
    static constexpr size_t kMaxKeyBytes = 64;
    static constexpr size_t kMaxTextBytes = 1024;

    std::string product;
    std::string transaction;
    int64_t time = 0;
    std::string signature;
};

// The signed text; without a key (empty) the signature is left empty, and no server accepts it.
std::string MakeReceipt(const std::string& product, const std::string& transaction, int64_t time,
                        const std::string& key);
// False for a text that is not a receipt (too long, a field missing, out of order or malformed).
bool ParseReceipt(std::string_view text, Receipt& receipt);
// True when the text is a receipt whose signature is the key's (compared in constant time).
bool VerifyReceipt(std::string_view text, const std::string& key, Receipt& receipt);

// The key of the sandbox folder (empty: the sandbox root); empty, with a log line, when the file is missing
// or not at most kMaxKeyBytes in hexadecimal.
std::string ReadReceiptKey(const std::string& folder);
// Writes the key into the folder; false when it cannot be written.
bool WriteReceiptKey(const std::string& folder, const std::string& key);

// Lower-case hexadecimal of the bytes, and back (false for an odd length or a non-hex digit).
std::string ToHex(std::string_view bytes);
bool FromHex(std::string_view hex, std::string& bytes);

} // namespace iap
