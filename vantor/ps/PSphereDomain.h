#pragma once

#include "vantor/ps/PEmitterDomain.h"

namespace vantor::ps {

// The surface of a sphere around the owner; its radius follows the owner's mean scale.
class PSphereDomain final : public PEmitterDomain {
public:
    // Centred at the origin, over the address of the emitter's radius.
    explicit PSphereDomain(const float* radius);

    void generate(core::vector3df& out, int32_t* state, float fraction) override;
    void setTransform(const core::matrix4& matrix) override;
    int32_t getType() const override { return EDT_SPHERE; }

    const core::vector3df& getCentre() const { return m_centre; }
    float getRadius() const { return m_currentRadius; }

private:
    const float* m_radius;
    core::vector3df m_centre;
    float m_currentRadius;
};

} // namespace vantor::ps
