/*
 * Turns collision triangles near a hit into a small textured mark and keeps it attached to the
 * object it lies on. SetPosition stores the hit in world and object space, BuildGeometry clips a
 * footprint against the given triangles and keeps each corner as vertex bytes and as an
 * object-space point, and Update turns those points into lifted world-space vertices for
 * renderInternal to draw. Kind, size, direction and position have to be set, and ClearGeometry
 * called, before BuildGeometry, which reads them and appends to the point list.
 */
#include "Objects/cdecal.h"

#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Math/GeometryHelpers.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using vantor::core::matrix4;
using vantor::core::vector3df;

constexpr float kZeroTolerance = 1e-6f;
// A dot product of unit normals: 0.9 means they are less than about 26 degrees apart.
constexpr float kSameNormal = 0.9f;
// Already squared: edges shorter than about 0.032 units are rejected.
constexpr float kShortestEdgeSQ = 0.001f;
constexpr float kLongestEdgeFactor = 1.1f;
constexpr float kRebuildDistance = 3.0f;
constexpr float kFollowTolerance = 0.01f;
// tan 30°: the inradius of an equilateral triangle is half its side times it.
constexpr float kTan30 = 0.57735026f;

bool IsZero(const vector3df& v) {
    return std::fabs(v.X) <= kZeroTolerance && std::fabs(v.Y) <= kZeroTolerance && std::fabs(v.Z) <= kZeroTolerance;
}

// The rotation and position of a game object as one transformation.
matrix4 ObjectTransformation(const CGameObject& object) {
    vantor::core::quaternion rotation;
    object.GetRotationQuat(rotation);
    vector3df axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    matrix4 out;
    // Each column of the matrix is where the rotation takes one unit axis, which matches the
    // column-by-column storage of M.
    for (int column = 0; column < 3; ++column) {
        RotateVectorByQuaternion(axes[column], rotation);
        out.M[column * 4 + 0] = axes[column].X;
        out.M[column * 4 + 1] = axes[column].Y;
        out.M[column * 4 + 2] = axes[column].Z;
    }
    out.setTranslation(object.GetPosition());
    return out;
}

// A matrix that cannot be inverted, such as one scaled to zero, yields the identity, so points
// pass through with their world coordinates unchanged.
matrix4 Inverse(const matrix4& m) {
    matrix4 out;
    if (!m.getInverse(out)) {
        out.makeIdentity();
    }
    return out;
}

} // namespace

// The object's handle is checked before the node, because the node is held by its own pointer and
// may outlast the object. On false, out is left untouched; SetPosition relies on this to keep the
// identity it has just stored.
bool SDecalAttachment::GetTransformation(matrix4& out) const {
    const CGameObject* owner = object.Get();
    if (owner == nullptr) {
        return false;
    }
    out = node ? node->getAbsoluteTransformation() : ObjectTransformation(*owner);
    return true;
}

cdecal::cdecal() : ISceneNode(-1, {}, {}, {1.0f, 1.0f, 1.0f}) {
    // Hidden from the start, to agree with m_active and m_visibleFlag. The call is qualified
    // because virtual dispatch does not reach derived classes during construction.
    ISceneNode::setVisible(false);
}

cdecal::~cdecal() = default;

// May run again on the same node: counters, material and indices are reset, while buffers and
// streams that already exist are kept. If no driver is available the first time, m_streams stays
// null and renderInternal returns early.
void cdecal::Init(const vantor::Ptr<vantor::video::CMaterial>& material) {
    using namespace vantor::video;
    m_indexCount = 0;
    m_lifetimeMs = 0;
    m_side = 1.0f;
    m_size = 1.0f;
    m_material = material;
    // Index i names vertex i, since the pieces are written corner by corner and share no vertices.
    for (uint32_t i = 0; i < kIndexCount; ++i) {
        m_indices[i] = static_cast<uint16_t>(i);
    }
    CVeskSceneManager* scene = GetVeskSceneManager();
    IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    if (driver != nullptr && !m_streams) {
        m_vertexBuffer = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, static_cast<uint32_t>(m_vertices.size()),
                                              m_vertices.data(), false);
        m_indexBuffer = driver->createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY,
                                             static_cast<uint32_t>(m_indices.size() * sizeof(uint16_t)),
                                             m_indices.data(), false);
        // m_streams exists only when both buffers do, so renderInternal can test it alone before
        // using m_vertexBuffer.
        if (m_vertexBuffer && m_indexBuffer) {
            // The offsets 0, 12, 20 and 32 are repeated by hand in WriteVertex, the vertex getters
            // and Update; a change of layout has to reach all of them.
            m_streams = CVertexStreams::allocateWithTexCoords(
                1, 1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_NORMAL | 1u << EVA_COLOR0);
            (*m_streams)[0] = {m_vertexBuffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, kVertexSize};
            (*m_streams)[1] = {m_vertexBuffer, 12, EVA_TEXCOORD0, EVAVT_FLOAT, 2, kVertexSize};
            (*m_streams)[2] = {m_vertexBuffer, 20, EVA_NORMAL, EVAVT_FLOAT, 3, kVertexSize};
            (*m_streams)[3] = {m_vertexBuffer, 32, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, kVertexSize};
            m_streams->setVertexCount(kBufferVertices);
        }
    }
    if (scene != nullptr && scene->GetGlobalRoot() != nullptr) {
        scene->GetGlobalRoot()->addChild(vantor::Ptr<vantor::scene::ISceneNode>(this));
    }
}

