#pragma once

#include "vantor/ps/PEmitterDomain.h"

namespace vantor::ps {

// A solid cylinder standing on the owner's Y axis, centred on the owner. The radius is drawn without a square
// root, so points crowd toward the axis.
class PCylinderDomain final : public PEmitterDomain {
public:
    // Over the addresses of the emitter's radius and height.
    PCylinderDomain(const float* radius, const float* height);

    void generate(core::vector3df& out, int32_t* state, float fraction) override;
    void setTransform(const core::matrix4& matrix) override;
    int32_t getType() const override { return EDT_CYLINDER; }

    const core::vector3df& getBase() const { return m_base; }
    const core::vector3df& getAxis() const { return m_axis; }

private:
    // Base, axis and the two radial unit vectors in the owner's space, from the current height.
    void buildLocalFrame();

    const float* m_radius;
    const float* m_height;
    core::vector3df m_base;
    core::vector3df m_axis;
    core::vector3df m_radialU;
    core::vector3df m_radialV;
};

} // namespace vantor::ps
