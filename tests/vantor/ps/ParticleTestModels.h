#pragma once

// Small models from which the particle tests and benchmarks compose systems of both families: a generation
// with a burst and a birth rate, fixed lifetimes, an emitter over a domain, straight motion with a speed factor,
// the engine's forces model, and models that do nothing for size, colour, spin and render data (the render data keeps
// the bounding box).

#include "vantor/ps/IParticleContext.h"
#include "vantor/ps/PEmitterDomain.h"
#include "vantor/ps/PForcesModel.h"
#include "vantor/ps/PParameter.h"
#include "vantor/ps/PRandom.h"
#include "vantor/ps/PSManager.h"
#include "vantor/scene/CMeshBuffer.h"

#include <cmath>
#include <cstddef>
#include <memory>

namespace tests::ps {

using namespace vantor::ps;
using vantor::core::vector3df;

// Births: Burst particles at the first update after a reset, then BirthRate per simulated second; storage
// for MaxParticles is reserved through the manager at the first birth.
template <class Particle> class TestGenerationModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        float birthRate = 0.0f;
        int32_t burst = 0;
        int32_t maxParticles = 64;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"BirthRate", EParameterType::F32, offsetof(Settings, birthRate)},
        {"Burst", EParameterType::I32, offsetof(Settings, burst)},
        {"MaxParticles", EParameterType::I32, offsetof(Settings, maxParticles)},
    };
    Settings generation;

    SParameterRef findModelParameter(const char* name) { return findParameter(kParameters, &generation, name); }

    void resetGeneration() override { m_burstDone = false; }
    Particle* generateParticles(int* count) override {
        auto& particles = this->particles;
        int births = static_cast<int>(std::floor(this->time * generation.birthRate) -
                                      std::floor(this->previousTime * generation.birthRate));
        births = births < 0 ? 0 : births;
        if (!m_burstDone) {
            births += generation.burst;
            m_burstDone = true;
        }
        if (births > 0 && particles.capacity() == 0) {
            PSManager::getInstance().reserveStorage(*this, generation.maxParticles);
        }
        const int room = static_cast<int>(particles.capacity() - particles.size());
        births = births < room ? births : room;
        const std::size_t firstIndex = particles.size();
        particles.resize(firstIndex + static_cast<std::size_t>(births));
        *count = births;
        return particles.data() + firstIndex;
    }

private:
    bool m_burstDone = false;
};

// Lifetimes: Life seconds plus LifeVariation times one draw; newborns start at age 0; every update ages all.
// It also names "Speed", which the chain must answer from the motion model, asked first.
template <class Particle> class TestLifeModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        float life = 1.0f;
        float lifeVariation = 0.0f;
        float shadowedSpeed = 0.0f;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"Life", EParameterType::F32, offsetof(Settings, life)},
        {"LifeVariation", EParameterType::F32, offsetof(Settings, lifeVariation)},
        {"Speed", EParameterType::F32, offsetof(Settings, shadowedSpeed)},
    };
    Settings lifeSettings;

    SParameterRef findModelParameter(const char* name) { return findParameter(kParameters, &lifeSettings, name); }

    void resetLife() override {}
    void initLife(Particle* first, Particle* last) override {
        for (Particle* particle = first; particle != last; ++particle) {
            particle->age = 0.0f;
            particle->life = lifeSettings.life;
            if (lifeSettings.lifeVariation != 0.0f) {
                particle->life += lifeSettings.lifeVariation * drawRandom(this->getRandomSeed());
            }
        }
    }
    void updateLife(Particle* first, Particle* last) override {
        for (Particle* particle = first; particle != last; ++particle) {
            particle->age += this->timeStep;
        }
    }
};

// Places newborns in the domain of EmitterType (0 box, 1 sphere, 2 cylinder), moved by the world matrix
// unless the system emits in local space.
template <class Particle> class TestEmitterModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        int32_t emitterType = 0;
        float width = 1.0f;
        float height = 1.0f;
        float radiusLength = 1.0f;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"EmitterType", EParameterType::I32, offsetof(Settings, emitterType)},
        {"Width", EParameterType::F32, offsetof(Settings, width)},
        {"Height", EParameterType::F32, offsetof(Settings, height)},
        {"RadiusLength", EParameterType::F32, offsetof(Settings, radiusLength)},
    };
    Settings emitter;

    SParameterRef findModelParameter(const char* name) { return findParameter(kParameters, &emitter, name); }

    void resetEmitter() override {
        m_domain.reset(
            createEmitterDomain(emitter.emitterType, &emitter.width, &emitter.height, &emitter.radiusLength));
        placeDomain();
    }
    void initEmitter(Particle* first, Particle* last, int count) override {
        if (!m_domain) {
            return;
        }
        placeDomain();
        int born = 0;
        for (Particle* particle = first; particle != last; ++particle) {
            ++born;
            m_domain->generate(particle->position, this->getRandomSeed(),
                               static_cast<float>(born) / static_cast<float>(count));
        }
    }

