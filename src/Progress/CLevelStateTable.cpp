/*
 * Moves the level state table to and from a byte stream and publishes its single instance. Reading
 * parses into locals first and commits only once the entry count has passed its check, so a
 * refused stream leaves the live table untouched.
 */
#include "Progress/CLevelStateTable.h"

#include "Data/CDataStream.h"

#include "bkf/DebugOutput.h"

#include <vector>

CLevelStateTable* CLevelStateTable::s_instance = nullptr;

CLevelStateTable::CLevelStateTable() {
    s_instance = this;
}

CLevelStateTable::~CLevelStateTable() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CLevelStateTable::Reset() {
    m_counters.fill(0);
    m_entries.clear();
    m_extras.fill(0);
}

void CLevelStateTable::Write(CDataStream& stream) const {
    for (const int32_t counter : m_counters) {
        stream.WriteInt(counter);
    }
    stream.WriteInt(static_cast<int>(m_entries.size()));
    for (const auto& [key, value] : m_entries) {
        stream.WriteInt(key);
        stream.WriteInt(value);
    }
    for (const int32_t extra : m_extras) {
        stream.WriteInt(extra);
    }
}

bool CLevelStateTable::Read(CDataStream& stream, bool keep) {
    // The fixed part is (8 + 1 + 2) * 4 = 44 bytes, so even a record with an empty map needs that
    // much.
    const int available = stream.GetSize() - stream.GetPosition();
    if (available < kFixedBytes) {
        bkf::Printf("[level] state table cut short: %d bytes", available);
        return false;
    }
    std::array<int32_t, kCounterCount> counters{};
    for (int32_t& counter : counters) {
        counter = stream.ReadInt();
    }
    const int32_t count = stream.ReadInt();
    // The entries and the two extras must fit what is left.
    const int left = stream.GetSize() - stream.GetPosition() - 2 * 4;
    // Dividing avoids the overflow that count * 8 could cause; with 20 bytes left, 20 / 8 = 2
    // entries pass.
    if (count < 0 || count > left / kEntryBytes) {
        bkf::Printf("[level] state table of %d entries in %d bytes refused", count, left);
        return false;
    }
    std::vector<std::pair<int32_t, int32_t>> entries(static_cast<size_t>(count));
    for (auto& [key, value] : entries) {
        key = stream.ReadInt();
        value = stream.ReadInt();
    }
    const int32_t first = stream.ReadInt();
    const int32_t second = stream.ReadInt();
    // Taken before the assignment overwrites the whole array.
    const int32_t kept = m_counters[kCounterCount - 1];
    m_counters = counters;
    if (keep) {
        m_counters[kCounterCount - 1] = kept;
    }
    // No clear comes first, so keys missing from the stream keep their present values.
    for (const auto& [key, value] : entries) {
        m_entries[key] = value;
    }
    m_extras = {first, second};
    return true;
}
