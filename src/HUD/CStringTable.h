#pragma once

#include "HUD/CStringKeyIndex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::io {
class IReadFile;
}

// One table of localised texts, loaded from sets of three files: the texts (0-terminated UTF-8, back to
// back), their offsets and their "STR_" keys. Texts are handed out by index (global to the table: a second
// set of files continues the numbering of the first) or by key, as pointers into one contiguous buffer.
class CStringTable {
public:
    CStringTable() = default;
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;
    ~CStringTable() = default;

    // Appends the texts, offsets and keys of the three files: 0 on success, -1 (with a log line) for a file
    // set that is cut, counts no texts, or whose offsets or keys pass the data; the table is then as it was.
    // A keys file that is empty or counts no keys adds none and is no failure.
    int Load(vantor::io::IReadFile& texts, vantor::io::IReadFile& offsets, vantor::io::IReadFile& keys);
    // Clear, then Load.
    int Reload(vantor::io::IReadFile& texts, vantor::io::IReadFile& offsets, vantor::io::IReadFile& keys);
    void Clear();

    // The 0-terminated text of the index; "" for an index the table does not hold.
    const char* GetString(int index) const;
    // The index of the key ("STR_" is put before a key that does not start with it), compared exactly;
    // the first index of that key, or -1.
    int GetIndexByKey(const char* key) const;
    // Copies the key of the index into the buffer: at most size bytes, the last of them 0, and one trailing
    // blank of a non-empty copy removed. "" for an index without a key; nothing written for size 0.
    void GetKeyName(int index, char* buffer, size_t size) const;

    int GetStringCount() const { return static_cast<int>(m_offsets.size()); }
    int GetKeyCount() const { return static_cast<int>(m_keys.size()); }
    size_t GetTextSize() const { return m_textSize; }

private:
    // The texts of every file loaded, back to back, and one 0 byte past them so that the last text ends
    // even when its file did not end it.
    std::vector<char> m_texts{'\0'};
    size_t m_textSize = 0;
    std::vector<uint32_t> m_offsets;
    std::vector<std::string> m_keys;
    // Each key's first index, so that a lookup does not compare every key.
    CStringKeyIndex m_keyIndex;
};
