/*
 * Gives data sources a handle that holds one reference from construction to destruction, taken and
 * dropped through the engine and skipped when the engine is gone.
 */
#include "sonq/src/DataSource.h"
#include "sonq/src/Handle.h"
#include "sonq/src/SonqEngineInternal.h"

namespace sonq {

DataHandle::DataHandle(uint64_t id, uint32_t generation, int32_t bucket, const EngineSlot* engine, DataSource* object)
    : Handle(id, generation, bucket, engine, object) {
    if (GetEngine() == nullptr) {
        return;
    }
    // Exactly one path counts: directly on a known object, otherwise through the engine.
    if (object != nullptr) {
        object->AddRef();
    } else {
        TakeReference();
    }
}

DataHandle::DataHandle(const DataHandle& other) : Handle(other) {
    TakeReference();
}

DataHandle& DataHandle::operator=(const DataHandle& other) {
    if (this == &other || m_id == other.m_id) {
        return *this;
    }
    // The old reference is dropped while this handle still names the old source; the new one is
    // taken after the copy.
    DropReference();
    Handle::operator=(other);
    TakeReference();
    return *this;
}

DataHandle::~DataHandle() {
    DropReference();
}

void DataHandle::TakeReference() {
    if (SonqEngineInternal* engine = GetEngine()) {
        engine->AddRefDataSource(*this);
    }
}

void DataHandle::DropReference() {
    if (SonqEngineInternal* engine = GetEngine()) {
        engine->ReleaseDataSource(*this);
    }
}

} // namespace sonq
