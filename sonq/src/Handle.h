#pragma once

#include <atomic>
#include <cstdint>

namespace sonq {

class DataSource;
class Emitter;
class EmitterHandle;
class SonqEngineInternal;

// The process-wide slot of the internal engine, which handles reach the engine through: a handle outliving
// the engine finds the slot empty and does nothing.
using EngineSlot = std::atomic<SonqEngineInternal*>;

// What the game holds of an engine object: its id, the cache of where the object was last found and the
// object itself. An invalid handle has the id -1 in both halves and every other field 0. Two handles are
// equal when their ids are. The cache (generation and bucket) is refreshed by lookups on the handle's own
// thread, so it changes under a const handle.
class Handle {
public:
    static constexpr uint64_t kInvalidId = ~uint64_t{0};

    Handle() = default;
    Handle(uint64_t id, uint32_t generation, int32_t bucket, const EngineSlot* engine, void* object)
        : m_id(id), m_generation(generation), m_bucket(bucket), m_object(object), m_engine(engine) {}
    virtual ~Handle() = default;
    Handle(const Handle&) = default;
    Handle& operator=(const Handle&) = default;

    virtual uint64_t GetId() const { return m_id; }
    virtual void* GetObject() const { return m_object; }
    virtual void GetCacheInfo(uint32_t* generation, int32_t* bucket) const {
        *generation = m_generation;
        *bucket = m_bucket;
    }
    virtual void SetCacheInfo(uint32_t generation, int32_t bucket) const {
        m_generation = generation;
        m_bucket = bucket;
    }

    bool IsInvalid() const { return m_id == kInvalidId; }
    bool operator==(const Handle& other) const { return m_id == other.m_id; }
    // The internal engine the handle reaches, null when it is invalid or the engine is gone.
    SonqEngineInternal* GetEngine() const {
        return m_engine != nullptr ? m_engine->load(std::memory_order_acquire) : nullptr;
    }

protected:
    uint64_t m_id = kInvalidId;
    mutable uint32_t m_generation = 0;
    mutable int32_t m_bucket = 0;
    void* m_object = nullptr;
    const EngineSlot* m_engine = nullptr;
};

// A handle that holds one reference on its object while it exists: taken at construction and copy, given
// back at destruction; assignment moves it to the other object. What letting go does is the object's kind's.
template <typename Object> class CountedHandle : public Handle {
public:
    CountedHandle() = default;
    // Takes a reference: on the object when given, else on the object found by id.
    CountedHandle(uint64_t id, uint32_t generation, int32_t bucket, const EngineSlot* engine, Object* object);
    CountedHandle(const CountedHandle& other);
    CountedHandle& operator=(const CountedHandle& other);
    ~CountedHandle() override;

private:
    void TakeReference();
    void DropReference();
};

template <> void CountedHandle<DataSource>::TakeReference();
template <> void CountedHandle<DataSource>::DropReference();
template <> void CountedHandle<Emitter>::TakeReference();
template <> void CountedHandle<Emitter>::DropReference();
extern template class CountedHandle<DataSource>;
extern template class CountedHandle<Emitter>;

// A loaded sound. The last handle let go queues the source for the update thread, which destroys it. A handle
// whose source is gone finds nothing and does nothing.
class DataHandle : public CountedHandle<DataSource> {
public:
    using CountedHandle::CountedHandle;
};

// Called on the update thread when an emitter's state changes: the emitter, the caller's data and the
// code (1 playing, 2 paused, 4 stopped).
using EmitterStateCallback = void (*)(const EmitterHandle* emitter, void* callerData, int32_t code);

// A playing (or paused, or finished) voice of a loaded sound. Letting go only drops the reference: the update
// pass removes an emitter that is done and held by nothing.
class EmitterHandle : public CountedHandle<Emitter> {
public:
    using CountedHandle::CountedHandle;
};

} // namespace sonq
