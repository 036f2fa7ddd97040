/*
 * Counts an object's holders under its own mutex; a release at 0 leaves the count there.
 */
#include "sonq/src/EngineObject.h"

namespace sonq {

void EngineObject::AddRef() {
    MutexLock lock(mutex);
    ++refCount;
}

void EngineObject::Release() {
    MutexLock lock(mutex);
    if (refCount > 0) {
        --refCount;
    }
}

int32_t EngineObject::GetRefCount() {
    MutexLock lock(mutex);
    return refCount;
}

} // namespace sonq
