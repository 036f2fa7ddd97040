/*
 * Locks through a bkf::Mutex made at construction. When that allocation gives null, Lock and
 * Unlock do nothing and TryLock answers true.
 */
#include "bkwebtools/source/Memory.h"
#include "bkwebtools/source/Mutex.h"

#include "bkf/Mutex.h"

namespace bkwt {

Mutex::Mutex() : m_mutex(New<bkf::Mutex>("Mutex", SourcePosition::Here(), 0)) {}

Mutex::~Mutex() {
    Delete(m_mutex);
}

int Mutex::Lock() {
    if (m_mutex != nullptr) {
        m_mutex->Lock();
    }
    return 0;
}

int Mutex::Unlock() {
    if (m_mutex != nullptr) {
        m_mutex->Unlock();
    }
    return 0;
}

bool Mutex::TryLock() {
    return m_mutex == nullptr || m_mutex->TryLock();
}

} // namespace bkwt
