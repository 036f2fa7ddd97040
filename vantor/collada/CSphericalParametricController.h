#pragma once

#include "vantor/collada/IParametricController2d.h"

namespace vantor::collada {

// A 2-D controller over directions: the parameter of a direction is its yaw about the pole V (0 along U, in
// [-pi, pi]) and its pitch from V. Layouts may straddle the yaw seam at +-pi: a lookup that misses is tried
// once more a full turn away.
class CSphericalParametricController : public IParametricController2d {
public:
    CSphericalParametricController(const TResRef<anim_pack::SController>& record,
                                   const std::vector<SClipReference>& clipReferences);

    void toParameter(const core::vector3df& v, core::vector2df& out) const override;
    void fromParameter(const core::vector2df& p, core::vector3df& out) const override;
    // Brings the corners onto one side of the yaw seam first.
    void addSurface(const SAnimationSurface& payload, const core::vector2df& a, const core::vector2df& b,
                    const core::vector2df& c) override;

protected:
    const SAnimationSurface* lookUp(core::vector2df& parameter, core::vector3df& weights) const override;
    bool sampleMarker(const SParametricSamplingContext& context, core::vector3df& out) const override {
        return IParametricController::sampleMarker(context, true, out);
    }

private:
    // U the zero-yaw direction, W = V x U, V the pole; all normalised.
    core::vector3df m_u;
    core::vector3df m_w;
    core::vector3df m_v;
};

} // namespace vantor::collada
