// How an emitter puts its particles on screen: its registration (refracting emitters sample the screen copy)
// and its draw, one transient vertex range and one draw call per frame.
#include "lumet/CEmitterInstance.h"

#include "Device/DeviceOptions.h"
#include "Math/GeometryHelpers.h"
#include "Render/CParticlePool.h"
#include "Render/ScreenCopyTexture.h"
#include "Scene/TGameData.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

#include <cmath>
#include <cstring>
#include <cstring>

namespace lumet {

using vantor::core::vector3df;

namespace {

constexpr float kEmitterDegreesToRadians = 0.017453292f;
// These three attributes are exactly what WriteVertex fills. The same mask goes to the allocation
// and to the release of the transient range, so both name the same streams.
constexpr uint32_t kStreamMask =
    1u << vantor::video::EVA_POSITION | 1u << vantor::video::EVA_TEXCOORD0 | 1u << vantor::video::EVA_COLOR0;

// v turned about the unit axis by the angle in radians (the rotation of a quaternion of half the angle).
vector3df TurnAbout(const vector3df& v, const vector3df& axis, double angle) {
    // Splits v into the part along the axis, which stays, and the part across it, which turns. The
    // axis must have length 1, or the result is stretched. Example: v (1, 0, 0) about (0, 0, 1) by
    // a quarter turn gives c = 0 and s = 1, so only the cross product (0, 1, 0) remains.
    const auto c = static_cast<float>(std::cos(angle));
    const auto s = static_cast<float>(std::sin(angle));
    return v * c + axis.crossProduct(v) * s + axis * (axis.dotProduct(v) * (1.0f - c));
}

void WriteVertex(uint8_t* vertex, const vector3df& position, float u, float v, const uint8_t* colour) {
    // Five floats take bytes 0 to 19 and the colour bytes 20 to 23, which together make
    // kVertexSize. A change to this layout must also change that constant and the stream mask.
    const float values[5] = {position.X, position.Y, position.Z, u, v};
    std::memcpy(vertex, values, sizeof values);
    std::memcpy(vertex + 20, colour, 4);
}

// The camera-facing or axis-fixed width axis of an axis-aligned particle for the axis mode; false for a mode
// that faces the camera instead.
bool AxisAlignedAxes(int32_t mode, const vantor::core::matrix4& m, vector3df d, vector3df& height,
                     vector3df& width) {
    // How close to parallel the view direction and the fixed axis may come before their cross
    // product is too short to normalise. The comparison with 1 holds only for a d of unit length,
    // which the caller provides.
    constexpr float e = 0.00001f;
    switch (mode) {
    case 0: {
        height = m.rotateVect({1.0f, 0.0f, 0.0f});
        // The cross product of the X axis with d. When d runs along X that product vanishes, so a
        // fixed width along Y is taken, its sign following d: d = (1, 0, 0) gives (0, -1, 0).
        vector3df across = std::fabs(std::fabs(d.X) - 1.0f) <= e ? vector3df(0.0f, d.X > 0.0f ? -1.0f : 1.0f, 0.0f)
                                                                  : vector3df(0.0f, -d.Z, d.Y).normalize();
        width = m.rotateVect(across);
        return true;
    }
    case 1: {
        // Here the axis is turned into the world before the cross product, so the width stands at
        // right angles to both the turned axis and the view direction.
        vector3df y = m.rotateVect({0.0f, 1.0f, 0.0f}).normalize();
        height = y;
        width = std::fabs(std::fabs(y.dotProduct(d)) - 1.0f) <= e ? vector3df(d.Y > 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f)
                                                                    : y.crossProduct(d).normalize();
        return true;
    }
    case 2: {
        height = m.rotateVect({0.0f, 0.0f, 1.0f});
        // The cross product of the Z axis with d, (-d.Y, d.X, 0), with a fixed width along X when
        // the view runs along Z.
        vector3df across = std::fabs(std::fabs(d.Z) - 1.0f) <= e ? vector3df(d.Z > 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f)
                                                                  : vector3df(-d.Y, d.X, 0.0f).normalize();
        width = m.rotateVect(across);
        return true;
    }
    default:
        // Height and width stay unset here, so the caller must keep the camera-facing axes it
        // already has.
        return false;
    }
}

} // namespace

int32_t CEmitterInstance::GetVerticesPerParticle(int32_t renderType) {
    // Types 0 to 2 are quads and 3 to 5 single triangles. The 0 for other types tells
    // renderInternal and WarmUpMaterial that there are no vertices to allocate.
    return renderType >= 0 && renderType <= 2 ? 4 : renderType >= 3 && renderType <= 5 ? 3 : 0;
}

int32_t CEmitterInstance::GetIndicesPerParticle(int32_t renderType) {
    return renderType >= 0 && renderType <= 2 ? 6 : renderType >= 3 && renderType <= 5 ? 3 : 0;
}

bool CEmitterInstance::ProjectToScreen(const vector3df& point, float& x, float& y) const {
    const float* m = m_viewProjection.M;
    // The matrix is stored by columns, so w comes from every fourth element starting at 3. Points
    // with w below 0.01 are refused before the divisions, which would blow up near zero and mirror
    // the point for a negative w.
    const float w = m[3] * point.X + m[7] * point.Y + m[11] * point.Z + m[15];
    if (w < 0.01f) {
        return false;
    }
    // Maps -1..1 to pixels, with y flipped so that it grows downwards. With half sizes 400 and
    // 300, a point at (0.5, 0.5) after the division lands at x = 600, y = 150.
    x = ((m[0] * point.X + m[4] * point.Y + m[8] * point.Z + m[12]) / w + 1.0f) * static_cast<float>(m_halfViewportWidth);
    y = (1.0f - (m[1] * point.X + m[5] * point.Y + m[9] * point.Z + m[13]) / w) * static_cast<float>(m_halfViewportHeight);
    return true;
}

// --- Registration ----------------------------------------------------------------------------------------

void CEmitterInstance::RegisterScreenCopy() {
    if (!m_material || !BindScreenTexture(*m_material)) {
        return;
    }
    // The emitter lends its own record only when the node has none, so a record set by someone
    // else stays in place and just gains the two flags.
    if (getGameData() == nullptr) {
        setGameData(&m_ownGameData);
    }
    if (auto* data = static_cast<TGameData*>(getGameData())) {
        data->flags |= TGameData::SCREEN_COPY | TGameData::SCREEN_COPY_ORDER;
    }
}

bool CEmitterInstance::onRegisterSceneNodeInternal(const void* context) {
    // An emitter without particles or marked occluded is not registered, so it costs no draw in
    // this frame. The mask test needs both bits, hence the comparison with the full mask and not
    // with zero.
    if ((getFlags() & kVisibleBits) != kVisibleBits || m_particles.GetCount() == 0 || m_occluded) {
        return false;
    }
    if (getRenderingLayer() == kRefractionLayer) {
        const DeviceOptions* options = DeviceOptions::GetInstance();
        // Without an options object refraction counts as switched on; only an explicit off setting
        // drops the emitter.
        if (options != nullptr && !options->postEffectsRefractedObjects) {
            return false;
        }
        RegisterScreenCopy();
    }
    if (vantor::scene::CSceneManager* scene = getSceneManager()) {
        // The 1 passed as render data is a mere non-null mark and must never be dereferenced;
        // renderInternal only compares its argument with null.
        scene->registerNodeForRendering(this, context, m_material.get(), reinterpret_cast<void*>(uintptr_t{1}),
                                        vantor::scene::ESNRP_AUTOMATIC, nullptr, getRenderingLayer());
    }
    return true;
}

// --- Drawing ---------------------------------------------------------------------------------------------

void CEmitterInstance::renderInternal(void* renderData) {
    using namespace vantor::video;
    vantor::scene::CSceneManager* scene = getSceneManager();
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera =
        scene != nullptr ? scene->getActiveCamera() : nullptr;
    IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    if (!camera || driver == nullptr) {
        return;
    }
    // Only motion alignment projects points here, so the matrix and half sizes are refreshed only
    // while it is on. With it off, ProjectToScreen keeps answering with the values of the last
    // aligned draw.
    if (m_alignToMotion) {
        const vantor::core::rect<int>& viewport = driver->getCurrentRenderTarget() != nullptr
                                                      ? driver->getCurrentRenderTarget()->getViewport()
                                                      : vantor::core::rect<int>();
        m_halfViewportWidth = viewport.getWidth() / 2;
        m_halfViewportHeight = viewport.getHeight() / 2;
        m_viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    }
    // Found anew at each draw, since force fields can be added at any time. One spin force is
    // enough to make BuildVertices turn the particles by their spin angle instead of their motion.
    m_spinPresent = false;
    for (const vantor::Ptr<IForceField>& force : m_forceFields) {
        m_spinPresent = m_spinPresent || force->GetType() == EFFK_SPIN;
    }
    m_cameraView = camera->getViewMatrix();
    // The third row of the view matrix is the camera's viewing axis in world space. It and
    // m_cameraView must be set before BuildVertices runs, which takes all camera axes from these
    // copies.
    m_cameraDirection.set(m_cameraView.M[2], m_cameraView.M[6], m_cameraView.M[10]);

    CParticlePool* pool = m_particles.GetPool();
    const int32_t count = m_particles.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        SParticle& particle = m_particles[i];
        // A particle that was a mesh until now still has a node under this emitter. It must be
        // detached while the old kind is known, because the kind is overwritten just below and
        // BuildVertices goes by the new one.
        if (particle.kind == 6 && m_renderType != 6 && pool != nullptr) {
            if (vantor::Ptr<vantor::scene::ISceneNode>& mesh = pool->MeshNodeOf(&particle)) {
                removeChild(mesh);
                mesh = nullptr;
            }
        }
        particle.kind = m_renderType;
    }
    const int32_t perParticle = GetVerticesPerParticle(m_renderType);
    if (perParticle == 0) {
        // Mesh particles are scene nodes of their own: they are placed, and no vertex is drawn.
        for (int32_t i = 0; i < count; ++i) {
            BuildVertices(m_particles[i], nullptr);
        }
        return;
    }
    const auto vertices = static_cast<uint32_t>(count * perParticle);
    const auto indices = static_cast<uint32_t>(count * GetIndicesPerParticle(m_renderType));
    // Any answer but 4 is treated as a failed allocation, and nothing is released then. After a
    // success there is no early return, so every path reaches the release at the end.
    if (!m_streams || driver->allocateProcessBuffers(0, 0, vertices, kStreamMask, m_streams.get(), nullptr) != 4) {
        return;
    }
    m_streams->setVertexCount(vertices);
    IBuffer* buffer = (*m_streams)[0].buffer.get();
    auto* memory = buffer != nullptr ? static_cast<uint8_t*>(buffer->map(4)) : nullptr;
    if (memory != nullptr) {
        // A negative fade becomes 0, since converting a negative float to an unsigned byte is
        // undefined.
        const float fade = std::max(m_fade, 0.0f);
        uint8_t* vertex = memory;
        // Written from the last particle to the first, so particle 0 comes last in the buffer and
        // is drawn over the others where they overlap.
        for (int32_t i = count - 1; i >= 0; --i) {
            SParticle& particle = m_particles[i];
            if (m_fade < 1.0f) {
                for (uint8_t& channel : particle.colour) {
                    // The scaling happens in the particle record itself, before BuildVertices
                    // copies the colour: a channel of 200 at fade 0.5 is 100 in both the record
                    // and the vertices.
                    channel = static_cast<uint8_t>(static_cast<float>(channel) * fade);
                }
            }
            BuildVertices(particle, vertex);
            vertex += perParticle * kVertexSize;
        }
        buffer->unmap();
        if (renderData != nullptr) {
            // BuildVertices has already placed the corners in world space, so the node's own
            // transform must not be applied again.
            driver->setTransform(ETS_WORLD, vantor::core::matrix4());
            if (m_material) {
                m_material->setTechnique(static_cast<uint8_t>(m_techniqueIndex));
            }
            driver->setMaterial(m_material.get(), nullptr);
            CPrimitiveStream primitives;
            primitives.primitiveType = EPT_TRIANGLES;
            primitives.endVertex = vertices;
            if (perParticle == 4) {
                primitives.indexBuffer = GetSharedQuadIndices();
                primitives.indexType = EIT_16BIT;
                // The shared buffer holds indices for 256 quads, so the count is capped at 1536.
                // With 300 particles, 1800 indices are wanted and only the first 256 quads are
                // drawn: particles 299 down to 44, given the backward order.
                primitives.count = std::min<uint32_t>(indices, kMaxQuadsPerDraw * 6);
            } else {
                primitives.count = vertices;
            }
            // Quads cannot be drawn without the shared indices, so the draw is skipped while that
            // buffer is null. Triangles need none and use their vertices in order.
            if (perParticle != 4 || primitives.indexBuffer) {
                driver->draw(m_streams.get(), primitives, nullptr);
            }
        }
    }
    driver->releaseProcessBuffers(0, m_streams.get(), kStreamMask, nullptr);
}

