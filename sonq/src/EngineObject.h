#pragma once

#include "sonq/src/EngineAllocated.h"
#include "sonq/src/Mutex.h"

#include <cstdint>

namespace sonq {

// A reference-counted object of the engine's tables (data sources, emitters), reached by the game only
// through handles. The count is the number of handles holding the object; the update thread destroys the
// object once nothing holds it.
class EngineObject : public EngineAllocated {
public:
    explicit EngineObject(uint64_t id) : id(id) {}
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject() = default;

    virtual void AddRef();
    // Never below 0.
    virtual void Release();

    int32_t GetRefCount();

    const uint64_t id; // unique per kind, never reused
    int32_t refCount = 0;
    int32_t bucket = 0; // 0..15: the bucket whose generation counter its destruction advances
    Mutex mutex;
};

} // namespace sonq
