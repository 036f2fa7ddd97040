/*
 * Builds a ribbon of twelve vertices in three quads and rewrites parts of it as a shot is shown.
 * SetTexture stores the half width, SetDirection derives length, body texture, colours and bounds,
 * onAnimate shifts the texture, and renderInternal computes the positions for the current camera.
 * SetTexture has to come before SetDirection, because the box is widened by the stored half width;
 * the length it stores lasts only until SetDirection replaces it. FadeOut lowers the alpha that
 * SetDirection restores.
 */
#include "Render/CTracerSceneNode.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// Each row is one quad: two vertices on its near edge, then two on its far edge. Neighbouring
// quads meet at the same edge but keep their own vertices, because u jumps there. The positions
// stay zero until renderInternal fills them in.
std::vector<SClientVertex> InitialTracerVertices() {
    using V = SClientVertex;
    const uint32_t end = CTracerSceneNode::kEndColor;
    const uint32_t full = CTracerSceneNode::kFullColor;
    const float e = CTracerSceneNode::kEndTextureSpan;
    return {V{{}, 0, 0, end},  V{{}, 0, 1, end},  V{{}, e, 0, full}, V{{}, e, 1, full},
            V{{}, 0, 0, full}, V{{}, 0, 1, full}, V{{}, 1, 0, full}, V{{}, 1, 1, full},
            V{{}, 0, 0, full}, V{{}, 0, 1, full}, V{{}, e, 0, end},  V{{}, e, 1, end}};
}

} // namespace

CTracerSceneNode::CTracerSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent)
    : CClientGeometrySceneNode(parent, InitialTracerVertices(), {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7, 8, 9, 10, 9, 10, 11}) {
    m_material = CreateUnlitBlendMaterial(GetEngineDriver());
}

// A length of 10 gives 2.56 at each end; a length of 3 gives 1.5, which leaves no body between
// them.
float CTracerSceneNode::EndSpan(float length) {
    return length < 2.0f * kEndSpan ? length * 0.5f : kEndSpan;
}

// A length of 133.12 leaves a body of 128, which is one repeat. Below 5.12 the result is 0.
float CTracerSceneNode::BodyTextureSpan(float length) {
    return (length - 2.0f * EndSpan(length)) / kTextureRepeat;
}

void CTracerSceneNode::SetTexture(vantor::video::ITexture* texture, float halfWidth, float length) {
    BindTexture(m_material.get(), texture);
    m_halfWidth = halfWidth;
    m_length = length;
}

void CTracerSceneNode::SetDirection(const vector3df& direction) {
    m_direction = direction;
    m_length = direction.getLength();
    const float c = BodyTextureSpan(m_length);
    const float body[4][2] = {{0, 0}, {0, 1}, {c, 0}, {c, 1}};
    // Only the body's u depends on the length, so just vertices 4 to 7 are rewritten.
    for (int i = 0; i < 4; ++i) {
        m_vertices[4 + i].u = body[i][0];
        m_vertices[4 + i].v = body[i][1];
    }
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        // The outer edge pairs, vertices 0, 1, 10 and 11, get the faint colour. This also undoes
        // an earlier fade, so the node can show another shot.
        m_vertices[i].color = i < 2 || i >= 10 ? kEndColor : kFullColor;
    }
    // The ribbon runs from the node to the shot's end and reaches w across the view either side, on every
    // side of the shot: the box is widened by w on both ends of each axis.
    const float w = m_halfWidth;
    setBoundingBox(vantor::core::aabbox3df(
        vector3df(std::min(direction.X, 0.0f) - w, std::min(direction.Y, 0.0f) - w, std::min(direction.Z, 0.0f) - w),
        vector3df(std::max(direction.X, 0.0f) + w, std::max(direction.Y, 0.0f) + w, std::max(direction.Z, 0.0f) + w)));
}

// An alpha equal to the step becomes 0 but does not count as below it, so the result turns false
// one call later. With step 16, alpha 255 is down to 15 after fifteen calls and the sixteenth
// returns false. A step of 0 would never end the fade.
bool CTracerSceneNode::FadeOut(int32_t step) {
    uint32_t below = 0;
    for (SClientVertex& vertex : m_vertices) {
        const auto alpha = static_cast<int32_t>(vertex.color >> 24);
        const uint32_t rgb = vertex.color & 0x00FFFFFF;
        if (alpha < step) {
            vertex.color = rgb;
            ++below;
        } else {
            vertex.color = rgb | static_cast<uint32_t>(alpha - step) << 24;
        }
    }
    return below < m_vertices.size();
}

void CTracerSceneNode::onAnimate(float elapsedMs) {
    // The offset comes from the argument alone and is not summed up: 320 gives 2.5, of which the
    // fraction 0.5 is kept.
    const float t = elapsedMs / kTextureRepeat;
    m_textureOffset = t - std::floor(t);
    const float o = m_textureOffset;
    const float c = BodyTextureSpan(m_length);
    // One u for each of the six edges, hence the i / 2 below. The same offset is added to all of
    // them, so the texture slides without stretching.
    const float us[6] = {o, o + kEndTextureSpan, o, o + c, o, o + kEndTextureSpan};
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        m_vertices[i].u = us[i / 2];
    }
    ISceneNode::onAnimate(elapsedMs);
}

void CTracerSceneNode::renderInternal(void* /*renderData*/) {
    vantor::scene::CSceneManager* manager = getSceneManager();
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera = manager != nullptr ? manager->getActiveCamera() : nullptr;
    if (!camera) {
        return;
    }
    const vector3df position = getAbsolutePosition();
    vector3df dir = UnitOrZero(m_direction);
    dir = getAbsoluteTransformation().rotateVect(dir);
    const float length = m_direction.getLength();
    const float k = EndSpan(length);
    // The cross product is at right angles to both the shot and the line to the camera, which
    // turns the ribbon's flat face to the viewer. It is zero when the camera lies on the shot's
    // line, as there is then no sideways direction to widen along.
    const vector3df side = UnitOrZero(dir.crossProduct(camera->getAbsolutePosition() - position)) * m_halfWidth;
    const vector3df head = position + dir * k;
    const vector3df tail = position + dir * (length - k);
    const vector3df end = position + dir * length;
    const vector3df points[12] = {position - side, position + side, head - side, head + side,
                                  head - side,     head + side,     tail - side, tail + side,
                                  tail - side,     tail + side,     end - side,  end + side};
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        m_vertices[i].position = points[i];
    }
    if (vantor::video::IVideoDriver* driver = GetDriver()) {
        // The points are already in world space, so the draw takes an identity matrix instead of
        // the node's transform.
        DrawGeometry(*driver, vantor::core::matrix4(), static_cast<uint32_t>(m_indices.size()),
                     static_cast<uint32_t>(m_vertices.size()), false);
    }
}

void CTracerSceneNode::WarmUpMaterial(vantor::video::IVideoDriver& driver, const vector3df& inView) {
    const std::vector<SClientVertex> kept = m_vertices;
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        m_vertices[i].position = inView + vector3df(0.01f * static_cast<float>(i & 1u), 0.0f, 0.0f);
        m_vertices[i].color = 0;
    }
    DrawGeometry(driver, vantor::core::matrix4(), static_cast<uint32_t>(m_indices.size()),
                 static_cast<uint32_t>(m_vertices.size()), false);
    // Put back only after the draw. renderInternal renews positions but not colours, so without
    // this the tracer would stay transparent until the next SetDirection.
    m_vertices = kept;
}
