#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/SAllocator.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

namespace vantor::scene {
class CMeshBuffer;
}

namespace vantor::ps {

template <class Particle> class PForce;

// What a particle system and all its models share: the particles, the clock of the current update and the
// owner's switches, and the virtual operations through which the system and its models reach each other.
// Every model and the system base inherit it virtually, so a composed system holds exactly one. Each model
// implements its own group of operations; the system base implements the bookkeeping group.
template <class Particle> class IParticleContext {
public:
    using ParticleVector = std::vector<Particle, core::SAllocator<Particle>>;

    // The live particles, contiguous. Storage is reserved once, on the first birth, and given back only by the
    // manager; the destructor frees it.
    ParticleVector particles;
    float time = 0.0f;           // simulated seconds since the last reset
    float previousTime = 0.0f;   // time before the current update
    float timeStep = 0.0f;       // dt of the current update
    bool localSpace = false;     // emit in the owner's space: no world matrix for the domain and the directions
    bool applyNodeScale = false; // newborn sizes and speeds are multiplied by nodeScale
    core::vector3df nodeScale{1.0f, 1.0f, 1.0f}; // lengths of the world matrix's axes
    const void* animationDatabase = nullptr;     // the block the models sample their tracks from; null: no tracks
    bool alignToAxisA = false;
    bool alignToAxisB = false;
    core::vector3df billboardAxisA{0.5f, 0.0f, 0.0f};
    core::vector3df billboardAxisB{0.0f, 0.5f, 0.0f};
    bool useVelocityAxis = false;
    bool axisBFromDirection = false;
    bool billboardAxesLocal = false;

    virtual ~IParticleContext() = default;

    // Bookkeeping (system base).
    virtual void setValuesCached(bool cached) = 0;
    virtual bool areValuesCached() const = 0;
    virtual float getParticleValue(int index) const = 0;
    virtual void setParticleValue(int index, float value) = 0;

    // The storage of the named setting (case-sensitive, whole name), or null.
    virtual void* getParameter(const char* name) = 0;

    // Render data.
    virtual void bakeRenderData() = 0;
    virtual Ptr<scene::CMeshBuffer> getRenderMeshBuffer() = 0;
    virtual int getRenderBufferSizeNeeded() = 0;
    virtual void setRenderBuffer(void* memory, uint32_t byteSize) = 0;

    // The system's random state; every model draws through it (drawRandom).
    virtual int32_t* getRandomSeed() = 0;
    virtual bool hasColorTrack() = 0;
    // The owner's world matrix; null stands for the identity.
    virtual const core::matrix4* getWorldMatrix() = 0;
    virtual bool isSpinAxisInLocalSpace() { return false; }
    virtual bool alignUpToVelocity() { return true; }
    virtual bool keepAlignUpToVelocity() { return true; }
    virtual const core::vector3df* getUpVector() { return nullptr; }

    // Motion: the particle's speed factor of this update (see cachedSpeedScale).
    virtual float getSpeedScale(const Particle& particle, int index) = 0;

    // Generation: appends this step's newborns, writes their number to *count and answers the first of them.
    virtual void resetGeneration() = 0;
    virtual Particle* generateParticles(int* count) = 0;

    virtual void resetSize() = 0;
    virtual void initSize(Particle* first, Particle* last) = 0;
    virtual void updateSize(Particle* first, Particle* last) = 0;

    virtual void resetColor() = 0;
    virtual void initColor(Particle* first, Particle* last) = 0;
    virtual void updateColor(Particle* first, Particle* last, const uint32_t* baseColor) = 0;

    // Emitter: reset rebuilds the emitter domain, init places the newborns.
    virtual void resetEmitter() = 0;
    virtual void initEmitter(Particle* first, Particle* last, int count) = 0;

    virtual void resetMotion() = 0;
    virtual void initMotion(Particle* first, Particle* last) = 0;
    virtual void updateMotion(Particle* first, Particle* last) = 0;

    // Forces: the model owns the forces it is given.
    virtual void addForce(PForce<Particle>* force) = 0;
    virtual void removeForce(PForce<Particle>* force) = 0;
    virtual void removeForceAt(int index) = 0;
    virtual void resetForces() = 0;
    virtual void initForces(Particle* first, Particle* last) = 0;
    virtual void applyForces(Particle* first, Particle* last) = 0;

    virtual void resetSpin() = 0;
    virtual void initSpin(Particle* first, Particle* last) = 0;
    virtual void updateSpin(Particle* first, Particle* last) = 0;

    virtual void resetLife() = 0;
    virtual void initLife(Particle* first, Particle* last) = 0;
    virtual void updateLife(Particle* first, Particle* last) = 0;

    virtual void resetRenderData() = 0;
    virtual void initRenderData(Particle* first, Particle* last) = 0;
    virtual void updateRenderData(Particle* first, Particle* last) = 0;

    // Whether this update has its block of per-particle values (false when the thread's process buffers had no
    // room for it).
    virtual bool hasParticleValues() const = 0;

    // The speed factor of the particle at index for a motion model's getSpeedScale: computed by compute() and
    // kept in the update's per-particle values until they are marked cached; computed every time, uncached,
    // when the update has no block of values.
    template <class Compute> float cachedSpeedScale(int index, Compute&& compute) {
        if (!hasParticleValues()) {
            return compute();
        }
        if (areValuesCached()) {
            return getParticleValue(index);
        }
        const float value = compute();
        setParticleValue(index, value);
        return value;
    }

protected:
    IParticleContext() = default;
    IParticleContext(const IParticleContext&) = delete;
    IParticleContext& operator=(const IParticleContext&) = delete;
};

} // namespace vantor::ps
