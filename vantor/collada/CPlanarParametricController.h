#pragma once

#include "vantor/collada/IParametricController2d.h"

namespace vantor::collada {

// A 2-D controller over a plane: the parameter of a position is its coordinates along the two axes (as stored,
// not normalised).
class CPlanarParametricController : public IParametricController2d {
public:
    CPlanarParametricController(const TResRef<anim_pack::SController>& record,
                                const std::vector<SClipReference>& clipReferences)
        : IParametricController2d(record, clipReferences), m_u(m_storedU), m_v(m_storedV) {}

    void toParameter(const core::vector3df& v, core::vector2df& out) const override {
        out = {v.dotProduct(m_u), v.dotProduct(m_v)};
    }
    void fromParameter(const core::vector2df& p, core::vector3df& out) const override { out = p.X * m_u + p.Y * m_v; }

protected:
    bool sampleMarker(const SParametricSamplingContext& context, core::vector3df& out) const override {
        return IParametricController::sampleMarker(context, false, out);
    }

private:
    core::vector3df m_u;
    core::vector3df m_v;
};

} // namespace vantor::collada