private:
    void placeDomain() {
        if (m_domain && !this->localSpace && this->getWorldMatrix() != nullptr) {
            m_domain->setTransform(*this->getWorldMatrix());
        }
    }

    std::unique_ptr<PEmitterDomain> m_domain;
};

// Newborns leave along a drawn direction at Speed; positions advance by velocity × dt × SpeedScale, the factor
// kept in the update's per-particle values (computed uncached without them).
template <class Particle> class TestMotionModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        float speed = 1.0f;
        float speedScale = 1.0f;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"Speed", EParameterType::F32, offsetof(Settings, speed)},
        {"SpeedScale", EParameterType::F32, offsetof(Settings, speedScale)},
    };
    Settings motion;

    SParameterRef findModelParameter(const char* name) { return findParameter(kParameters, &motion, name); }

    float getSpeedScale(const Particle& /*particle*/, int index) override {
        return this->cachedSpeedScale(index, [this] { return motion.speedScale; });
    }
    void resetMotion() override {}
    void initMotion(Particle* first, Particle* last) override {
        for (Particle* particle = first; particle != last; ++particle) {
            const float x = drawRandom(this->getRandomSeed()) - 0.5f;
            const float y = drawRandom(this->getRandomSeed()) - 0.5f;
            const float z = drawRandom(this->getRandomSeed()) - 0.5f;
            particle->velocity = vector3df(x, y, z) * motion.speed;
        }
    }
    void updateMotion(Particle* first, Particle* last) override {
        int index = 0;
        for (Particle* particle = first; particle != last; ++particle, ++index) {
            particle->position += particle->velocity * (this->timeStep * getSpeedScale(*particle, index));
        }
        this->setValuesCached(true);
    }
};

template <class Particle> using TestForcesModel = PForcesModel<Particle>;

template <class Particle> class TestSizeModel : public virtual IParticleContext<Particle> {
public:
    SParameterRef findModelParameter(const char* /*name*/) { return {}; }
    void resetSize() override {}
    void initSize(Particle* /*first*/, Particle* /*last*/) override {}
    void updateSize(Particle* /*first*/, Particle* /*last*/) override {}
};

template <class Particle> class TestColorModel : public virtual IParticleContext<Particle> {
public:
    const uint32_t* lastBaseColor = nullptr;

    SParameterRef findModelParameter(const char* /*name*/) { return {}; }
    bool hasColorTrack() override { return false; }
    void resetColor() override {}
    void initColor(Particle* /*first*/, Particle* /*last*/) override {}
    void updateColor(Particle* /*first*/, Particle* /*last*/, const uint32_t* baseColor) override {
        lastBaseColor = baseColor;
    }
};

// It also names "forces", which the chain must answer with the forces list, asked first.
template <class Particle> class TestSpinModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        float shadowedForces = 0.0f;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"forces", EParameterType::F32, offsetof(Settings, shadowedForces)},
    };
    Settings spin;

    SParameterRef findModelParameter(const char* name) { return findParameter(kParameters, &spin, name); }
    void resetSpin() override {}
    void initSpin(Particle* /*first*/, Particle* /*last*/) override {}
    void updateSpin(Particle* /*first*/, Particle* /*last*/) override {}
};

// Keeps the bounding box of the live particles.
template <class Particle> class TestRenderDataModel : public virtual IParticleContext<Particle> {
public:
    vantor::core::aabbox3df box = vantor::core::aabbox3df::empty();

    SParameterRef findModelParameter(const char* /*name*/) { return {}; }
    void bakeRenderData() override {}
    vantor::Ptr<vantor::scene::CMeshBuffer> getRenderMeshBuffer() override { return nullptr; }
    int getRenderBufferSizeNeeded() override { return 0; }
    void setRenderBuffer(void* /*memory*/, uint32_t /*byteSize*/) override {}
    void resetRenderData() override { box = vantor::core::aabbox3df::empty(); }
    void initRenderData(Particle* /*first*/, Particle* /*last*/) override {}
    void updateRenderData(Particle* first, Particle* last) override {
        box = vantor::core::aabbox3df::empty();
        for (Particle* particle = first; particle != last; ++particle) {
            extendBoundingBox(box, *particle);
        }
    }
};

template <class Particle>
using TestSystem =
    PSManager::Mixin<Particle, TestGenerationModel<Particle>, TestSizeModel<Particle>, TestColorModel<Particle>,
                     TestEmitterModel<Particle>, TestMotionModel<Particle>, TestForcesModel<Particle>,
                     TestSpinModel<Particle>, TestLifeModel<Particle>, TestRenderDataModel<Particle>>;

// A new system linked into the manager as the manager's own creation does, reset so that its emitter is built.
template <class Particle> TestSystem<Particle>* createTestSystem() {
    auto* system = new TestSystem<Particle>();
    PSManager::getInstance().insertSystem(system);
    system->reset();
    return system;
}

} // namespace tests::ps
