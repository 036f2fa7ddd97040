/*
 * Advances a particle system by one frame: births, then ageing, then removal of the dead, then the
 * models' updates over the survivors. The stages share the particle array, the random state and a
 * scratch block with one float per live particle, so their order matters. A reset puts the random
 * state, the clock and the models back to their start.
 */
#include "vantor/ps/IParticleSystem.h"

#include "vantor/memory/ProcessBuffer.h"
#include "vantor/ps/GNPSParticle.h"
#include "vantor/ps/PSManager.h"
#include "vantor/ps/SParticle.h"

#include <utility>

namespace vantor::ps {

namespace {

template <class Particle> bool isAlive(const Particle& particle) {
    // Age equal to life is already dead, so a particle with a life of 0 never counts as live.
    return particle.age < particle.life && particle.age >= 0.0f;
}

} // namespace

template <class Particle> void IParticleSystem<Particle>::reset() {
    randomState = randomSeed;
    this->particles.clear();
    this->time = 0.0f;
    this->previousTime = 0.0f;
    this->resetGeneration();
    this->resetSize();
    this->resetColor();
    this->resetEmitter();
    this->resetMotion();
    this->resetForces();
    this->resetSpin();
    this->resetLife();
    this->resetRenderData();
}

// Two cursors close in from both ends, which needs one pass and no extra storage but does not keep
// the particles' order. For live, dead, live, dead they stop at indices 1 and 2, swap those two
// and the answer is 2.
template <class Particle> int IParticleSystem<Particle>::partitionLive() {
    Particle* front = this->particles.data();
    Particle* back = front + this->particles.size();
    for (;;) {
        while (front < back && isAlive(*front)) {
            ++front;
        }
        while (front < back && !isAlive(back[-1])) {
            --back;
        }
        if (front >= back) {
            break;
        }
        std::swap(*front, back[-1]);
        ++front;
        --back;
    }
    return static_cast<int>(front - this->particles.data());
}

template <class Particle> void IParticleSystem<Particle>::update(float dt, const uint32_t* baseColor) {
    if (dt < 0.0f) {
        reset();
    }
    this->previousTime = this->time;
    this->time += dt;
    this->timeStep = dt;
    if (this->applyNodeScale && worldMatrix != nullptr) {
        const core::matrix4& m = *worldMatrix;
        this->nodeScale.set(core::vector3df(m[0], m[1], m[2]).getLength(),
                            core::vector3df(m[4], m[5], m[6]).getLength(),
                            core::vector3df(m[8], m[9], m[10]).getLength());
    }

    int bornCount = 0;
    Particle* newborns = this->generateParticles(&bornCount);
    if (bornCount > 0) {
        // Read after generation, which may have grown the array. The newborns must be its
        // contiguous tail, because the init calls cover everything from newborns to this end.
        Particle* end = this->particles.data() + this->particles.size();
        this->initLife(newborns, end);
        this->initColor(newborns, end);
        this->initSize(newborns, end);
        this->initEmitter(newborns, end, bornCount);
        this->initForces(newborns, end);
        this->initMotion(newborns, end);
        this->initSpin(newborns, end);
        this->initRenderData(newborns, end);
    }

    this->updateLife(this->particles.data(), this->particles.data() + this->particles.size());
    const int liveCount = partitionLive();
    if (this->particles.capacity() > 0) {
        this->particles.resize(static_cast<std::size_t>(liveCount));
    }
    // Partitioning may have changed the particles' indices and the value block is allocated anew
    // below, so speed factors cached in the last update no longer apply.
    setValuesCached(false);

    PSManager& manager = PSManager::getInstance();
    if (liveCount > 0) {
        manager.markInUse(this);
        particleValues =
            static_cast<float*>(core::allocProcessBuffer(sizeof(float) * static_cast<std::size_t>(liveCount)));
    } else {
        particleValues = nullptr;
        if (this->particles.capacity() > 0) {
            manager.markIdle(this);
        }
    }

    Particle* first = this->particles.data();
    Particle* last = first + this->particles.size();
    this->updateColor(first, last, baseColor);
    this->updateSize(first, last);
    // Forces precede motion because a deflector rewrites positions and velocities and leaves its
    // speed factors for the motion step.
    this->applyForces(first, last);
    this->updateMotion(first, last);
    this->updateSpin(first, last);
    this->updateRenderData(first, last);

    if (particleValues != nullptr) {
        core::releaseProcessBuffer(particleValues);
        particleValues = nullptr;
    }
}

// The member bodies are visible only here, so a further particle type needs its own instantiation
// line.
template class IParticleSystem<GNPSParticle>;
template class IParticleSystem<SParticle>;

} // namespace vantor::ps
