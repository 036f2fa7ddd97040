#pragma once

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>

// One position of a participant at a time of the match clock (ms).
struct PlayerPosition {
    float x;
    float y;
    float z;
    int32_t time;
};

// The recent positions of one participant, oldest first, so the server can put a participant back where a
// client saw it when it fired. A fixed ring: recording never allocates, and the oldest record makes room.
class PlayerPositionHistory {
public:
    // The session's limit for a position history: two seconds of frames at 30 a second, more than any
    // latency the rewind takes back.
    static constexpr int kCapacity = 63;

    // Adds the position at the time. A time not after the newest record's replaces it when equal, and
    // starts the history over when earlier (the match clock went back).
    void Record(const vantor::core::vector3df& position, int32_t time);
    // Adds a sample received with its own time: after the newest when it is later, else inserted in time
    // order (a time already held is dropped). The oldest sample makes room.
    void AddReceived(const PlayerPosition& sample);
    // Puts a sample into time order: before the oldest when earlier than every one, else right after the
    // last earlier sample. A sample whose time a stored one has is dropped (-1); otherwise its index.
    int Insert(const PlayerPosition& sample);
    void Clear() { m_count = 0; }
    int GetCount() const { return m_count; }
    // The i-th record, oldest first.
    const PlayerPosition& GetRecord(int index) const;

    // The position at the time: linear between the two records around it, extrapolated along the first or
    // the last two records beyond the ends; with fewer than two records, the current position given.
    vantor::core::vector3df GetPositionAt(int32_t time, const vantor::core::vector3df& current) const;

private:
    PlayerPosition& At(int index) { return m_records[static_cast<size_t>((m_first + index) % kCapacity)]; }
    void Append(const PlayerPosition& sample);
    std::array<PlayerPosition, kCapacity> m_records{};
    // Where the oldest record is, and how many there are.
    int m_first = 0;
    int m_count = 0;
};
