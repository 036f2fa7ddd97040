/*
 * Keeps the particle systems of both particle kinds in two lists and holds their combined storage
 * near a budget. In each list systems in use are moved to the front and idle ones to the back, so
 * looking at the last entry is enough to find an idle one. reserveStorage calls trim when a
 * request would exceed the budget, and trim takes storage from idle systems. The lists,
 * m_idleCount and m_particleCapacity change together under one mutex.
 */
#include "vantor/ps/PSManager.h"

#include "bkf/SpinLock.h"

namespace vantor::ps {

using Lock = bkf::ScopedLock<bkf::Mutex>;

PSManager& PSManager::getInstance() {
    static PSManager instance;
    return instance;
}

PSManager::PSManager() {
    // Recursive: trim marks systems in use and releases their storage while holding the lock.
    m_mutex.Init(1);
}

// Leaves m_idleCount alone, so the count balances only if the system arrives with inUse set. The
// stored node lets the mark methods move it without a search.
template <class Particle> void PSManager::insert(IParticleSystem<Particle>* system) {
    const Lock lock(m_mutex);
    auto& list = listOf(system);
    list.push_front(system);
    system->managerNode = list.begin();
}

void PSManager::insertSystem(IParticleSystem<GNPSParticle>* system) {
    insert(system);
}

void PSManager::insertSystem(IParticleSystem<SParticle>* system) {
    insert(system);
}

template <class Particle> void PSManager::destroy(IParticleSystem<Particle>* system) {
    {
        const Lock lock(m_mutex);
        auto& list = listOf(system);
        // Searches by pointer instead of using managerNode, so a system that is no longer listed
        // is still deleted, without touching the counters.
        for (auto node = list.begin(); node != list.end(); ++node) {
            if (*node == system) {
                list.erase(node);
                // The counters keep describing the systems that remain.
                if (!system->inUse) {
                    --m_idleCount;
                }
                m_particleCapacity -= static_cast<int32_t>(system->particles.capacity());
                break;
            }
        }
    }
    delete system;
}

void PSManager::destroySystem(IParticleSystem<GNPSParticle>* system) {
    destroy(system);
}

void PSManager::destroySystem(IParticleSystem<SParticle>* system) {
    destroy(system);
}

template <class Particle> void PSManager::markInUse(IParticleSystem<Particle>* system) {
    const Lock lock(m_mutex);
    if (system->inUse) {
        return;
    }
    auto& list = listOf(system);
    // Splicing relinks the node without invalidating iterators, so managerNode stays good.
    list.splice(list.begin(), list, system->managerNode);
    system->inUse = true;
    --m_idleCount;
}

template <class Particle> void PSManager::markIdle(IParticleSystem<Particle>* system) {
    const Lock lock(m_mutex);
    if (!system->inUse) {
        return;
    }
    auto& list = listOf(system);
    list.splice(list.end(), list, system->managerNode);
    system->inUse = false;
    ++m_idleCount;
}

template <class Particle> void PSManager::releaseStorage(IParticleSystem<Particle>* system) {
    const Lock lock(m_mutex);
    m_particleCapacity -= static_cast<int32_t>(system->particles.capacity());
    // Swapping with an empty vector gives the memory back, which clear() would not. The capacity
    // has to be subtracted first, as it is 0 afterwards.
    typename IParticleContext<Particle>::ParticleVector().swap(system->particles);
}

template <class Particle>
bool PSManager::stripLastIdle(typename IParticleSystem<Particle>::SystemList& list, int& particles) {
    if (list.empty() || list.back()->inUse) {
        return false;
    }
    IParticleSystem<Particle>* system = list.back();
    const int capacity = static_cast<int>(system->particles.capacity());
    // Moves the system to the front, so the next call sees a different last entry. This also lets
    // trim's loop advance past systems without storage.
    markInUse(system);
    if (capacity >= 1) {
        releaseStorage(system);
        particles -= capacity;
    }
    return true;
}

// Answers 1 once enough is freed, 0 when idle systems run out, though some may have been stripped
// by then. To free 500 with idle capacities of 300 (SParticle) and 400 (GNPSParticle), it strips
// both.
int PSManager::trim(int particles) {
    const Lock lock(m_mutex);
    if (m_idleCount < 1) {
        return 0;
    }
    while (particles > 0) {
        if (stripLastIdle<SParticle>(m_pSystems, particles)) {
            continue;
        }
        if (!stripLastIdle<GNPSParticle>(m_gnpsSystems, particles)) {
            return 0;
        }
    }
    return 1;
}

template <class Particle> void PSManager::reserveStorage(IParticleContext<Particle>& system, int maxParticles) {
    if (maxParticles < 1) {
        return;
    }
    const Lock lock(m_mutex);
    // The budget is soft: trim's answer is ignored and the reservation goes ahead. With a budget
    // of 10000 and 9500 held, a request for 800 asks trim for 300.
    if (m_particleCapacity + maxParticles > m_particleBudget) {
        trim(m_particleCapacity + maxParticles - m_particleBudget);
    }
    m_particleCapacity += maxParticles;
    system.particles.reserve(static_cast<std::size_t>(maxParticles));
}

// Forgets the systems without deleting them. Their managerNode is invalid afterwards, so they must
// not be marked again.
void PSManager::resetForTests() {
    const Lock lock(m_mutex);
    m_pSystems.clear();
    m_gnpsSystems.clear();
    m_particleCapacity = 0;
    m_idleCount = 0;
}

// These templates are defined in a source file, so callers elsewhere link against the
// instantiations listed here.
template void PSManager::markInUse(IParticleSystem<GNPSParticle>*);
template void PSManager::markInUse(IParticleSystem<SParticle>*);
template void PSManager::markIdle(IParticleSystem<GNPSParticle>*);
template void PSManager::markIdle(IParticleSystem<SParticle>*);
template void PSManager::releaseStorage(IParticleSystem<GNPSParticle>*);
template void PSManager::releaseStorage(IParticleSystem<SParticle>*);
template void PSManager::reserveStorage(IParticleContext<GNPSParticle>&, int);
template void PSManager::reserveStorage(IParticleContext<SParticle>&, int);

} // namespace vantor::ps
