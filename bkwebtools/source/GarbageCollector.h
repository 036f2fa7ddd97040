#pragma once

#include "bkwebtools/source/Memory.h"
#include "bkwebtools/source/Mutex.h"

#include <vector>

namespace bkwt {

class Collectable;

// Deletes shared objects whose last holder has let them go, later and on the library thread: each pass
// (BkWebTools::Update) destroys and frees every listed object that can be collected. One per process,
// made on first use.
class GarbageCollector {
public:
    static GarbageCollector* GetInstance();
    // Destroys the collector: listed objects that can be collected are deleted; an object still
    // referenced is logged and left to its last holder.
    static void DestroyInstance();

    virtual ~GarbageCollector();

    // Lists an object whose count reached 0.
    void Add(Collectable* object);
    // One pass: deletes every listed object that can be collected, whatever its position.
    void Update();
    std::size_t GetPendingCount();

    // Runs the object's destructor and frees its block.
    static void DeleteCollectable(Collectable* object);

private:
    template <typename T, typename... Args> friend T* New(const char*, SourcePosition, Args&&...);

    GarbageCollector() = default;

    std::vector<Collectable*, SAllocator<Collectable*>> m_pending;
    Mutex m_lock;
};

} // namespace bkwt