// Registers the node even when it has no geometry; renderInternal then drops out on m_indexCount
// being 0.
bool cdecal::onRegisterSceneNodeInternal(const void* context) {
    if (CVeskSceneManager* scene = GetVeskSceneManager()) {
        // Render data 1: the node's one item; the material decides the list.
        scene->RegisterNodeForRendering(this, context, m_material.get(), reinterpret_cast<void*>(1),
                                        vantor::scene::ESNRP_AUTOMATIC, nullptr, vantor::scene::kNodeRenderingLayer);
    }
    return true;
}

void cdecal::renderInternal(void* /*renderData*/) {
    using namespace vantor::video;
    vantor::scene::CSceneManager* manager = getSceneManager();
    IVideoDriver* driver = manager != nullptr ? manager->getVideoDriver() : nullptr;
    if (driver == nullptr || !m_streams || m_indexCount == 0) {
        return;
    }
    driver->setTransform(ETS_WORLD, getAbsoluteTransformation());
    driver->setMaterial(m_material.get(), nullptr);
    // The vertices may have been rewritten in client memory since the last draw.
    m_vertexBuffer->reset(static_cast<uint32_t>(m_vertices.size()), m_vertices.data(), false, false);
    CPrimitiveStream triangles;
    triangles.indexBuffer = m_indexBuffer;
    triangles.indexType = EIT_16BIT;
    triangles.primitiveType = EPT_TRIANGLES;
    // Counts indices, three for each piece, and never exceeds what BuildGeometry wrote, although
    // the index array itself runs on to 47.
    triangles.count = m_indexCount;
    triangles.endVertex = kBufferVertices;
    driver->draw(m_streams.get(), triangles, nullptr);
}

void cdecal::getCullingData(vantor::scene::ICullingDataConsumer& consumer) {
    consumer.consume(this, nullptr);
}

vantor::Ptr<vantor::video::CMaterial> cdecal::getMaterial(uint32_t index) {
    return index == 0 ? m_material : nullptr;
}

// Also overwrites the visible flag, so a mark that should be active but hidden needs
// SetVisibleFlag(false) after this call. Update looks at m_active alone and keeps running for a
// hidden mark.
void cdecal::SetActive(bool active) {
    m_active = active;
    SetVisibleFlag(active);
}

void cdecal::SetVisibleFlag(bool visible) {
    m_visibleFlag = visible;
    setVisible(visible);
}

void cdecal::SetSize(float size) {
    m_size = size;
    // Size 1 gives a side of 0.4, an inradius of about 0.1155 and a square of about 0.0133. Size 0
    // gives side 0, for which BuildGeometry rejects every edge and so never divides by the side.
    m_side = 0.4f * size;
    m_inradius = 0.5f * m_side * kTan30;
    m_squaredInradius = m_inradius * m_inradius;
}

// Has to run before BuildGeometry, which takes the footprint's centre from m_position and the
// object's frame from m_lastTransformation.
void cdecal::SetPosition(const vector3df& position, const SDecalAttachment& attachment) {
    m_position = position;
    m_attachment = attachment;
    m_localPosition = position;
    m_lastTransformation.makeIdentity();
    if (attachment.GetTransformation(m_lastTransformation)) {
        // With an unrotated object at (10, 0, 0), a hit at (12, 1, 0) is kept as (2, 1, 0). When
        // the object moves to (15, 0, 0), Update finds the mark at (17, 1, 0).
        m_localPosition = Inverse(m_lastTransformation).transformVect(position);
    } else {
        // Without a usable object the mark is fixed in the world: the frame stays the identity and
        // the local position equals the world position.
        m_attachment = {};
    }
}

