#include "Multiplayer/PlayerPositionHistory.h"

using vantor::core::vector3df;

namespace {

vector3df ToVector(const PlayerPosition& record) {
    return {record.x, record.y, record.z};
}

// The point at the time on the line through two records of different times.
vector3df Along(const PlayerPosition& from, const PlayerPosition& to, int32_t time) {
    const float span = static_cast<float>(static_cast<int64_t>(to.time) - from.time);
    const float fraction = static_cast<float>(static_cast<int64_t>(time) - from.time) / span;
    return ToVector(from) + (ToVector(to) - ToVector(from)) * fraction;
}

} // namespace

const PlayerPosition& PlayerPositionHistory::GetRecord(int index) const {
    return m_records[static_cast<size_t>((m_first + index) % kCapacity)];
}

void PlayerPositionHistory::Record(const vector3df& position, int32_t time) {
    const PlayerPosition record{position.X, position.Y, position.Z, time};
    if (m_count > 0) {
        const int newest = (m_first + m_count - 1) % kCapacity;
        if (m_records[static_cast<size_t>(newest)].time == time) {
            m_records[static_cast<size_t>(newest)] = record;
            return;
        }
        if (m_records[static_cast<size_t>(newest)].time > time) {
            m_count = 0;
        }
    }
    Append(record);
}

void PlayerPositionHistory::Append(const PlayerPosition& sample) {
    if (m_count == kCapacity) {
        m_first = (m_first + 1) % kCapacity;
        --m_count;
    }
    At(m_count) = sample;
    ++m_count;
}

void PlayerPositionHistory::AddReceived(const PlayerPosition& sample) {
    // A time already held goes through the insertion too, which drops it: two samples of one time would
    // leave the rewind nothing to interpolate over.
    if (m_count > 0 && sample.time <= GetRecord(m_count - 1).time) {
        Insert(sample);
        return;
    }
    Append(sample);
}

int PlayerPositionHistory::Insert(const PlayerPosition& sample) {
    int place = 0;
    while (place < m_count && GetRecord(place).time < sample.time) {
        ++place;
    }
    if (place < m_count && GetRecord(place).time == sample.time) {
        return -1;
    }
    if (m_count == kCapacity) {
        // Full: the oldest goes, unless the new sample would be older still.
        if (place == 0) {
            return -1;
        }
        m_first = (m_first + 1) % kCapacity;
        --m_count;
        --place;
    }
    for (int i = m_count; i > place; --i) {
        At(i) = GetRecord(i - 1);
    }
    At(place) = sample;
    ++m_count;
    return place;
}

vector3df PlayerPositionHistory::GetPositionAt(int32_t time, const vector3df& current) const {
    if (m_count < 2) {
        return current;
    }
    // Times strictly increase, so neighbouring records never share a time. Before the first record and
    // after the last, the line of the two end records goes on.
    int later = 1;
    while (later < m_count - 1 && GetRecord(later).time < time) {
        ++later;
    }
    return Along(GetRecord(later - 1), GetRecord(later), time);
}
