/*
 * Builds a whole pack archive in one string from the entries collected by the chained add calls.
 * Nothing is encoded until write(), which lays out the names first, derives from their length
 * where the data starts, and then emits header, entries, names and data. Overrides replace only
 * the written numbers, never the layout.
 */
#include "tools/data/CustomPakWriter.h"

#include "Data/PackScrambleKey.h"
#include "tools/data/ScrambleBytes.h"

#include <utility>

namespace tools {

namespace {

void PutBigEndian32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(value >> shift));
    }
}

} // namespace

CustomPakWriter& CustomPakWriter::add(const std::string& name, const std::string& content, bool scrambled) {
    Entry entry;
    entry.name = name;
    entry.content = content;
    entry.scrambled = scrambled;
    return add(std::move(entry));
}

CustomPakWriter& CustomPakWriter::add(Entry entry) {
    m_entries.push_back(std::move(entry));
    return *this;
}

CustomPakWriter& CustomPakWriter::setEntryCount(int32_t count) {
    m_entryCount = count;
    return *this;
}

CustomPakWriter& CustomPakWriter::setNameTableBounds(uint32_t start, uint32_t end) {
    m_nameTableStart = start;
    m_nameTableEnd = end;
    return *this;
}

CustomPakWriter& CustomPakWriter::dropLastTerminator() {
    m_dropLastTerminator = true;
    return *this;
}

std::string CustomPakWriter::write() const {
    std::string names;
    std::vector<uint32_t> nameOffsets;
    for (const Entry& entry : m_entries) {
        nameOffsets.push_back(static_cast<uint32_t>(names.size()));
        // Each name starts again from the seed, and its zero byte is added after scrambling, so it
        // stays a plain zero.
        names += ScrambleBytes(entry.name, PackScramble::kSeed);
        names.push_back('\0');
    }
    // Has to happen before dataStart is computed, so that the data follows the shortened table
    // directly.
    if (m_dropLastTerminator && !names.empty()) {
        names.pop_back();
    }

    // Entries "a" and "bc" give tableStart 16 + 32 = 48 and a 5-byte table, so dataStart is 53.
    const auto tableStart = static_cast<uint32_t>(16 + 16 * m_entries.size());
    const auto dataStart = tableStart + static_cast<uint32_t>(names.size());
    std::string out;
    out.append(kCustomPakTag, 4);
    PutBigEndian32(out, m_nameTableEnd.value_or(dataStart));
    PutBigEndian32(out, m_nameTableStart.value_or(tableStart));
    PutBigEndian32(out, static_cast<uint32_t>(m_entryCount.value_or(static_cast<int32_t>(m_entries.size()))));

    uint32_t dataOffset = dataStart;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        PutBigEndian32(out, entry.offset.value_or(dataOffset));
        PutBigEndian32(out, entry.size.value_or(static_cast<uint32_t>(entry.content.size())));
        PutBigEndian32(out, entry.nameOffset.value_or(nameOffsets[i]));
        PutBigEndian32(out, entry.scrambled ? 1u : 0u);
        // Advances by the real content size even when offset or size is overridden, so a damaged
        // entry does not shift the later ones. Scrambling keeps the length.
        dataOffset += static_cast<uint32_t>(entry.content.size());
    }
    out += names;
    for (const Entry& entry : m_entries) {
        out += entry.scrambled ? ScrambleBytes(entry.content, PackScramble::kSeed) : entry.content;
    }
    return out;
}

} // namespace tools
