#pragma once

#include "vantor/collada/CBarycentricGrid2d.h"
#include "vantor/collada/IParametricController.h"
#include "vantor/core/vector2d.h"

namespace vantor::collada {

// A controller over a 2-D parameter: a grid of triangles whose corners each stand for a clip, with a weight
// vector per corner that the triangle's barycentric weights blend.
class IParametricController2d : public IParametricController {
public:
    // The clips of a triangle's corners.
    struct SSurfaceClips {
        int32_t libraryIndex[3] = {};
        int32_t clipIndex[3] = {};
    };
    // The weight vertices of a triangle's corners.
    struct SSurfaceWeights {
        int32_t vertex[3] = {};
    };

    uint32_t getClipWeights(const core::vector3df& input, SWeightedClip* out) const override;

    // Blends the context's clips with the three weights and answers the parameter the marker then shows.
    virtual bool computeParameter(core::vector2df& out, const SParametricSamplingContext& context,
                                  const float* weights);
    virtual void toParameter(const core::vector3df& v, core::vector2df& out) const = 0;
    virtual void fromParameter(const core::vector2df& p, core::vector3df& out) const = 0;
    // Adds a triangle to a grid built at run time (a packed grid ignores it).
    virtual void addSurface(const SAnimationSurface& payload, const core::vector2df& a, const core::vector2df& b,
                            const core::vector2df& c);

    const Ptr<CBarycentricGrid2d<SAnimationSurface>>& getGrid() const { return m_grid; }

protected:
    IParametricController2d(const TResRef<anim_pack::SController>& record,
                            const std::vector<SClipReference>& clipReferences);

    // The grid lookup; the spherical kind tries again across its yaw seam.
    virtual const SAnimationSurface* lookUp(core::vector2df& parameter, core::vector3df& weights) const;
    // The marker's position (planar) or direction (spherical).
    virtual bool sampleMarker(const SParametricSamplingContext& context, core::vector3df& out) const = 0;

    // Axis U then axis V as stored.
    core::vector3df m_storedU;
    core::vector3df m_storedV;
    std::vector<SSurfaceClips> m_surfaceClips;
    std::vector<core::vector3df> m_weightVertices;
    std::vector<SSurfaceWeights> m_surfaceWeights;
    Ptr<CBarycentricGrid2d<SAnimationSurface>> m_grid;
};

} // namespace vantor::collada
