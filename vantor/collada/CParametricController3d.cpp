/*
 * Turns a 3-D input into four weighted clips. The constructor copies the clip, weight-vertex and
 * weight tables out of the record and checks every index that links them, calling fail and
 * stopping at the first bad one. getClipWeights then finds the tetrahedron around the input
 * through the grid and indexes those tables without further tests, so it depends on a construction
 * that ran to its end.
 */
#include "vantor/collada/CParametricController3d.h"

namespace vantor::collada {

namespace ap = anim_pack;

CParametricController3d::CParametricController3d(const TResRef<ap::SController>& record,
                                                 const std::vector<SClipReference>& clipReferences)
    : IParametricController(record) {
    const TResRef<ap::SController3DData> data = record.get(ap::SController::data).as<ap::SController3DData>();
    m_grid = new CBarycentricGrid3d<SAnimationVolume>(data.get(ap::SController3DData::grid));
    TResTableRef<ap::SInt4> volumes;
    TResTableRef<ap::SFloat4> vertices;
    TResTableRef<ap::SInt4> weights;
    if (!data || !readWholeTable(data, ap::SController3DData::volumes, volumes) ||
        !readWholeTable(data, ap::SController3DData::weightVertices, vertices) ||
        !readWholeTable(data, ap::SController3DData::volumeWeights, weights)) {
        fail("its data does not lie in the database");
        return;
    }
    for (int32_t i = 0; i < volumes.size(); ++i) {
        const int32_t corners[4] = {volumes[i].get(ap::SInt4::i0), volumes[i].get(ap::SInt4::i1),
                                    volumes[i].get(ap::SInt4::i2), volumes[i].get(ap::SInt4::i3)};
        SVolumeClips clips;
        for (int j = 0; j < 4; ++j) {
            SClipReference clip;
            // The volume's four integers index the package's clip references; resolving them here
            // spares getClipWeights the lookup.
            if (!lookUpClip(clipReferences, corners[j], clip)) {
                fail("a tetrahedron names a clip reference outside the package's table");
                return;
            }
            clips.libraryIndex[j] = clip.libraryIndex;
            clips.clipIndex[j] = clip.clipIndex;
        }
        m_volumeClips.push_back(clips);
    }
    // Has to be filled before the next loop, which checks its indices against the size of this
    // table.
    for (int32_t i = 0; i < vertices.size(); ++i) {
        const auto w = vertices[i].get(ap::SFloat4::values);
        m_weightVertices.emplace_back(w[0], w[1], w[2], w[3]);
    }
    for (int32_t i = 0; i < weights.size(); ++i) {
        const SVolumeWeights entry{{weights[i].get(ap::SInt4::i0), weights[i].get(ap::SInt4::i1),
                                    weights[i].get(ap::SInt4::i2), weights[i].get(ap::SInt4::i3)}};
        for (int32_t vertex : entry.vertex) {
            if (vertex < 0 || static_cast<size_t>(vertex) >= m_weightVertices.size()) {
                fail("a tetrahedron names a weight vertex outside the table");
                return;
            }
        }
        m_volumeWeights.push_back(entry);
    }
    const TResTableRef<ap::SVolume> gridVolumes =
        data.get(ap::SController3DData::grid).get(ap::SBarycentricGrid3D::volumes);
    // A grid tetrahedron chooses its clips and its weights by two separate indices, so each is
    // checked against its own table, once both are complete.
    for (int32_t i = 0; i < gridVolumes.size(); ++i) {
        if (gridVolumes[i].get(ap::SVolume::clipsIndex) >= m_volumeClips.size() ||
            gridVolumes[i].get(ap::SVolume::weightsIndex) >= m_volumeWeights.size()) {
            fail("a grid tetrahedron names a tetrahedron outside the controller's tables");
            return;
        }
    }
}

// Writes four entries to out, which must have room for them, or returns 0 and leaves out untouched
// when the grid finds no tetrahedron. Clips that occur at two corners are not merged.
uint32_t CParametricController3d::getClipWeights(const core::vector3df& input, SWeightedClip* out) const {
    core::vector4df w;
    const SAnimationVolume* volume = m_grid->get(input, w);
    if (volume == nullptr) {
        return 0;
    }
    const SVolumeClips& clips = m_volumeClips[volume->clipsIndex];
    const SVolumeWeights& corners = m_volumeWeights[volume->weightsIndex];
    const float grid[4] = {w.X, w.Y, w.Z, w.W};
    for (int j = 0; j < 4; ++j) {
        // Clip j gets the sum over the corners of the corner's grid weight times component j of
        // its weight vector. With grid weights 0.5, 0.5, 0, 0 and first vectors (1, 0, 0, 0) and
        // (0.5, 0.5, 0, 0), clip 0 gets 0.75 and clip 1 gets 0.25.
        float weight = 0;
        for (int k = 0; k < 4; ++k) {
            const core::vector4df& v = m_weightVertices[corners.vertex[k]];
            const float component[4] = {v.X, v.Y, v.Z, v.W};
            weight += grid[k] * component[j];
        }
        out[j] = {clips.libraryIndex[j], clips.clipIndex[j], weight};
    }
    return 4;
}

} // namespace vantor::collada
