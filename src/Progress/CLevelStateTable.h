#pragma once

#include <array>
#include <cstdint>
#include <map>

class CDataStream;

// The level's game-wide record that its checkpoints carry: eight counters, a map from int to int and two further
// values, filled by the level code. One instance lives with the application object; its constructor publishes it
// through Get(), destroying it clears that pointer.
class CLevelStateTable {
public:
    static constexpr int kCounterCount = 8;
    // The bytes of the record around the map, and of each map entry.
    static constexpr int kFixedBytes = (kCounterCount + 1 + 2) * 4;
    static constexpr int kEntryBytes = 8;

    CLevelStateTable();
    CLevelStateTable(const CLevelStateTable&) = delete;
    CLevelStateTable& operator=(const CLevelStateTable&) = delete;
    ~CLevelStateTable();

    static CLevelStateTable* Get() { return s_instance; }

    // Counters and extras 0, the map emptied.
    void Reset();
    // All 32-bit big-endian: the counters, the entry count, each entry as key then value in ascending key order,
    // then the two extras.
    void Write(CDataStream& stream) const;
    // The same layout. The eighth counter is replaced only without keep; the entries are added to the map (a
    // repeated key keeps its last value). A count the bytes left cannot hold fails with a log line and changes
    // nothing.
    bool Read(CDataStream& stream, bool keep);

    std::array<int32_t, kCounterCount>& Counters() { return m_counters; }
    const std::array<int32_t, kCounterCount>& Counters() const { return m_counters; }
    std::map<int32_t, int32_t>& Entries() { return m_entries; }
    const std::map<int32_t, int32_t>& Entries() const { return m_entries; }
    std::array<int32_t, 2>& Extras() { return m_extras; }
    const std::array<int32_t, 2>& Extras() const { return m_extras; }

private:
    static CLevelStateTable* s_instance;

    std::array<int32_t, kCounterCount> m_counters{};
    std::map<int32_t, int32_t> m_entries;
    std::array<int32_t, 2> m_extras{};
};
