/*
 * Builds, parses and checks signed receipts, and stores their key as hexadecimal text. MakeReceipt
 * and VerifyReceipt both go through Sign, over the same bytes: the three field lines up to the
 * signature field. VerifyReceipt first has ParseReceipt take the text apart, then computes the
 * signature again and compares. An empty key stands for no key: nothing is signed with it and no
 * receipt verifies under it.
 */
#include "platform/store/Receipt.h"

#include "platform/app/NSBundle.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace iap {

namespace {

constexpr std::string_view kSignatureField = "signature=";

// An empty result means no signature, for an empty key or a failed HMAC. Otherwise the 32 digest
// bytes become 64 hex digits.
std::string Sign(std::string_view body, const std::string& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (key.empty() ||
        HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(body.data()), body.size(), digest, &length) == nullptr) {
        return std::string();
    }
    return ToHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// The order here must match the TakeField calls in ParseReceipt, and these exact bytes are what
// gets signed.
std::string Body(const std::string& product, const std::string& transaction, int64_t time) {
    return "product=" + product + "\ntransaction=" + transaction + "\ntime=" + std::to_string(time) + "\n";
}

// Takes the line "<name>=<value>\n" off the front of the text.
bool TakeField(std::string_view& text, std::string_view name, std::string& value) {
    // The size test comes before the index, as a text equal to the name has no character after it.
    if (text.substr(0, name.size()) != name || text.size() <= name.size() || text[name.size()] != '=') {
        return false;
    }
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        return false;
    }
    value = std::string(text.substr(name.size() + 1, end - name.size() - 1));
    text.remove_prefix(end + 1);
    return true;
}

std::string KeyPath(const std::string& folder) {
    return (folder.empty() ? platform::app::NSHomeDirectory() : folder) + "/" + Receipt::kKeyFileName;
}

} // namespace

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and index outside the
        // digits; 0xAF gives 10 and 15, so "af".
        const auto value = static_cast<unsigned char>(byte);
        hex += kDigits[value >> 4];
        hex += kDigits[value & 15];
    }
    return hex;
}

bool FromHex(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    // Kept aside so that a bad digit leaves the caller's bytes unchanged. An empty text decodes to
    // empty bytes and succeeds.
    std::string decoded;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        decoded += static_cast<char>(high * 16 + low);
    }
    bytes = std::move(decoded);
    return true;
}

std::string MakeReceipt(const std::string& product, const std::string& transaction, int64_t time,
                        const std::string& key) {
    const std::string body = Body(product, transaction, time);
    return body + std::string(kSignatureField) + Sign(body, key);
}

bool ParseReceipt(std::string_view text, Receipt& receipt) {
    if (text.size() > Receipt::kMaxTextBytes) {
        return false;
    }
    Receipt parsed;
    std::string time;
    if (!TakeField(text, "product", parsed.product) || !TakeField(text, "transaction", parsed.transaction) ||
        !TakeField(text, "time", time) || text.substr(0, kSignatureField.size()) != kSignatureField) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    parsed.time = std::strtoll(time.c_str(), &end, 10);
    if (time.empty() || errno != 0 || *end != '\0') {
        return false;
    }
    // Takes the rest of the text as it is, with no check of its length or digits; a parsed receipt
    // is not yet a verified one.
    parsed.signature = std::string(text.substr(kSignatureField.size()));
    receipt = std::move(parsed);
    return true;
}

bool VerifyReceipt(std::string_view text, const std::string& key, Receipt& receipt) {
    if (!ParseReceipt(text, receipt)) {
        return false;
    }
    // Searches from the end, as a product id may itself hold "signature=". The receipt is already
    // filled by now, even if the comparison then fails.
    const std::string expected = Sign(text.substr(0, text.rfind(kSignatureField)), key);
    // CRYPTO_memcmp reads expected.size() bytes from both sides, so the sizes must agree first.
    // Without the empty test, an unsigned receipt would match an empty key.
    return !expected.empty() && expected.size() == receipt.signature.size() &&
           CRYPTO_memcmp(expected.data(), receipt.signature.data(), expected.size()) == 0;
}

std::string ReadReceiptKey(const std::string& folder) {
    const std::string path = KeyPath(folder);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "[store] no receipt key at %s: receipts go unsigned\n", path.c_str());
        return std::string();
    }
    // Room for 64 * 2 = 128 digits and a two-byte line ending, 130 in all; a 129th digit is still
    // read and then refused by the size test.
    std::string hex(Receipt::kMaxKeyBytes * 2 + 2, '\0');
    file.read(hex.data(), static_cast<std::streamsize>(hex.size()));
    hex.resize(static_cast<size_t>(file.gcount()));
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) {
        hex.pop_back();
    }
    std::string key;
    if (hex.size() > Receipt::kMaxKeyBytes * 2 || !FromHex(hex, key)) {
        std::fprintf(stderr, "[store] %s refused: not a key of at most %zu bytes in hexadecimal\n", path.c_str(),
                     Receipt::kMaxKeyBytes);
        return std::string();
    }
    return key;
}

bool WriteReceiptKey(const std::string& folder, const std::string& key) {
    std::ofstream file(KeyPath(folder), std::ios::binary | std::ios::trunc);
    file << ToHex(key) << "\n";
    return static_cast<bool>(file);
}

} // namespace iap
