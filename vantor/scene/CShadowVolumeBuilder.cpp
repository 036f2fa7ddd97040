/*
 * Turns a triangle list and a light vector, such as getLightVector gives in the caster's object
 * space, into the indexed triangles of a shadow volume. Source vertex v owns two slots of the
 * entry: 2v holds its near position and 2v + 1 its far one. build fills the near slots, buildWith
 * sets up a TEmitter for the entry's index width, and the silhouette or lit-triangle method passes
 * it edges and caps; far slots are filled as they are first used. The scratch vectors belong to
 * the builder, so one builder can run only one build at a time.
 */
#include "vantor/scene/CShadowVolumeBuilder.h"

#include <algorithm>
#include <cassert>

namespace vantor::scene {

namespace {

// What a build did to a source vertex's slots.
constexpr uint8_t kExtruded = 0x1;
constexpr uint8_t kOffset = 0x2;

// Whether the triangle faces the light; a triangle seen edge-on counts as lit.
bool isLit(const core::vector3df& v0, const core::vector3df& v1, const core::vector3df& v2,
           const core::vector3df& light, video::E_LIGHT_TYPE type) {
    // Only the sign counts, so the normal is not normalised. With corners (0,0,0), (1,0,0),
    // (0,1,0) the normal is (0,0,1): a point light at (0,0,5) gives 5, lit, and one at (0,0,-5)
    // gives -5. A triangle without area gives 0 and so counts as lit.
    const core::vector3df normal = (v1 - v0).crossProduct(v2 - v0);
    return normal.dotProduct(type == video::ELT_DIRECTIONAL ? light : light - v0) >= 0.0f;
}

} // namespace

// Writes the indices of one build and does each slot's work once: a vertex is extruded the first time one
// of its slots is used, from its unmoved near position, and a cap vertex moves away from the light once.
template <class Index> class CShadowVolumeBuilder::TEmitter {
public:
    TEmitter(const CShadowVolumeBuilder& builder, SShadowVolumeEntry& entry, std::vector<uint8_t>& state,
             Index* indices, const core::vector3df& light, video::E_LIGHT_TYPE type)
        : m_builder(builder), m_entry(entry), m_state(state), m_indices(indices), m_light(light), m_type(type) {}

    // Two triangles over the edge from near slot 2a to 2b (a to b in the winding of its lit triangle) and the
    // two far slots.
    void sideQuad(uint32_t a, uint32_t b) {
        extrude(a);
        extrude(b);
        const uint32_t near0 = 2 * a;
        const uint32_t near1 = 2 * b;
        emit(near0);
        emit(near0 + 1);
        emit(near1);
        emit(near1);
        emit(near0 + 1);
        emit(near1 + 1);
    }

    // The front cap (the triangle's own winding, moved off the surface) and the back cap (reversed).
    void caps(const uint32_t (&corners)[3]) {
        // All three corners are extruded before any is offset, because extrude starts from the
        // near slot that offset moves. A corner shared with an earlier triangle was extruded
        // there, ahead of its offset.
        for (const uint32_t corner : corners) {
            extrude(corner);
        }
        for (const uint32_t corner : corners) {
            offset(corner);
        }
        emit(2 * corners[0]);
        emit(2 * corners[1]);
        emit(2 * corners[2]);
        // Swapping the last two corners turns the back cap the other way: corners 0, 1, 2 give
        // slots 0, 2, 4 in front and 1, 5, 3 behind.
        emit(2 * corners[0] + 1);
        emit(2 * corners[2] + 1);
        emit(2 * corners[1] + 1);
    }

    uint32_t getCount() const { return m_count; }
    uint32_t getRangeStart() const { return m_rangeStart; }
    uint32_t getRangeEnd() const { return m_rangeEnd; }

private:
    void extrude(uint32_t vertex) {
        if ((m_state[vertex] & kExtruded) == 0) {
            m_state[vertex] |= kExtruded;
            m_entry.vertices[2 * vertex + 1] = m_builder.extrude(m_entry.vertices[2 * vertex], m_light, m_type);
        }
    }

    void offset(uint32_t vertex) {
        if ((m_state[vertex] & kOffset) != 0) {
            return;
        }
        m_state[vertex] |= kOffset;
        core::vector3df& near = m_entry.vertices[2 * vertex];
        // A directional light has no position, so a point far along its direction stands in for
        // one. A vertex exactly at the light point keeps its place, as it has no direction to move
        // in.
        const core::vector3df lightPoint = m_type == video::ELT_DIRECTIONAL ? m_light * m_builder.infinity : m_light;
        core::vector3df away = near - lightPoint;
        if (const float length = away.getLength(); length != 0.0f) {
            away = away / length;
        }
        near += away * m_builder.capOffset;
    }

    void emit(uint32_t slot) {
        m_indices[m_count++] = static_cast<Index>(slot);
        // The range ends one past the highest slot used: slots 2 to 5 give 2 and 6.
        m_rangeStart = std::min(m_rangeStart, slot);
        m_rangeEnd = std::max(m_rangeEnd, slot + 1);
    }

    const CShadowVolumeBuilder& m_builder;
    SShadowVolumeEntry& m_entry;
    std::vector<uint8_t>& m_state;
    Index* m_indices;
    core::vector3df m_light;
    video::E_LIGHT_TYPE m_type;
    uint32_t m_count = 0;
    uint32_t m_rangeStart = SShadowVolumeEntry::kNoRangeStart;
    uint32_t m_rangeEnd = 0;
};

std::optional<core::vector3df> CShadowVolumeBuilder::getLightVector(const SLight& light,
                                                                    const core::matrix4& casterTransformation) {
    core::matrix4 toCaster = casterTransformation;
    casterTransformation.getInverse(toCaster);
    core::vector3df vector;
    switch (light.type) {
    case video::ELT_POINT:
    case video::ELT_SPOT: {
        const core::vector3df position = light.transformation.getTranslation();
        // Squares are compared, so no root is needed: radius 50 gives a reach of 100 and a limit
        // of 10000, and a node exactly 100 away is still within it.
        const float reach = 2.0f * light.radius;
        if (!light.castShadows || position.getDistanceFromSQ(casterTransformation.getTranslation()) > reach * reach) {
            return std::nullopt;
        }
        vector = toCaster.transformVect(position);
        break;
    }
    case video::ELT_DIRECTIONAL: {
        const core::matrix4& m = light.transformation;
        vector = toCaster.rotateVect(core::vector3df(m[8], m[9], m[10]));
        break;
    }
    default:
        return std::nullopt;
    }
    if (vector == core::vector3df(0.0f, 0.0f, 0.0f)) {
        return std::nullopt;
    }
    return vector;
}

core::vector3df CShadowVolumeBuilder::extrude(const core::vector3df& v, const core::vector3df& light,
                                              video::E_LIGHT_TYPE type) const {
    core::vector3df far;
    if (type == video::ELT_DIRECTIONAL) {
        far = v - light * infinity;
    } else {
        // Points from v to the light, hence the subtraction below. Unnormalised it scales the
        // extrusion: with infinity 10000 and a light 5 units off, far lies 50000 away, and with
        // depthFail 10000.
        core::vector3df away = light - v;
        if (depthFail) {
            if (const float length = away.getLength(); length != 0.0f) {
                away = away / length;
            }
        }
        far = v - away * infinity;
    }
    for (const core::plane3df& plane : clipPlanes) {
        // Each plane shortens the segment left by the planes before it, so the nearest crossing
        // wins. With v at height 10, far at -9990 and the plane y = 0 with normal (0,1,0), q is
        // -10000, t is 0.001 and far ends at height 0.
        const core::vector3df segment = far - v;
        const float q = plane.Normal.dotProduct(segment);
        if (q == 0.0f) {
            continue;
        }
        const float t = -(plane.Normal.dotProduct(v) + plane.D) / q;
        const core::vector3df crossing = v + segment * t;
        const float length = segment.getLengthSQ();
        // The crossing lies on the line through both ends, so it is between them just when it is
        // no further from either end than the segment is long; t = 1.5 fails against v and t =
        // -0.5 against far. Despite its name, length holds a square.
        if (crossing.getDistanceFromSQ(v) <= length && crossing.getDistanceFromSQ(far) <= length) {
            far = crossing;
        }
    }
    return far;
}

bool CShadowVolumeBuilder::prepareArrays(SShadowVolumeEntry& entry, const STriangleListView& list) {
    bool reallocated = false;
    const uint32_t slots = 2 * list.vertexCount;
    if (entry.vertexCapacity < slots) {
        entry.vertexCapacity = slots;
        entry.vertices.assign(slots, core::vector3df());
        reallocated = true;
    }
    // A lit triangle with caps writes up to 24 indices, three side quads of 6 and two caps of 3,
    // which kIndicesPerTriangle has to cover. The cast comes first so that the product is not cut
    // to 32 bits where size_t is wider.
    const std::size_t indexRoom =
        static_cast<std::size_t>(list.getTriangleCount()) * SShadowVolumeEntry::kIndicesPerTriangle;
    if (entry.hasWideIndices()) {
        if (entry.indices32.size() < indexRoom) {
            entry.indices32.assign(indexRoom, 0u);
            reallocated = true;
        }
        entry.indices16 = {};
    } else if (entry.indices16.size() < indexRoom) {
        entry.indices16.assign(indexRoom, uint16_t{0});
        reallocated = true;
    }
    return reallocated;
}

void CShadowVolumeBuilder::build(SShadowVolumeEntry& entry, const STriangleListView& list, const void* source,
                                 const core::vector3df& light, video::E_LIGHT_TYPE type, bool dirty) {
    // Two slots per vertex must stay countable in 32 bits.
    assert(list.vertexCount <= 0x7FFFFFFF);
    // Taken before entry.source is overwritten; compared afterwards it would never show a new
    // list, and stale connectivity would be kept.
    const bool sourceChanged = entry.source != source;
    entry.source = source;
    const bool reallocated = prepareArrays(entry, list);
    entry.indexCount = 0;
    entry.rangeStart = SShadowVolumeEntry::kNoRangeStart;
    entry.rangeEnd = 0;

    // Caps move near positions, so a capped volume always starts again from the mesh's.
    if (!isStatic || dirty || reallocated || sourceChanged || depthFail) {
        for (uint32_t v = 0; v < list.vertexCount; ++v) {
            entry.vertices[2 * static_cast<std::size_t>(v)] = list.getPosition(v);
        }
    }
    if (entry.hasWideIndices()) {
        buildWith(entry, entry.indices32.data(), list, light, type, sourceChanged, dirty);
    } else {
        buildWith(entry, entry.indices16.data(), list, light, type, sourceChanged, dirty);
    }
}

template <class Index>
void CShadowVolumeBuilder::buildWith(SShadowVolumeEntry& entry, Index* indices, const STriangleListView& list,
                                     const core::vector3df& light, video::E_LIGHT_TYPE type, bool sourceChanged,
                                     bool dirty) {
    // Cleared for each build: a flag left set would keep the far position of an earlier light.
    m_vertexState.assign(list.vertexCount, uint8_t{0});
    TEmitter<Index> emitter(*this, entry, m_vertexState, indices, light, type);
    if (useSilhouette) {
        buildSilhouetteTriangles(emitter, entry, list, light, type, sourceChanged, dirty);
    } else {
        buildLitTriangles(emitter, entry, list, light, type);
    }
    entry.indexCount = emitter.getCount();
    entry.rangeStart = emitter.getRangeStart();
    entry.rangeEnd = emitter.getRangeEnd();
}

template <class Index>
void CShadowVolumeBuilder::buildSilhouetteTriangles(TEmitter<Index>& emitter, SShadowVolumeEntry& entry,
                                                    const STriangleListView& list, const core::vector3df& light,
                                                    video::E_LIGHT_TYPE type, bool sourceChanged, bool dirty) {
    if (entry.connectivity == nullptr || sourceChanged) {
        entry.connectivity = std::make_unique<CMeshConnectivity>();
        entry.connectivity->build(list, isStatic);
        entry.hasSilhouette = false;
    }
    CMeshConnectivity& connectivity = *entry.connectivity;
    // The light is compared exactly. Given in the caster's space, it also changes when the caster
    // moves under a fixed point light, so the silhouette is then computed again.
    const bool keep =
        entry.hasSilhouette && isStatic && !dirty && entry.cachedLight == light && entry.cachedLightType == type;
    if (!keep) {
        connectivity.clearSilhouette();
        connectivity.computeSilhouette(list, light, type);
        entry.cachedLight = light;
        entry.cachedLightType = type;
        entry.hasSilhouette = true;
    }
    if (depthFail) {
        for (uint32_t t = 0; t < connectivity.getTriangleCount(); ++t) {
            if (connectivity.isLit(t)) {
                const uint32_t* corners = connectivity.getTriangle(t);
                emitter.caps({corners[0], corners[1], corners[2]});
            }
        }
    }
    for (const CMeshConnectivity::SSilhouetteEdge& edge : connectivity.getSilhouette()) {
        emitter.sideQuad(edge.from, edge.to);
    }
}

template <class Index>
void CShadowVolumeBuilder::buildLitTriangles(TEmitter<Index>& emitter, const SShadowVolumeEntry& entry,
                                             const STriangleListView& list, const core::vector3df& light,
                                             video::E_LIGHT_TYPE type) {
    m_edgeScratch.clear();
    m_litCorners.clear();
    // All lit tests come before the first emit, since caps move near positions that the test of a
    // later triangle would read.
    for (uint32_t t = 0; t < list.getTriangleCount(); ++t) {
        uint32_t corners[3];
        if (!list.getTriangle(t, corners)) {
            continue;
        }
        const auto& v = entry.vertices;
        if (!isLit(v[2 * corners[0]], v[2 * corners[1]], v[2 * corners[2]], light, type)) {
            continue;
        }
        m_litCorners.insert(m_litCorners.end(), corners, corners + 3);
        // Edges keep the triangle's winding as source vertex numbers, which sideQuad turns into
        // slots: corners 4, 5, 6 give the pairs 4-5, 5-6 and 6-4.
        m_edgeScratch.insert(m_edgeScratch.end(),
                             {corners[0], corners[1], corners[1], corners[2], corners[2], corners[0]});
    }
    if (depthFail) {
        for (std::size_t c = 0; c < m_litCorners.size(); c += 3) {
            emitter.caps({m_litCorners[c], m_litCorners[c + 1], m_litCorners[c + 2]});
        }
    }
    for (std::size_t e = 0; e < m_edgeScratch.size(); e += 2) {
        emitter.sideQuad(m_edgeScratch[e], m_edgeScratch[e + 1]);
    }
}

} // namespace vantor::scene
