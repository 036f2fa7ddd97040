#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Writes the game's pack archives (".bka") in memory, in the layout the game's pack reader reads:
// a 16-byte header ("BKA1", the end and the start of the name table, the entry count), the entries,
// the name table (every name scrambled, each followed by a zero byte) and the entries' data in the
// order added. All numbers are big-endian. The overrides let tests write damaged packs.
class CustomPakWriter {
public:
    struct Entry {
        std::string name;
        std::string content;
        bool scrambled = false; // the data is stored scrambled too
        // Written in place of the true values when set.
        std::optional<uint32_t> offset;
        std::optional<uint32_t> size;
        std::optional<uint32_t> nameOffset;
    };

    CustomPakWriter& add(const std::string& name, const std::string& content, bool scrambled = false);
    CustomPakWriter& add(Entry entry);
    // Written in place of the true entry count.
    CustomPakWriter& setEntryCount(int32_t count);
    // Written in place of header words 2 and 1 (their difference is the name table's length).
    CustomPakWriter& setNameTableBounds(uint32_t start, uint32_t end);
    // The zero byte after the last name is left out (the table is one byte shorter).
    CustomPakWriter& dropLastTerminator();

    std::string write() const;

private:
    std::vector<Entry> m_entries;
    std::optional<int32_t> m_entryCount;
    std::optional<uint32_t> m_nameTableStart;
    std::optional<uint32_t> m_nameTableEnd;
    bool m_dropLastTerminator = false;
};

// The pack's first header word.
inline constexpr char kCustomPakTag[] = "BKA1";

} // namespace tools
