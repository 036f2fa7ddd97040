#pragma once

#include "vantor/collada/IParametricController1d.h"

namespace vantor::collada {

// A 1-D controller over an angle about the axis V: parameter 0 lies along U and one full turn is 1.
class CCircularParametricController : public IParametricController1d {
public:
    CCircularParametricController(const TResRef<anim_pack::SController>& record,
                                  const std::vector<SClipReference>& clipReferences);

    void fromParameter(core::vector3df& out, float parameter) const override;
    // In [0, 1).
    float toParameter(const core::vector3df& v) const override;
    // The marker's direction from its parent with the context's current blend.
    bool sampleParameter(core::vector3df& out, const SParametricSamplingContext& context) const override;

private:
    core::vector3df m_u;
    core::vector3df m_v;
    // V x U of the normalised axes.
    core::vector3df m_w;
};

} // namespace vantor::collada
