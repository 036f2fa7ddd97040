#pragma once

#include "vantor/core/SAllocator.h"
#include "vantor/ps/PForce.h"

#include <algorithm>
#include <vector>

namespace vantor::ps {

// The forces of one system, owned: a force removed from the list is deleted. Added forces mark the list
// unsorted; it is sorted by priority (SortPriorityForce) before the next reset or application, so every
// non-deflector force acts before any deflector.
template <class Particle> class PForceList {
public:
    PForceList() = default;
    ~PForceList() { clear(); }
    PForceList(const PForceList&) = delete;
    PForceList& operator=(const PForceList&) = delete;

    void add(PForce<Particle>* force) {
        m_forces.push_back(force);
        m_sorted = false;
    }
    // Removes and deletes the stored force over the same parameter block as force (any force made from the
    // same node matches); nothing when there is none.
    void remove(const PForce<Particle>* force) {
        const auto found = std::find_if(m_forces.begin(), m_forces.end(), [force](const PForce<Particle>* stored) {
            return stored->parameters == force->parameters;
        });
        if (found != m_forces.end()) {
            delete *found;
            m_forces.erase(found);
        }
    }
    void removeAt(int index) {
        if (index < 0 || index >= size()) {
            return;
        }
        delete m_forces[static_cast<std::size_t>(index)];
        m_forces.erase(m_forces.begin() + index);
    }
    void clear() {
        for (PForce<Particle>* force : m_forces) {
            delete force;
        }
        m_forces.clear();
    }

    // The system resets: every force restarts its own stream.
    void reset() {
        sort();
        for (PForce<Particle>* force : m_forces) {
            force->restart();
        }
    }
    // Every force on the range, in priority order.
    void apply(Particle* first, Particle* last, IParticleContext<Particle>& context) {
        sort();
        for (PForce<Particle>* force : m_forces) {
            force->apply(first, last, context);
        }
    }

    int size() const { return static_cast<int>(m_forces.size()); }
    PForce<Particle>* at(int index) const { return m_forces[static_cast<std::size_t>(index)]; }

private:
    void sort() {
        if (!m_sorted) {
            std::sort(m_forces.begin(), m_forces.end(), SortPriorityForce());
            m_sorted = true;
        }
    }

    std::vector<PForce<Particle>*, core::SAllocator<PForce<Particle>*>> m_forces;
    bool m_sorted = true;
};

} // namespace vantor::ps