void CEmitterInstance::WarmUpMaterial(vantor::video::IVideoDriver* driver, const vector3df& inView) {
    using namespace vantor::video;
    const int32_t perParticle = GetVerticesPerParticle(m_renderType);
    // Types without vertices have nothing to draw here. The checks also allow the material to be
    // used below without another test.
    if (driver == nullptr || !m_material || !m_streams || perParticle == 0) {
        return;
    }
    // One particle's worth of vertices, drawn the way a frame draws them (quads through the shared indices).
    const auto vertices = static_cast<uint32_t>(perParticle);
    if (driver->allocateProcessBuffers(0, 0, vertices, kStreamMask, m_streams.get(), nullptr) != 4) {
        return;
    }
    m_streams->setVertexCount(vertices);
    IBuffer* buffer = (*m_streams)[0].buffer.get();
    if (void* memory = buffer != nullptr ? buffer->map(4) : nullptr) {
        // A speck of a particle, fully transparent, where the camera looks: it goes through the rasteriser as
        // the frame's particles do, and the frame drawn after the warm-up covers it.
        std::memset(memory, 0, vertices * kVertexSize);
        for (uint32_t v = 0; v < vertices; ++v) {
            // The two low bits of v choose the corner: 0 to 3 give offsets (0, 0), (0.01, 0), (0,
            // 0.01) and (0.01, 0.01). The first three already span an area, so a triangle type
            // covers something too.
            const float corner[3] = {inView.X + 0.01f * static_cast<float>(v & 1u),
                                     inView.Y + 0.01f * static_cast<float>((v >> 1) & 1u), inView.Z + 0.01f};
            std::memcpy(static_cast<uint8_t*>(memory) + v * kVertexSize, corner, sizeof corner);
        }
        buffer->unmap();
        driver->setTransform(ETS_WORLD, vantor::core::matrix4());
        m_material->setTechnique(static_cast<uint8_t>(m_techniqueIndex));
        driver->setMaterial(m_material.get(), nullptr);
        CPrimitiveStream primitives;
        primitives.primitiveType = EPT_TRIANGLES;
        primitives.endVertex = vertices;
        if (perParticle == 4) {
            primitives.indexBuffer = GetSharedQuadIndices();
            primitives.indexType = EIT_16BIT;
            primitives.count = static_cast<uint32_t>(GetIndicesPerParticle(m_renderType));
        } else {
            primitives.count = vertices;
        }
        if (perParticle != 4 || primitives.indexBuffer) {
            driver->draw(m_streams.get(), primitives, nullptr);
        }
    }
    driver->releaseProcessBuffers(0, m_streams.get(), kStreamMask, nullptr);
}

