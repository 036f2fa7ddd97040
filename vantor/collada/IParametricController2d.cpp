/*
 * Turns a two-dimensional parameter into a blend of three clips. The constructor copies clip
 * triples, weight vectors and weight triples out of the packed record and checks the indices that
 * join them. A query then runs from the input vector through toParameter to lookUp, whose triangle
 * payload picks one clip triple and one weight triple by index. computeParameter goes the other
 * way, from given weights to the parameter that the blended marker shows.
 */
#include "vantor/collada/IParametricController2d.h"

namespace vantor::collada {

namespace ap = anim_pack;

// The tables are loaded in dependency order: weight vertices before the triples that index them,
// and both triangle tables before the grid payloads are checked against them. Each failed check
// reports through fail and returns at once, so the tables keep whatever was read up to then.
IParametricController2d::IParametricController2d(const TResRef<ap::SController>& record,
                                                 const std::vector<SClipReference>& clipReferences)
    : IParametricController(record) {
    const TResRef<ap::SController2DData> data = record.get(ap::SController::data).as<ap::SController2DData>();
    m_grid = new CBarycentricGrid2d<SAnimationSurface>(data.get(ap::SController2DData::grid));
    const TResRef<ap::SAxes> axes = data.get(ap::SController2DData::axes);
    TResTableRef<ap::SInt3> surfaces;
    TResTableRef<ap::SFloat3> vertices;
    TResTableRef<ap::SInt3> weights;
    if (!data || !axes || !readWholeTable(data, ap::SController2DData::surfaces, surfaces) ||
        !readWholeTable(data, ap::SController2DData::weightVertices, vertices) ||
        !readWholeTable(data, ap::SController2DData::surfaceWeights, weights)) {
        fail("its data does not lie in the database");
        return;
    }
    const auto u = axes.get(ap::SAxes::u);
    const auto v = axes.get(ap::SAxes::v);
    m_storedU = {u[0], u[1], u[2]};
    m_storedV = {v[0], v[1], v[2]};
    // Entry i of m_surfaceClips comes from row i of the stored table. That order has to stay,
    // because grid payloads address the table by clipsIndex.
    for (int32_t i = 0; i < surfaces.size(); ++i) {
        const int32_t corners[3] = {surfaces[i].get(ap::SInt3::i0), surfaces[i].get(ap::SInt3::i1),
                                    surfaces[i].get(ap::SInt3::i2)};
        SSurfaceClips clips;
        for (int j = 0; j < 3; ++j) {
            SClipReference clip;
            if (!lookUpClip(clipReferences, corners[j], clip)) {
                fail("a triangle names a clip reference outside the package's table");
                return;
            }
            clips.libraryIndex[j] = clip.libraryIndex;
            clips.clipIndex[j] = clip.clipIndex;
        }
        m_surfaceClips.push_back(clips);
    }
    for (int32_t i = 0; i < vertices.size(); ++i) {
        const auto w = vertices[i].get(ap::SFloat3::values);
        m_weightVertices.emplace_back(w[0], w[1], w[2]);
    }
    for (int32_t i = 0; i < weights.size(); ++i) {
        const SSurfaceWeights entry{{weights[i].get(ap::SInt3::i0), weights[i].get(ap::SInt3::i1),
                                     weights[i].get(ap::SInt3::i2)}};
        // getClipWeights indexes m_weightVertices with these numbers and no check of its own, so a
        // bad one has to be stopped here. With 4 weight vertices, 0 to 3 pass and 4 or -1 fails.
        for (int32_t vertex : entry.vertex) {
            if (vertex < 0 || static_cast<size_t>(vertex) >= m_weightVertices.size()) {
                fail("a triangle names a weight vertex outside the table");
                return;
            }
        }
        m_surfaceWeights.push_back(entry);
    }
    // Every grid triangle's payload must name a clip triple and a weight triple.
    const TResRef<ap::SBarycentricGrid2D> grid = data.get(ap::SController2DData::grid);
    const TResTableRef<ap::SSurface> gridSurfaces = grid.get(ap::SBarycentricGrid2D::surfaces);
    for (int32_t i = 0; i < gridSurfaces.size(); ++i) {
        if (gridSurfaces[i].get(ap::SSurface::clipsIndex) >= m_surfaceClips.size() ||
            gridSurfaces[i].get(ap::SSurface::weightsIndex) >= m_surfaceWeights.size()) {
            fail("a grid triangle names a triangle outside the controller's tables");
            return;
        }
    }
}

// The parameter is passed by reference so that an override can change it while searching. A null
// result means that no blend is available for it.
const SAnimationSurface* IParametricController2d::lookUp(core::vector2df& parameter, core::vector3df& weights) const {
    return m_grid->get(parameter, weights);
}

// The out array needs room for three entries. They are either all written, with 3 returned, or
// left untouched, with 0 returned.
uint32_t IParametricController2d::getClipWeights(const core::vector3df& input, SWeightedClip* out) const {
    core::vector2df parameter;
    toParameter(input, parameter);
    core::vector3df w;
    const SAnimationSurface* surface = lookUp(parameter, w);
    // Payloads of added triangles are not checked when added: one naming nothing gives no blend.
    if (surface == nullptr || surface->clipsIndex >= m_surfaceClips.size() ||
        surface->weightsIndex >= m_surfaceWeights.size()) {
        return 0;
    }
    const SSurfaceClips& clips = m_surfaceClips[surface->clipsIndex];
    const SSurfaceWeights& corners = m_surfaceWeights[surface->weightsIndex];
    const core::vector3df& v0 = m_weightVertices[corners.vertex[0]];
    const core::vector3df& v1 = m_weightVertices[corners.vertex[1]];
    const core::vector3df& v2 = m_weightVertices[corners.vertex[2]];
    // Component j of a weight vertex is the share of clip j at that corner, so each result is a
    // barycentric mean of one component. With w = (0.5, 0.25, 0.25) and corners (1, 0, 0), (0,
    // 0.5, 0.5) and (0, 0, 1), the clips get 0.5, 0.125 and 0.125 + 0.25 = 0.375. The results add
    // up to 1 when w and every corner vector do.
    const float weights[3] = {w.X * v0.X + w.Y * v1.X + w.Z * v2.X, w.X * v0.Y + w.Y * v1.Y + w.Z * v2.Y,
                              w.X * v0.Z + w.Y * v1.Z + w.Z * v2.Z};
    for (int j = 0; j < 3; ++j) {
        out[j] = {clips.libraryIndex[j], clips.clipIndex[j], weights[j]};
    }
    return 3;
}

// The weights must be set before the marker is sampled, since the sample reflects the context's
// current blend. The array must hold three values, and out stays unchanged when sampling fails.
bool IParametricController2d::computeParameter(core::vector2df& out, const SParametricSamplingContext& context,
                                               const float* weights) {
    setWeights(context, weights, 3);
    core::vector3df sample;
    if (!sampleMarker(context, sample)) {
        return false;
    }
    toParameter(sample, out);
    return true;
}

// Only the grid is extended here, not the clip and weight tables. A payload therefore has to use
// indices of entries that the constructor loaded.
void IParametricController2d::addSurface(const SAnimationSurface& payload, const core::vector2df& a,
                                         const core::vector2df& b, const core::vector2df& c) {
    m_grid->add(payload, a, b, c);
}

} // namespace vantor::collada
