#pragma once

#include "vantor/collada/CBarycentricGrid3d.h"
#include "vantor/collada/IParametricController.h"
#include "vantor/core/vector4d.h"

namespace vantor::collada {

// A controller over a 3-D parameter (the input itself): a grid of tetrahedra whose corners each stand for a clip,
// with a weight vector per corner that the tetrahedron's barycentric weights blend.
class CParametricController3d : public IParametricController {
public:
    struct SVolumeClips {
        int32_t libraryIndex[4] = {};
        int32_t clipIndex[4] = {};
    };
    struct SVolumeWeights {
        int32_t vertex[4] = {};
    };

    CParametricController3d(const TResRef<anim_pack::SController>& record,
                            const std::vector<SClipReference>& clipReferences);

    uint32_t getClipWeights(const core::vector3df& input, SWeightedClip* out) const override;

private:
    std::vector<SVolumeClips> m_volumeClips;
    std::vector<core::vector4df> m_weightVertices;
    std::vector<SVolumeWeights> m_volumeWeights;
    Ptr<CBarycentricGrid3d<SAnimationVolume>> m_grid;
};

} // namespace vantor::collada
