/*
 * Keeps an engine object's reference count in step with the lifetime of the handles to it.
 * Construction and copying take a reference, destruction drops one, and assignment drops the old
 * before taking the new. The counting goes through the engine, so a handle whose engine is gone
 * counts nothing.
 */
#include "sonq/src/DataSource.h"
#include "sonq/src/Emitter.h"
#include "sonq/src/Handle.h"
#include "sonq/src/SonqEngineInternal.h"

namespace sonq {

template <typename Object>
CountedHandle<Object>::CountedHandle(uint64_t id, uint32_t generation, int32_t bucket, const EngineSlot* engine,
                                     Object* object)
    : Handle(id, generation, bucket, engine, object) {
    if (GetEngine() == nullptr) {
        return;
    }
    // An object already at hand is counted directly; with only an id, the engine is asked to do
    // it.
    if (object != nullptr) {
        object->AddRef();
    } else {
        TakeReference();
    }
}

template <typename Object> CountedHandle<Object>::CountedHandle(const CountedHandle& other) : Handle(other) {
    TakeReference();
}

template <typename Object> CountedHandle<Object>& CountedHandle<Object>::operator=(const CountedHandle& other) {
    // Equal ids mean the reference held already serves, so neither count moves.
    if (this == &other || m_id == other.m_id) {
        return *this;
    }
    // Must precede the base assignment, which overwrites the id that the engine needs to release
    // the old object.
    DropReference();
    Handle::operator=(other);
    TakeReference();
    return *this;
}

template <typename Object> CountedHandle<Object>::~CountedHandle() {
    DropReference();
}

// A data source let go is queued for the update pass; an emitter is only released.
template <> void CountedHandle<DataSource>::TakeReference() {
    if (SonqEngineInternal* engine = GetEngine()) {
        engine->AddRefDataSource(*this);
    }
}

template <> void CountedHandle<DataSource>::DropReference() {
    if (SonqEngineInternal* engine = GetEngine()) {
        engine->ReleaseDataSource(*this);
    }
}

template <> void CountedHandle<Emitter>::TakeReference() {
    if (SonqEngineInternal* engine = GetEngine()) {
        engine->AddRefEmitter(*this);
    }
}

template <> void CountedHandle<Emitter>::DropReference() {
    if (SonqEngineInternal* engine = GetEngine()) {
        engine->ReleaseEmitterReference(*this);
    }
}

// The instantiations stand last because the specialisations above must be declared before anything
// instantiates them.
template class CountedHandle<DataSource>;
template class CountedHandle<Emitter>;

} // namespace sonq
