#pragma once

#include "lumet/SParticle.h"

#include <cstdint>

class CParticlePool;

namespace lumet {

class CEmitterInstance;

// The particle records of one emitter: a block of the effects manager's particle pool, the records in use
// (0 to count - 1) and the capacity the pool granted. Removal moves the last record into the hole; the block
// goes back to the pool when the last record goes. Mesh particles keep their scene instance in the pool's side
// table and hang it under the emitter while they live.
class CParticleArray {
public:
    // A hard limit whatever the pool grants.
    static constexpr int32_t kMaxRecords = 500;

    explicit CParticleArray(CEmitterInstance& emitter) : m_emitter(emitter) {}
    CParticleArray(const CParticleArray&) = delete;
    CParticleArray& operator=(const CParticleArray&) = delete;
    ~CParticleArray() { Clear(); }

    // Takes a block of the current effects manager's pool when the array has none; without a manager or a
    // free block the array stays empty.
    void Reserve();
    // A new last record (its kind the emitter's render type, a mesh instance built for mesh particles), or
    // null without a block, at the limit of 500 or past the capacity the pool granted.
    SParticle* Add();
    // Moves the last record into place index.
    void Remove(int32_t index);
    // Every record goes, and the block back to its pool.
    void Clear();

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    uint32_t GetFree() const { return static_cast<uint32_t>(m_capacity - m_count); }
    void SetRequest(int32_t requested) { m_requested = requested; }
    int32_t GetRequest() const { return m_requested; }
    bool HasBlock() const { return m_records != nullptr; }
    // The pool that gave the block while it exists, else null.
    CParticlePool* GetPool() const { return LivePool(); }
    SParticle& operator[](int32_t index) { return m_records[index]; }
    const SParticle& operator[](int32_t index) const { return m_records[index]; }

private:
    // The pool that gave the block, while it still exists; null otherwise (the records are then forgotten).
    CParticlePool* LivePool() const;
    // Takes the record's mesh instance out of the emitter's children.
    void DetachMesh(const SParticle& record);

    CEmitterInstance& m_emitter;
    SParticle* m_records = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_requested = 64;
    CParticlePool* m_pool = nullptr;
    uint64_t m_poolSerial = 0;
};

} // namespace lumet
