/*
 * Reads the save key from the bundle settings and parses it strictly: either all four words are
 * good or there is no key. The log line names the setting but not its text.
 */
#include "Data/SaveSealKey.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "bkf/DebugOutput.h"

#include <charconv>

namespace {

constexpr std::size_t kDigitsPerWord = 8;

} // namespace

std::optional<SaveSealKey> ParseSaveSealKey(std::string_view text) {
    SaveSealKey key{};
    // The exact length also guarantees that each eight-digit slice below lies inside the text.
    if (text.size() != key.size() * kDigitsPerWord) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char* first = text.data() + i * kDigitsPerWord;
        const char* last = first + kDigitsPerWord;
        // from_chars takes a sign; a key word never has one.
        if (*first == '-' || *first == '+') {
            return std::nullopt;
        }
        const auto [end, error] = std::from_chars(first, last, key[i], 16);
        // Parsing "12G45678" stops at 'G' without an error, so the end must be checked too.
        if (error != std::errc() || end != last) {
            return std::nullopt;
        }
    }
    return key;
}

std::optional<SaveSealKey> ReadSaveSealKey() {
    const std::optional<SaveSealKey> key =
        ParseSaveSealKey(ServerConfigStore::Instance().GetBundleSetting(kSaveSealKeySetting));
    if (!key) {
        bkf::Printf("%s is missing or not 32 hex digits: saves are neither sealed nor opened", kSaveSealKeySetting);
    }
    return key;
}