void CEmitterInstance::BuildVertices(SParticle& p, uint8_t* vertices) const {
    const vantor::core::matrix4& world = getAbsoluteTransformation();
    const float hw = p.size[0] * 0.5f;
    const float hh = p.size[1] * 0.5f;
    const vector3df right(m_cameraView.M[0], m_cameraView.M[4], m_cameraView.M[8]);
    const vector3df up(m_cameraView.M[1], m_cameraView.M[5], m_cameraView.M[9]);
    // R and U are half the width and half the height as vectors from the centre. They start out
    // facing the camera, and the branches below turn or replace them.
    vector3df R = right * hw;
    vector3df U = up * hh;
    vantor::scene::ISceneNode* mesh = nullptr;
    if (p.kind == 6) {
        if (CParticlePool* pool = m_particles.GetPool()) {
            mesh = pool->MeshNodeOf(&p).get();
        }
    }
    // A mesh particle whose node is not found falls into this group. The later mesh branch can
    // therefore use the pointer without a null test.
    const bool cameraFacing = p.kind == 1 || p.kind == 4 || (p.kind == 6 && mesh == nullptr);
    if (p.kind == 0 || p.kind == 3) {
        // The start angle adds to the Z turn, then come the X turn, the Y turn and the node's
        // rotation; changing the order changes the result. With 90 degrees for each, (1, 0, 0)
        // goes to (0, 1, 0), then (0, 0, 1), then back to (1, 0, 0).
        const double a = (m_angleZ + p.startAngle) * kEmitterDegreesToRadians;
        const double b = m_angleX * kEmitterDegreesToRadians;
        const double c = m_angleY * kEmitterDegreesToRadians;
        const auto turn = [&](vector3df v) {
            v.set(static_cast<float>(v.X * std::cos(a) - v.Y * std::sin(a)),
                  static_cast<float>(v.X * std::sin(a) + v.Y * std::cos(a)), v.Z);
            v.set(v.X, static_cast<float>(v.Y * std::cos(b) - v.Z * std::sin(b)),
                  static_cast<float>(v.Y * std::sin(b) + v.Z * std::cos(b)));
            v.set(static_cast<float>(v.X * std::cos(c) + v.Z * std::sin(c)), v.Y,
                  static_cast<float>(-v.X * std::sin(c) + v.Z * std::cos(c)));
            return v;
        };
        R = world.rotateVect(turn({1.0f, 0.0f, 0.0f})) * hw;
        U = world.rotateVect(turn({0.0f, 1.0f, 0.0f})) * hh;
    } else if (cameraFacing) {
        if (std::fabs(p.startAngle) > 0.000001f) {
            const double angle = p.startAngle * kEmitterDegreesToRadians;
            // Turning about the viewing axis keeps the particle flat to the screen.
            R = TurnAbout(R, m_cameraDirection, angle);
            U = TurnAbout(U, m_cameraDirection, angle);
        }
    } else if (p.kind == 2 || p.kind == 5) {
        vector3df d = m_cameraDirection;
        d.normalize();
        vector3df height;
        vector3df width;
        if (AxisAlignedAxes(m_axisMode, world, d, height, width)) {
            U = height * hh;
            R = width * hw;
        }
    } else if (p.kind == 6) {
        // Turned about the emission axis by the start angle; the axis is normalised so that the turn is one.
        vector3df axis = m_velocity;
        if (axis.getLengthSQ() > 0.0f) {
            axis.normalize();
        }
        // A quaternion holds half the angle: a start angle of 90 degrees gives 45, so s and the
        // cosine are both about 0.707.
        const double half = p.startAngle * kEmitterDegreesToRadians * 0.5;
        const auto s = static_cast<float>(std::sin(half));
        mesh->setRotation({axis.X * s, axis.Y * s, axis.Z * s, static_cast<float>(std::cos(half))});
    }
    if (p.kind != 6) {
        double screenTurn = 0.0;
        bool turned = false;
        // Spin takes precedence over motion alignment. The spin angle is already in radians,
        // unlike the start angle, and turns the axes on top of what was done above.
        if (m_spinPresent) {
            screenTurn = p.spinAngle;
            turned = true;
        } else if (m_alignToMotion && (p.kind == 1 || p.kind == 4)) {
            vector3df now = p.position;
            vector3df before = p.previousPosition;
            if (!m_worldSpace) {
                now = world.transformVect(now);
                before = world.transformVect(before);
            }
            float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
            ProjectToScreen(now, x0, y0);
            ProjectToScreen(before, x1, y1);
            // The angle between screen up and the path from the previous to the present position.
            // Moving up from (100, 140) to (100, 100) gives atan2(0, 40) = 0, no turn; moving
            // right from (100, 100) to (140, 100) gives minus a quarter turn. With both points
            // behind the camera all four values stay 0, and so does the angle.
            screenTurn = std::atan2(static_cast<double>(x1 - x0), static_cast<double>(y1 - y0));
            turned = true;
        }
        if (turned) {
            R = TurnAbout(R, m_cameraDirection, screenTurn);
            U = TurnAbout(U, m_cameraDirection, screenTurn);
        }
    } else if (mesh != nullptr) {
        mesh->setVisible(true);
        if (m_alignToMotion) {
            vantor::core::quaternion turn;
            // Points the mesh's Y axis along the velocity. This replaces the start-angle rotation
            // set above, so that one lasts only with alignment off.
            QuaternionFromTo(turn, {0.0f, 1.0f, 0.0f}, p.velocity);
            mesh->setRotation(turn);
        }
        mesh->setScale({p.size[0], p.size[0], p.size[0]});
        return;
    }
    if (vertices == nullptr) {
        return;
    }
    vector3df C = p.position;
    if (!m_worldSpace) {
        const vector3df A = world.transformVect(p.position);
        vantor::core::matrix4 orientation;
        std::copy(p.birthOrientation, p.birthOrientation + 16, orientation.M);
        const vector3df B = orientation.transformVect(p.position) + p.birthPosition;
        const float f = p.followFactor;
        // A is the position under the node's present transform, B under the one it had at birth. A
        // factor of 0 leaves the particle where its birth transform puts it, 1 ties it to the
        // node. Between them A weighs more than the factor itself: with B = 0, A = 10 and f = 0.5
        // the result is 5 * 0.5 + 5 = 7.5.
        C = (B + (A - B) * f) * (1.0f - f) + A * f;
    }
    if (p.hasClipPlane != 0) {
        const vector3df n(p.clipPlane[0], p.clipPlane[1], p.clipPlane[2]);
        const vector3df E = getAbsolutePosition();
        const vector3df D = C - E;
        const float nd = n.dotProduct(D);
        if (nd != 0.0f) {
            // Finds where the line from the emitter to the particle meets the plane. For normal
            // (0, 1, 0), distance 0, emitter at height 2 and particle at -1, nd is -3 and s is
            // 2/3, which puts X at height 0. A line parallel to the plane has nd = 0 and is left
            // alone.
            const float s = -(n.dotProduct(E) + p.clipPlane[3]) / nd;
            const vector3df X = E + D * s;
            const float span = D.getLengthSQ();
            // X counts only if it lies between emitter and particle and the path runs against the
            // normal. The particle is then drawn on the plane, while its stored position stays
            // unchanged.
            if ((X - E).getLengthSQ() <= span && (X - C).getLengthSQ() <= span && span > 0.000001f &&
                nd / std::sqrt(span) <= 0.0f) {
                C = X;
            }
        }
    }
    if (m_scaleWithNode) {
        const vector3df& scale = getScale();
        R.set(R.X * scale.X, R.Y * scale.Y, R.Z * scale.Z);
        U.set(U.X * scale.X, U.Y * scale.Y, U.Z * scale.Z);
    }
    // An index outside the frame array falls back to record 0, which keeps the read in bounds.
    const SParticleFrame& frame = m_frames[p.frameIndex >= 0 && p.frameIndex < kMaxFrames ? p.frameIndex : 0];
    if (p.kind >= 3) {
        // The triangle has its tip at the particle's position and opens along U, so it is not
        // centred like a quad. It takes the frame's three coordinate pairs directly, without the
        // atlas step.
        WriteVertex(vertices, C, frame.u0, frame.v0, p.colour);
        WriteVertex(vertices + kVertexSize, C + U + R, frame.u1, frame.v1, p.colour);
        WriteVertex(vertices + 2 * kVertexSize, C + U - R, frame.u2, frame.v2, p.colour);
        return;
    }
    float du = 0.0f;
    float dv = 0.0f;
    if (m_atlasGrid) {
        // The age is limited as a float first, because converting one beyond the integer range is
        // undefined.
        const int64_t age = std::clamp<int64_t>(static_cast<int64_t>(std::clamp(p.age * 1000.0f, 0.0f, 2.0e9f)), 0,
                                                INT32_MAX);
        const int64_t length = int64_t{m_atlasCycle} + 1;
        const int64_t cells = int64_t{m_atlasRows} * m_atlasColumns;
        // Spreads the cells evenly over one cycle. With a cycle of 999 the length is 1000 ms; in a
        // 4 by 4 grid an age of 1500 gives 500 * 16 / 1000 = cell 8, which is column 0, row 2.
        // Columns and rows must be at least 1 and the cycle not -1, or the divisions and the clamp
        // have no valid result.
        const int64_t cell = std::clamp<int64_t>((age % length) * cells / length, 0, cells - 1) % 256;
        du = static_cast<float>(cell % m_atlasColumns) * (frame.u1 - frame.u0);
        dv = static_cast<float>(cell / m_atlasColumns) * (frame.v0 - frame.v1);
    }
    // The corners go round the quad in a fixed order that the shared indices rely on, so it cannot
    // change without them. The atlas offset shifts all four alike.
    WriteVertex(vertices, C - R - U, frame.u1 + du, frame.v0 + dv, p.colour);
    WriteVertex(vertices + kVertexSize, C - R + U, frame.u1 + du, frame.v1 + dv, p.colour);
    WriteVertex(vertices + 2 * kVertexSize, C + R + U, frame.u0 + du, frame.v1 + dv, p.colour);
    WriteVertex(vertices + 3 * kVertexSize, C + R - U, frame.u0 + du, frame.v0 + dv, p.colour);
}

} // namespace lumet