// Empties the point list that BuildGeometry appends to. The negative viewer distance makes the
// next Update write the vertices whatever the distance is. The vertex bytes stay as they were, so
// only indices below GetVertexCount read the current mark.
void cdecal::ClearGeometry() {
    m_localPoints.clear();
    m_lastViewerDistance = -1.0f;
    // A reused node's box starts over: the old mark's box would keep it drawn (and measured) where it was.
    m_box = vantor::core::aabbox3df::empty();
    m_indexCount = 0;
    setFlags(getFlags() | vantor::scene::ESNF_BOX_STALE);
}

void cdecal::AtlasCentre(int32_t kind, float& u, float& v) {
    // Kind 16 would be the first cell of a fifth row, below the atlas: it takes the fallback like the rest.
    if (kind >= 0 && kind < 16) {
        // Kind 6 is column 2, row 1, which gives (0.625, 0.42). The 0.17 is not half a cell,
        // because the texture coordinates in BuildGeometry reach 0.17 above this point and 0.08
        // below it, together one cell of 0.25.
        u = static_cast<float>(kind % 4) * 0.25f + 0.125f;
        v = static_cast<float>(kind / 4) * 0.25f + 0.17f;
    } else {
        u = 0.5f;
        v = 0.68f;
    }
}

float cdecal::LiftForDistance(float distance) {
    // At 20 units the lift is 0.04; nearer than 5 it stays at 0.01 and farther than 50 at 0.1.
    return std::clamp(0.002f * distance, 0.01f, 0.1f);
}

// Does no range check: vertex has to be below kBufferVertices, which BuildGeometry ensures by
// stopping at kMaxVertices. The four colour bytes are all set to full.
void cdecal::WriteVertex(uint32_t vertex, const vector3df& position, float u, float v, const vector3df& normal) {
    uint8_t* out = m_vertices.data() + static_cast<size_t>(vertex) * kVertexSize;
    const float values[8] = {position.X, position.Y, position.Z, u, v, normal.X, normal.Y, normal.Z};
    std::memcpy(out, values, sizeof values);
    std::memset(out + 32, 0xFF, 4);
}

// An index outside the buffer gives zeros instead of reading past the array, as in the two getters
// below.
vector3df cdecal::GetVertexPosition(uint32_t vertex) const {
    float p[3] = {};
    if (vertex < kBufferVertices) {
        std::memcpy(p, m_vertices.data() + static_cast<size_t>(vertex) * kVertexSize, sizeof p);
    }
    return {p[0], p[1], p[2]};
}

void cdecal::GetVertexTexCoords(uint32_t vertex, float& u, float& v) const {
    float t[2] = {};
    if (vertex < kBufferVertices) {
        std::memcpy(t, m_vertices.data() + static_cast<size_t>(vertex) * kVertexSize + 12, sizeof t);
    }
    u = t[0];
    v = t[1];
}

vector3df cdecal::GetVertexNormal(uint32_t vertex) const {
    float n[3] = {};
    if (vertex < kBufferVertices) {
        std::memcpy(n, m_vertices.data() + static_cast<size_t>(vertex) * kVertexSize + 20, sizeof n);
    }
    return {n[0], n[1], n[2]};
}

