#pragma once

#include <cstdint>

namespace sonq {

class SonqEngineInternal;

// What the game holds of an engine object: its id, the cache of where the object was last found and the
// object itself. An invalid handle has the id -1 in both halves and every other field 0. Two handles are
// equal when their ids are.
class Handle {
public:
    static constexpr uint64_t kInvalidId = ~uint64_t{0};

    Handle() = default;
    virtual ~Handle() = default;
    Handle(const Handle&) = default;
    Handle& operator=(const Handle&) = default;

    uint64_t GetId() const { return m_id; }
    void* GetObject() const { return m_object; }
    bool IsInvalid() const { return m_id == kInvalidId; }
    bool operator==(const Handle& other) const { return m_id == other.m_id; }

protected:
    uint64_t m_id = kInvalidId;
    uint32_t m_generation = 0;
    int32_t m_bucket = 0;
    void* m_object = nullptr;
    SonqEngineInternal** m_engine = nullptr;
};

// A loaded sound.
class DataHandle : public Handle {};

// A playing (or paused, or finished) voice of a loaded sound.
class EmitterHandle : public Handle {};

} // namespace sonq
