#pragma once

#include "vantor/ps/GNPSModelParameters.h"
#include "vantor/ps/PEmitterDomain.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vantor::ps {

// Where newborns appear: a domain chosen by EmitterType (0 box of Width × Height × RadiusLength, 1 sphere of
// radius RadiusLength, 2 cylinder of radius RadiusLength and that height; any other type: none, and newborns
// keep the default position), placed by the owner's world matrix unless the system emits in local space. The
// domain reads the sizes again at each placement; a new type takes effect at the next reset.
template <class Particle> class PEmitterModel : public virtual IParticleContext<Particle> {
public:
    struct Settings {
        int32_t EmitterType = PEmitterDomain::EDT_BOX;
        float RadiusLength = 2.0f;
        float Width = 2.0f;
        float Height = 2.0f;
    };
    static constexpr SParameterInfo kParameters[] = {
        {"EmitterType", EParameterType::I32, offsetof(Settings, EmitterType)},
        {"RadiusLength", EParameterType::F32, offsetof(Settings, RadiusLength)},
        {"Width", EParameterType::F32, offsetof(Settings, Width)},
        {"Height", EParameterType::F32, offsetof(Settings, Height)},
    };
    Settings emitter;

    PEmitterModel() { buildDomain(); }

    SParameterRef findModelParameter(const char* name) {
        return findGNPSParameter<Particle>(*this, kParameters, &emitter, name);
    }
    const PEmitterDomain* getDomain() const { return m_domain.get(); }

    void resetEmitter() override {
        m_domain.reset();
        buildDomain();
        placeDomain();
    }
    // The i-th newborn takes the fraction (i + 1) / count of the way between the domain's last two placements.
    void initEmitter(Particle* first, Particle* last, int count) override {
        if (!m_domain) {
            return;
        }
        const float step = count != 0 ? 1.0f / static_cast<float>(count) : 1.0f;
        placeDomain();
        float fraction = 0.0f;
        for (Particle* particle = first; particle != last; ++particle) {
            fraction += step;
            m_domain->generate(particle->position, this->getRandomSeed(), fraction);
        }
    }

private:
    void buildDomain() {
        m_domain.reset(
            createEmitterDomain(emitter.EmitterType, &emitter.Width, &emitter.Height, &emitter.RadiusLength));
    }
    void placeDomain() {
        if (m_domain && !this->localSpace && this->getWorldMatrix() != nullptr) {
            m_domain->setTransform(*this->getWorldMatrix());
        }
    }

    std::unique_ptr<PEmitterDomain> m_domain;
};

} // namespace vantor::ps