// Finds one orientation for the whole mark from the surfaces' normals, then clips a footprint
// against each triangle and splits the resulting polygon into pieces. The record needs a normal
// for each triangle, since both are read by the same index.
void cdecal::BuildGeometry(const STrianglesInBox& kept) {
    const size_t count = kept.triangles.size();
    // Surfaces facing almost the same way contribute one normal.
    std::vector<vector3df> normals(kept.normals.begin(), kept.normals.end());
    for (size_t j = 0; j < count; ++j) {
        for (size_t k = j + 1; k < count; ++k) {
            // The first of a group of similar normals survives and later ones become zero. A
            // zeroed normal has a dot product of 0 with the others, so it cannot remove any of
            // them. Two floor triangles and one wall thus count as one floor and one wall in the
            // mean.
            if (!IsZero(normals[k]) && normals[k].dotProduct(normals[j]) >= kSameNormal) {
                normals[k] = {};
            }
        }
    }
    vector3df mean;
    for (const vector3df& n : normals) {
        if (!IsZero(n)) {
            mean += n;
        }
    }
    // Opposite normals can cancel out, and an empty record has none; the mean then stays zero and
    // is not normalized.
    if (mean.getLengthSQ() > 0.0f) {
        mean.normalize();
    }
    vantor::core::quaternion turn;
    QuaternionFromTo(turn, vector3df(0.0f, 0.0f, 1.0f), mean);
    vector3df axisX(1.0f, 0.0f, 0.0f);
    vector3df axisY(0.0f, 1.0f, 0.0f);
    RotateVectorByQuaternion(axisX, turn);
    RotateVectorByQuaternion(axisY, turn);

    const float h = m_side;
    const float s = h / 2.0f;
    const float r = s * kTan30;
    // For a side of 0.4 the limit is 0.44 squared, or 0.1936, so the footprint's own edges pass
    // with some room for rounding.
    const float longestSQ = (kLongestEdgeFactor * h) * (kLongestEdgeFactor * h);
    float u0 = 0.0f;
    float v0 = 0.0f;
    AtlasCentre(m_kind, u0, v0);
    const matrix4 toLocal = Inverse(m_lastTransformation);
    const vector3df& c = m_position;

    const auto badEdge = [&](const vector3df& a, const vector3df& b) {
        const float lengthSQ = (a - b).getLengthSQ();
        return lengthSQ < kShortestEdgeSQ || lengthSQ >= longestSQ;
    };
    const auto texCoord = [&](const vector3df& p, float& u, float& v) {
        const vector3df d = p - c;
        const float x = d.dotProduct(axisX) / h;
        const float y = d.dotProduct(axisY) / h;
        // The limits lie where the slope of 0.25 reaches the same offset, so there is no jump, and
        // the result stays inside the mark's atlas cell. The footprint's apex, at y = 0.577, gets
        // an offset of about -0.144 and its base, at y = -0.289, about 0.072.
        const float du = x > 0.5f ? 0.125f : (x < -0.5f ? -0.125f : 0.25f * x);
        const float dv = y > 0.68f ? -0.17f : (y < -0.32f ? 0.08f : -0.25f * y);
        u = u0 + du;
        v = v0 + dv;
    };

    std::vector<vector3df> polygon;
    polygon.reserve(8);
    uint32_t vertexCount = 0;
    for (size_t k = 0; k < count && vertexCount < kMaxVertices; ++k) {
        const vantor::core::triangle3df& surface = kept.triangles[k];
        const vector3df& nk = normals[k];
        // The footprint's centre: the decal position moved along the surface's normal onto its plane.
        vector3df centre = c;
        if (!IsZero(nk)) {
            // The dot product is the signed distance to the plane. A position 0.05 above a floor
            // with normal (0, 0, 1) gives -0.05, which brings the centre down onto the floor. For
            // a zeroed normal the centre stays at the decal position.
            centre = c + nk * nk.dotProduct(surface.pointA - c);
        }
        // An equilateral triangle around the centre: the base lies r below it and the apex 2r
        // above. Its axes come from the mean normal, so neighbouring pieces share one texture
        // direction.
        const vantor::core::triangle3df footprint(centre + axisX * s - axisY * r, centre - axisX * s - axisY * r,
                                                  centre + axisY * (2.0f * r));
        polygon.clear();
        CPhysicsWorld::IntersectTriangles(footprint, surface, polygon);
        const size_t m = polygon.size();
        if (m < 3 || vertexCount > kMaxVertices - 1) {
            continue;
        }
        // Splits the polygon into a fan around its first point: (0, 1, 2), (0, 2, 3) and so on.
        // The vertex count grows by three and 30 is a multiple of three, so a piece that is
        // started always fits.
        size_t i = 1;
        while (i + 1 < m && vertexCount < kMaxVertices) {
            const vector3df& p0 = polygon[0];
            const vector3df& pi = polygon[i];
            const vector3df& pj = polygon[i + 1];
            if (badEdge(p0, pi)) {
                i += 1;
                continue;
            }
            if (badEdge(p0, pj)) {
                // The edge from p0 to pj also belongs to the next triangle of the fan, so both are
                // skipped. The other two edges rule out only the current one.
                i += 2;
                continue;
            }
            if (badEdge(pi, pj)) {
                i += 1;
                continue;
            }
            vector3df cross = (pi - p0).crossProduct(pj - p0);
            if (cross.getLengthSQ() > 0.0f) {
                cross.normalize();
            }
            // The pieces face against their surface triangle's normal.
            const vector3df corners[3] = {p0, cross.dotProduct(nk) >= 0.0f ? pj : pi,
                                          cross.dotProduct(nk) >= 0.0f ? pi : pj};
            for (const vector3df& corner : corners) {
                float u = 0.0f;
                float v = 0.0f;
                texCoord(corner, u, v);
                // The direction serves as the normal, and the corner is not yet lifted, until the
                // first Update that rewrites the vertices.
                WriteVertex(vertexCount++, corner, u, v, m_direction);
                // Update works from these object-space points, so the clipping need not be
                // repeated when the object moves.
                m_localPoints.push_back(toLocal.transformVect(corner));
                m_box.addInternalPoint(corner);
            }
            i += 1;
        }
    }
    m_indexCount = std::min<uint32_t>(static_cast<uint32_t>(m_localPoints.size()), kIndexCount);
    setFlags(getFlags() | vantor::scene::ESNF_BOX_STALE);
}

