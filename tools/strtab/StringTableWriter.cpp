/*
 * Packs texts and their keys into three byte strings: the texts, their end positions and the keys.
 * Input is checked as it is packed, and a throw discards the partial result.
 */
#include "tools/strtab/StringTableWriter.h"

#include <stdexcept>

namespace tools {

namespace {

void Put16(std::string& out, size_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

} // namespace

StringTableFiles WriteStringTable(const std::vector<std::string>& texts, const std::vector<std::string>& keys) {
    if (texts.empty() || texts.size() > kMaxStringTableCount || keys.size() > kMaxStringTableCount) {
        throw std::invalid_argument("a string table holds 1 to 32767 texts and at most 32767 keys");
    }
    StringTableFiles files;
    Put16(files.offsets, texts.size());
    for (const std::string& text : texts) {
        if (text.find('\0') != std::string::npos) {
            throw std::invalid_argument("a table text cannot hold a 0 byte");
        }
        files.texts += text;
        files.texts.push_back('\0');
        // Taken after the terminator is appended: "ab" and "c" give positions 3 and 5, behind the
        // count 2. The first text's start, 0, is not written.
        Put16(files.offsets, files.texts.size());
    }
    Put16(files.keys, keys.size());
    for (const std::string& key : keys) {
        if (key.size() > kMaxStringTableCount) {
            throw std::invalid_argument("a table key is at most 32767 bytes");
        }
        Put16(files.keys, key.size());
        files.keys += key;
    }
    return files;
}

} // namespace tools
