/*
 * Draws a textured rectangle that faces the camera, follows its node and turns as the distance
 * between node and camera changes. Registration may be vetoed by a filter; at render time
 * updateVertices rebuilds the four corners in world space from the driver's current view and
 * projection, and renderInternal uploads and draws them as a strip. The vertex array in the node
 * is the source of the data, and the client-memory buffer behind m_streams is reset from it before
 * each draw.
 */
#include "vantor/collada/CRectangleSceneNode.h"

#include "vantor/io/IAttributes.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/IVideoDriver.h"

#include <cmath>
#include <cstring>

namespace vantor::collada {

namespace {

constexpr uint32_t kStreamMask =
    1u << video::EVA_POSITION | 1u << video::EVA_TEXCOORD0 | 1u << video::EVA_NORMAL | 1u << video::EVA_COLOR0;
constexpr float kPi = 3.1415927f;
// The depth comparison "always".
constexpr uint32_t kDepthAlways = 7;

// A zero vector comes back unchanged instead of being divided by its length.
core::vector3df normalized(core::vector3df v) {
    if (const float length = v.getLength(); length != 0.0f) {
        v = v / length;
    }
    return v;
}

void placeVertex(CRectangleSceneNode::SVertex& vertex, const core::vector3df& p) {
    vertex.position[0] = p.X;
    vertex.position[1] = p.Y;
    vertex.position[2] = p.Z;
}

} // namespace

CRectangleSceneNode::CRectangleSceneNode(video::IVideoDriver* driver, const SCreation& creation,
                                         const CColladaDatabase& database)
    : ISceneNode(-1, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(), core::vector3df(1.0f, 1.0f, 1.0f)),
      m_rotationSpeed(creation.rotationSpeed), m_rotationOffset(creation.rotationOffset), m_width(creation.width),
      m_height(creation.height), m_database(database) {
    setName(creation.name);
    // The order matches the corners placed in updateVertices: right bottom, right top, left
    // bottom, left top, before any spin. U thus runs from left to right and V from top to bottom.
    static constexpr float kTexCoords[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    for (uint32_t v = 0; v < 4; ++v) {
        m_vertices[v] = SVertex{{0, 0, 0}, {kTexCoords[v][0], kTexCoords[v][1]}, {0, 0, 0}, 0xFFFFFFFF};
    }
    // Without a driver or a buffer m_streams stays null, and renderInternal then draws nothing.
    if (driver != nullptr) {
        const Ptr<video::IBuffer> buffer =
            driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, sizeof m_vertices, m_vertices, false);
        if (buffer) {
            m_streams = video::CVertexStreams::allocate(kStreamMask);
            m_streams->setBufferForStreams(buffer, kStreamMask, false, false);
            m_streams->setVertexCount(4);
        }
    }
}

void CRectangleSceneNode::setSize(float width, float height) {
    // A size of exactly 0 is replaced by 1; negative sizes pass through.
    m_width = width == 0.0f ? 1.0f : width;
    m_height = height == 0.0f ? 1.0f : height;
}

bool CRectangleSceneNode::onRegisterSceneNodeInternal(const void* context) {
    scene::CSceneManager* manager = getSceneManager();
    if (manager == nullptr) {
        return true;
    }
    // The filter receives the node's position followed by the camera's, and a true result keeps
    // the node out of this frame's rendering.
    if (m_filter != nullptr) {
        const core::vector3df node = getAbsolutePosition();
        const core::vector3df camera =
            manager->getActiveCamera() ? manager->getActiveCamera()->getAbsolutePosition() : core::vector3df();
        const float positions[6] = {node.X, node.Y, node.Z, camera.X, camera.Y, camera.Z};
        if (m_filter(positions, m_filterData)) {
            return true;
        }
    }
    manager->getNodeRegisterer()->registerNodeForRendering(this, context, m_material.get(),
                                                           reinterpret_cast<void*>(uintptr_t{1}),
                                                           scene::ESNRP_AUTOMATIC, nullptr, scene::kNodeRenderingLayer);
    return true;
}

// Recomputes the corners and normals and hands the current driver back through the reference. On
// false the vertices are untouched and the driver may be null, so the caller must not go on.
bool CRectangleSceneNode::updateVertices(video::IVideoDriver*& driver) {
    scene::CSceneManager* manager = getSceneManager();
    driver = manager != nullptr ? manager->getCurrentVideoDriver() : nullptr;
    scene::ICameraSceneNode* camera = manager != nullptr ? manager->getActiveCamera().get() : nullptr;
    if (camera == nullptr || driver == nullptr) {
        return false;
    }
    const core::matrix4& view = driver->getTransform(video::ETS_VIEW);
    const core::matrix4& projection = driver->getTransform(video::ETS_PROJECTION);
    // A singular matrix leaves the identity in place.
    core::matrix4 inverseView;
    view.getInverse(inverseView);
    core::matrix4 inverseProjection;
    projection.getInverse(inverseProjection);
    // Takes a point from projected space back to world space, undoing the projection first and the
    // view second.
    const auto unproject = [&](const core::vector3df& p) {
        return inverseView.transformVect(inverseProjection.transformVect(p));
    };

    const core::vector3df node = getAbsolutePosition();
    const core::vector3df eye = camera->getAbsolutePosition();
    // Points from the camera's target towards the eye, so it serves both as the rectangle's normal
    // and as the axis of its spin.
    const core::vector3df sight = normalized(eye - camera->getTarget());
    // The spin follows distance, not time: at speed 1 each 50 units between node and camera add
    // half a turn to the offset.
    const float angle = m_rotationOffset + kPi * m_rotationSpeed * (node - eye).getLength() / 50.0f;

    // The node's place on the screen, scaled by the third row of the projection.
    const core::vector3df e = view.transformVect(node);
    const core::matrix4& p = projection;
    const float k = p[2] * e.X + p[6] * e.Y + p[10] * e.Z + p[14];
    const float sx = 2.0f * (p[0] * e.X + p[4] * e.Y + p[8] * e.Z + p[12]) / k;
    const float sy = 2.0f * (p[1] * e.X + p[5] * e.Y + p[9] * e.Z + p[13]) / k;
    // Subtracting the unit vector sight puts the centre one unit further along the viewing
    // direction.
    const core::vector3df centre = unproject(core::vector3df(sx, sy, 0.0f)) - sight;

    // Subtracting the unprojected origin removes the translation and leaves the directions of the
    // screen's axes in the world. They are normalised so that only m_width and m_height decide the
    // size.
    const core::vector3df origin = unproject(core::vector3df(0.0f, 0.0f, 0.0f));
    const core::vector3df right = normalized(unproject(core::vector3df(1.0f, 0.0f, 0.0f)) - origin);
    const core::vector3df up = normalized(unproject(core::vector3df(0.0f, 1.0f, 0.0f)) - origin);

    // A negative angle turns about the reversed axis by its size.
    const core::vector3df axis = angle >= 0.0f ? sight : -sight;
    const float half = angle / 2.0f;
    core::matrix4 spin;
    spin.setRotationFromQuaternion(
        core::quaternion(axis.X * std::sin(half), axis.Y * std::sin(half), axis.Z * std::sin(half), std::cos(half)));
    // Both vectors reach from the centre to an edge: with m_width 1, a is 2 long and the left and
    // right edges lie 4 apart.
    const core::vector3df a = spin.rotateVect(right * (2.0f * m_width));
    const core::vector3df b = spin.rotateVect(up * (2.0f * m_height));
    placeVertex(m_vertices[0], centre + a - b);
    placeVertex(m_vertices[1], centre + a + b);
    placeVertex(m_vertices[2], centre - a - b);
    placeVertex(m_vertices[3], centre - a + b);
    for (SVertex& vertex : m_vertices) {
        // The spin turns about this very axis, so the normal needs no rotation.
        vertex.normal[0] = sight.X;
        vertex.normal[1] = sight.Y;
        vertex.normal[2] = sight.Z;
    }
    return true;
}

void CRectangleSceneNode::renderInternal(void* context) {
    video::IVideoDriver* driver = nullptr;
    // updateVertices has to run first, since it also supplies the driver used from here on.
    if (!updateVertices(driver) || context == nullptr || !m_streams) {
        return;
    }
    using video::detail::renderpass::SRenderState;
    // Read before the material is set, so that the value put back at the end is the one requested
    // before this node drew.
    const uint32_t depthFunction = driver->getRequestedPassState().get(SRenderState::kDepthFunction);
    // The corners are already in world space, so the node's own transform must not be applied
    // again.
    driver->setTransform(video::ETS_WORLD, core::matrix4());
    driver->setMaterial(m_material.get(), nullptr);
    // Fetched after setMaterial, so the depth change is made on top of the state requested by
    // then.
    SRenderState state = driver->getRequestedPassState();
    state.set(SRenderState::kDepthFunction, kDepthAlways);
    driver->setRequestedPassState(state);
    // The vertices changed in client memory.
    (*m_streams)[0].buffer->reset(sizeof m_vertices, m_vertices, false, false);
    video::CPrimitiveStream strip;
    // Four vertices without indices make two triangles, 0-1-2 and 1-2-3, which share the edge
    // between corners 1 and 2.
    strip.count = 4;
    strip.endVertex = 4;
    strip.indexType = video::EIT_NONE;
    strip.primitiveType = video::EPT_TRIANGLE_STRIP;
    video::CDriverBinding* binding = nullptr;
    driver->draw(m_streams.get(), strip, &binding);
    // The binding belongs to this call and is not kept for the next draw; deleting null does
    // nothing if draw left it unset.
    delete binding;
    // The state is read again and only the depth function is put back; its other fields stay as
    // they are after the draw.
    state = driver->getRequestedPassState();
    state.set(SRenderState::kDepthFunction, depthFunction);
    driver->setRequestedPassState(state);
}

void CRectangleSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    ISceneNode::serializeAttributes(out, options);
    if (out == nullptr) {
        return;
    }
    out->addFloat("Width", m_width);
    out->addFloat("Height", m_height);
    out->addColor("VColor", video::SColor(m_vertices[0].color));
}

void CRectangleSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    ISceneNode::deserializeAttributes(in, options);
    if (in == nullptr) {
        return;
    }
    const float width = in->getFloat("Width");
    const float height = in->getFloat("Height");
    m_vertices[0].color = in->getColor("VColor").color;
    // Going through setSize means that a width or height read as 0 becomes 1.
    setSize(width, height);
}

} // namespace vantor::collada
