/*
 * Counts the references on a shared array and hands it to the GarbageCollector once the last one
 * goes. Handles take a reference when made or assigned and give it back when destroyed. The
 * array's own m_lock guards its count.
 */
#include "bkwebtools/source/ObjectArray.h"

#include "bkwebtools/source/GarbageCollector.h"

namespace bkwt {

ObjectArrayBase::ObjectArrayBase() {
    SetObjectStart(this);
}

void ObjectArrayBase::AddRef() {
    MutexLock hold(m_lock);
    ++m_count;
}

void ObjectArrayBase::Release() {
    MutexLock hold(m_lock);
    if (m_count > 0) {
        --m_count;
        if (m_count != 0) {
            return;
        }
    }
    GarbageCollector::GetInstance()->Add(this);
}

bool ObjectArrayBase::IsUnreferenced() {
    MutexLock hold(m_lock);
    return m_count == 0;
}

int ObjectArrayBase::GetRefCount() {
    MutexLock hold(m_lock);
    return m_count;
}

ObjectArrayRefBase::ObjectArrayRefBase(ObjectArrayBase* object) : m_object(object) {
    if (m_object != nullptr) {
        m_object->AddRef();
    }
}

ObjectArrayRefBase::ObjectArrayRefBase(const ObjectArrayRefBase& other) : ObjectArrayRefBase(other.m_object) {}

ObjectArrayRefBase& ObjectArrayRefBase::operator=(const ObjectArrayRefBase& other) {
    // The new reference is taken before the old one goes, so assigning a handle to itself at count
    // 1 goes 1, 2, 1 and never reaches the collector.
    if (other.m_object != nullptr) {
        other.m_object->AddRef();
    }
    if (m_object != nullptr) {
        m_object->Release();
    }
    m_object = other.m_object;
    return *this;
}

ObjectArrayRefBase::~ObjectArrayRefBase() {
    if (m_object != nullptr) {
        m_object->Release();
    }
}

} // namespace bkwt