matrix4 cdecal::CurrentTransformation() {
    if (m_attachment.IsSet()) {
        matrix4 now;
        if (m_attachment.GetTransformation(now)) {
            m_lastTransformation = now;
        }
    }
    return m_lastTransformation;
}

// The lifetime and the position advance even when there is no player to measure from; only the
// rewriting of vertices needs one. The lifetime may run below zero, and nothing here deactivates
// the mark when it does.
void cdecal::Update(int32_t elapsedMs) {
    if (!m_active) {
        return;
    }
    m_lifetimeMs -= elapsedMs;
    const matrix4 world = CurrentTransformation();
    bool moved = false;
    if (m_attachment.IsSet()) {
        const vector3df now = world.transformVect(m_localPosition);
        if (std::fabs(now.X - m_position.X) > kFollowTolerance || std::fabs(now.Y - m_position.Y) > kFollowTolerance ||
            std::fabs(now.Z - m_position.Z) > kFollowTolerance) {
            moved = true;
            m_position = now;
        }
    }
    const CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr || m_localPoints.empty()) {
        return;
    }
    const vector3df centre = (m_box.MinEdge + m_box.MaxEdge) * 0.5f;
    const float distance = centre.getDistanceFrom(player->GetPosition());
    // A negative last distance means nothing has been written since ClearGeometry. After a write
    // at 20 units, a viewer at 23 changes nothing, while one at 24 raises the lift from 0.04 to
    // 0.048.
    if (m_lastViewerDistance >= 0.0f && std::fabs(distance - m_lastViewerDistance) <= kRebuildDistance && !moved) {
        return;
    }
    m_lastViewerDistance = distance;
    const float lift = LiftForDistance(distance);
    // A moved mark's box moves with it, so that it is culled (and measured) where it is now.
    m_box = vantor::core::aabbox3df::empty();
    for (size_t t = 0; t + 2 < m_localPoints.size(); t += 3) {
        const vector3df w[3] = {world.transformVect(m_localPoints[t]), world.transformVect(m_localPoints[t + 1]),
                                world.transformVect(m_localPoints[t + 2])};
        // The corner order chosen in BuildGeometry decides which way this normal points, and with
        // it the side the piece is lifted to. A piece without area keeps a zero normal and is not
        // lifted.
        vector3df face = (w[1] - w[0]).crossProduct(w[2] - w[0]);
        if (face.getLengthSQ() > 0.0f) {
            face.normalize();
        }
        for (uint32_t corner = 0; corner < 3; ++corner) {
            uint8_t* out = m_vertices.data() + (t + corner) * kVertexSize;
            const float values[3] = {w[corner].X + face.X * lift, w[corner].Y + face.Y * lift,
                                     w[corner].Z + face.Z * lift};
            const float normal[3] = {face.X, face.Y, face.Z};
            // Only position and normal are replaced; the texture coordinates and colour from
            // BuildGeometry stay valid, because they do not depend on where the object is.
            std::memcpy(out, values, sizeof values);
            std::memcpy(out + 20, normal, sizeof normal);
            // The box takes the points before lifting, so the lift does not feed back into the
            // next distance measurement.
            m_box.addInternalPoint(w[corner]);
        }
    }
    setFlags(getFlags() | vantor::scene::ESNF_BOX_STALE);
}
