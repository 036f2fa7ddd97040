#pragma once

#include "vantor/ps/IParticleContext.h"

#include <cstdint>

namespace vantor::ps {

// A force acting on the particles of one system once per update, between the sizes and the motion. It points
// at the parameter block of its force node, so editing the node changes the force at once. priority orders
// the forces of a system: deflectors (1) act after all others (0).
// Told when a force it made is deleted (its system removed it or went), so that it never reaches for it again,
// and asked before each of its forces acts, so that the matrix the force reads belongs to a node that is still there.
class IForceOrigin {
public:
    virtual void onForceDeleted(const void* force) = 0;
    virtual void onForceApplying() = 0;

protected:
    ~IForceOrigin() = default;
};

template <class Particle> class PForce {
public:
    const void* parameters;
    int32_t priority;
    IForceOrigin* origin = nullptr; // the force node that made the force, when it tracks it

    virtual ~PForce() {
        if (origin != nullptr) {
            origin->onForceDeleted(this);
        }
    }
    virtual void apply(Particle* first, Particle* last, IParticleContext<Particle>& context) = 0;
    // Called when the force's system resets: restarts what the force draws from a stream of its own.
    virtual void restart() {}

protected:
    PForce(const void* parameterBlock, int32_t forcePriority) : parameters(parameterBlock), priority(forcePriority) {}
    PForce(const PForce&) = delete;
    PForce& operator=(const PForce&) = delete;
};

// The force of one algorithm (PGravity, PWind, PVortex, PDeflector) over its node's parameter block.
template <class Particle, class Algorithm> class PForceProxy final : public PForce<Particle> {
public:
    using Parameters = typename Algorithm::Parameters;

    explicit PForceProxy(const Parameters* block)
        : PForce<Particle>(block, Algorithm::kPriority), m_parameters(block), m_algorithm(*block) {}

    void apply(Particle* first, Particle* last, IParticleContext<Particle>& context) override {
        if (this->origin != nullptr) {
            this->origin->onForceApplying();
        }
        m_algorithm.apply(*m_parameters, first, last, context);
    }
    void restart() override { m_algorithm.restart(); }

private:
    const Parameters* m_parameters;
    Algorithm m_algorithm;
};

// The order of forces in a system: ascending priority.
struct SortPriorityForce {
    template <class Particle> bool operator()(const PForce<Particle>* a, const PForce<Particle>* b) const {
        return a->priority < b->priority;
    }
};

} // namespace vantor::ps
