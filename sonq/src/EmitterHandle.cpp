/*
 * Keeps one reference on an emitter for as long as a handle names it: construction and copying
 * take it, assignment trades it for the other emitter's, destruction drops it. Handles without an
 * engine count nothing.
 */
#include "sonq/src/Emitter.h"
#include "sonq/src/Handle.h"
#include "sonq/src/SonqEngineInternal.h"

namespace sonq {

EmitterHandle::EmitterHandle(uint64_t id, uint32_t generation, int32_t bucket, const EngineSlot* engine,
                             Emitter* object)
    : Handle(id, generation, bucket, engine, object) {
    if (GetEngine() == nullptr) {
        return;
    }
    if (object != nullptr) {
        object->AddRef();
    } else {
        TakeReference();
    }
}

EmitterHandle::EmitterHandle(const EmitterHandle& other) : Handle(other) {
    TakeReference();
}

EmitterHandle& EmitterHandle::operator=(const EmitterHandle& other) {
    if (this == &other || m_id == other.m_id) {
        return *this;
    }
    // Runs while this handle still names the old emitter; after the base assignment the release
    // would go to the new one.
    DropReference();
    Handle::operator=(other);
    TakeReference();
    return *this;
}

EmitterHandle::~EmitterHandle() {
    DropReference();
}

void EmitterHandle::TakeReference() {
    if (SonqEngineInternal* engine = GetEngine()) {
        engine->AddRefEmitter(*this);
    }
}

void EmitterHandle::DropReference() {
    if (SonqEngineInternal* engine = GetEngine()) {
        engine->ReleaseEmitterReference(*this);
    }
}

} // namespace sonq
