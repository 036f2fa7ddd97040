/*
 * Keeps a list of shared objects awaiting deletion and sweeps it on request. Add lists an object;
 * Update destroys and frees those that can go and keeps the others for a later pass. Creating and
 * destroying the instance uses a separate lock from the list's.
 */
#include "bkwebtools/source/GarbageCollector.h"

#include "bkwebtools/source/Collectable.h"
#include "bkwebtools/source/Log.h"

#include <atomic>
#include <mutex>

namespace bkwt {

namespace {

std::mutex g_collectorLock;
std::atomic<GarbageCollector*> g_collector{nullptr};

} // namespace

GarbageCollector* GarbageCollector::GetInstance() {
    if (GarbageCollector* collector = g_collector.load(std::memory_order_acquire)) {
        return collector;
    }
    std::lock_guard<std::mutex> hold(g_collectorLock);
    // Checked again under the lock, since another thread may have built the collector after the
    // first load.
    if (g_collector.load(std::memory_order_relaxed) == nullptr) {
        g_collector.store(New<GarbageCollector>("GetInstance", SourcePosition::Here()), std::memory_order_release);
    }
    return g_collector.load(std::memory_order_relaxed);
}

void GarbageCollector::DestroyInstance() {
    std::lock_guard<std::mutex> hold(g_collectorLock);
    GarbageCollector* collector = g_collector.exchange(nullptr, std::memory_order_acq_rel);
    Delete(collector);
}

GarbageCollector::~GarbageCollector() {
    for (Collectable* object : m_pending) {
        if (object->CanBeCollected()) {
            DeleteCollectable(object);
        } else {
            // Deleting it would pull it from under a holder that still uses it.
            Log(LOG_MAJOR, "GarbageCollector: an object is still referenced at teardown; left to its holder");
        }
    }
    m_pending.clear();
}

void GarbageCollector::DeleteCollectable(Collectable* object) {
    // Read before the destructor runs, because the object and its stored start are gone
    // afterwards.
    void* start = object->GetObjectStart();
    object->~Collectable();
    Free(start);
}

void GarbageCollector::Add(Collectable* object) {
    MutexLock hold(m_lock);
    m_pending.push_back(object);
}

void GarbageCollector::Update() {
    // The lock is not recursive and stays held while destructors run, so a destructor reached from
    // here must not call Add.
    MutexLock hold(m_lock);
    std::size_t index = 0;
    while (index < m_pending.size()) {
        Collectable* object = m_pending[index];
        if (object->CanBeCollected()) {
            DeleteCollectable(object);
            // The erase shifts the next object into this index, so the index is not advanced.
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            ++index;
        }
    }
}

std::size_t GarbageCollector::GetPendingCount() {
    MutexLock hold(m_lock);
    return m_pending.size();
}

} // namespace bkwt
