#pragma once

#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PParameter.h"
#include "vantor/ps/PRandom.h"

#include <cstdint>
#include <list>

namespace vantor::ps {

// The base of every composed particle system (PSManager::Mixin): its random state, the owner's world matrix,
// the per-update block of per-particle values, its place in the manager's list, and the per-frame update that
// drives the models.
template <class Particle> class IParticleSystem : public virtual IParticleContext<Particle> {
public:
    using SystemList = std::list<IParticleSystem*, core::SAllocator<IParticleSystem*>>;

    int32_t randomState = kRandomSeed;
    int32_t randomSeed = kRandomSeed;            // what reset copies into randomState
    const core::matrix4* worldMatrix = nullptr;  // the owner's world transform; null: identity
    bool valuesCached = false;                   // particleValues already hold this update's speed factors
    float* particleValues = nullptr;             // one value per live particle during an update; null otherwise
    typename SystemList::iterator managerNode{}; // the system's entry in the manager's list of its family
    bool inUse = true;                           // false while idle: no live particles but storage kept

    int32_t* getRandomSeed() override { return &randomState; }
    ~IParticleSystem() override = default;
    void setValuesCached(bool cached) override { valuesCached = cached; }
    bool areValuesCached() const override { return valuesCached; }
    float getParticleValue(int index) const override { return particleValues[index]; }
    void setParticleValue(int index, float value) override { particleValues[index] = value; }
    bool hasParticleValues() const override { return particleValues != nullptr; }

    // Empties the system and restarts its random sequence and every model; the particle storage is kept.
    void reset();
    // One frame of dt seconds: births, ageing, deaths and the models' updates. A negative dt resets the system
    // first. baseColor is passed on to the colour model.
    void update(float dt, const uint32_t* baseColor);

    const core::matrix4* getWorldMatrix() override { return worldMatrix; }
    void* getParameter(const char* name) override { return findParameter(name).address; }
    // The named setting with its type; the composed system asks its models in their order.
    virtual SParameterRef findParameter(const char* /*name*/) { return {}; }

protected:
    IParticleSystem() = default;

private:
    // Moves every dead particle (age >= life, or age < 0) behind the live ones and answers how many live.
    int partitionLive();
};

} // namespace vantor::ps
