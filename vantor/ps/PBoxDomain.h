#pragma once

#include "vantor/ps/PEmitterDomain.h"

namespace vantor::ps {

// A box of width × height × depth centred on the owner: points spread over the box and, within one step,
// between its last two placements (the fraction mixes the previous corner with the current one).
class PBoxDomain final : public PEmitterDomain {
public:
    // Over the addresses of the emitter's width (X), height (Y) and depth (Z); the box is built from their
    // current values, with the previous corner at the origin.
    PBoxDomain(const float* width, const float* height, const float* depth);

    void generate(core::vector3df& out, int32_t* state, float fraction) override;
    void setTransform(const core::matrix4& matrix) override;
    int32_t getType() const override { return EDT_BOX; }

    const core::vector3df& getCorner() const { return m_corner; }
    const core::vector3df& getPreviousCorner() const { return m_previousCorner; }

private:
    const float* m_width;
    const float* m_height;
    const float* m_depth;
    core::vector3df m_previousCorner;
    core::vector3df m_corner;
    core::vector3df m_edgeX;
    core::vector3df m_edgeY;
    core::vector3df m_edgeZ;
};

} // namespace vantor::ps
