/*
 * Draws a textured cube around the active camera, or a single face as a 2D image when the camera
 * is orthogonal. The constructor puts 24 vertices into one static buffer, then makes a material
 * per face from a built-in effect; rendering walks the faces and draws a four-vertex fan for those
 * with a texture. getDrawnTexture answers for both ways of drawing, so a texture changed through a
 * face material shows in both. A clone shares its face materials with the original, so such a
 * change shows in the other node too.
 */
#include "vantor/scene/CSkyBoxSceneNode.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

#include <cmath>
#include <cstring>

namespace vantor::scene {

namespace {

// Four vertices per face: u, v, x, y, z.
constexpr float kSkyBoxVertices[CSkyBoxSceneNode::kFaceCount * 4][5] = {
    {1, 1, -10, -10, -10}, {0, 1, 10, -10, -10}, {0, 0, 10, 10, -10},   {1, 0, -10, 10, -10},  {1, 1, 10, -10, -10},
    {0, 1, 10, -10, 10},   {0, 0, 10, 10, 10},   {1, 0, 10, 10, -10},   {1, 1, 10, -10, 10},   {0, 1, -10, -10, 10},
    {0, 0, -10, 10, 10},   {1, 0, 10, 10, 10},   {1, 1, -10, -10, 10},  {0, 1, -10, -10, -10}, {0, 0, -10, 10, -10},
    {1, 0, -10, 10, 10},   {1, 1, 10, 10, -10},  {0, 1, 10, 10, 10},    {0, 0, -10, 10, 10},   {1, 0, -10, 10, -10},
    {0, 0, 10, -10, 10},   {1, 0, 10, -10, -10}, {1, 1, -10, -10, -10}, {0, 1, -10, -10, 10},
};

// Used both to allocate the stream set and to fill it; the two entries the constructor passes to
// setStreams go with these two bits.
constexpr uint32_t kStreamMask = 1u << video::EVA_POSITION | 1u << video::EVA_TEXCOORD0;

} // namespace

// The initialiser sorts the textures from parameter order into face order, the index used from
// here on: m_textures[0] is negativeZ and m_textures[4] is top.
CSkyBoxSceneNode::CSkyBoxSceneNode(video::IVideoDriver* driver, const Ptr<video::ITexture>& top,
                                   const Ptr<video::ITexture>& bottom, const Ptr<video::ITexture>& positiveX,
                                   const Ptr<video::ITexture>& negativeX, const Ptr<video::ITexture>& negativeZ,
                                   const Ptr<video::ITexture>& positiveZ, int32_t id)
    : ISceneNode(id, core::vector3df(0.0f), core::quaternion(), core::vector3df(1.0f)), m_textures{negativeZ, positiveX,
                                                                                                   positiveZ, negativeX,
                                                                                                   top,       bottom},
      m_driver(driver) {
    // Clamping keeps filtering at a face's border from blending in texels of the opposite edge,
    // which would show as seams along the cube. The setting goes on the texture itself, so other
    // users of that texture see it too.
    for (const Ptr<video::ITexture>& texture : m_textures) {
        if (texture) {
            for (uint32_t axis = 0; axis < 3; ++axis) {
                texture->setWrap(axis, video::ETW_CLAMP_TO_EDGE);
            }
        }
    }

    // Allocated before the driver test, so that a node without a driver has a stream set as well,
    // though no vertex data and no materials.
    m_vertexStreams = video::CVertexStreams::allocate(kStreamMask);
    if (driver == nullptr) {
        return;
    }
    const Ptr<video::IBuffer> buffer = driver->createBuffer(video::EBT_VERTEX, video::EBU_STATIC, 0, nullptr, true);
    video::SVertexStreamData streams[2];
    streams[0].buffer = buffer; // position
    // The position follows the 8 bytes of u and v; its own 12 bytes complete the stride of 20.
    streams[0].offset = 8;
    streams[0].componentType = video::EVAVT_FLOAT;
    streams[0].componentCount = 3;
    streams[0].stride = kVertexStride;
    streams[1].buffer = buffer; // texture-coordinate set 0
    streams[1].offset = 0;
    streams[1].componentType = video::EVAVT_FLOAT;
    streams[1].componentCount = 2;
    streams[1].stride = kVertexStride;
    m_vertexStreams->setStreams(streams, kStreamMask, false);
    m_vertexStreams->setVertexCount(kFaceCount * 4);
    // A heap copy of the table, 24 * 20 = 480 bytes. reset hands it over to the buffer, so it must
    // not be deleted here.
    auto* vertices = new uint8_t[sizeof kSkyBoxVertices];
    std::memcpy(vertices, kSkyBoxVertices, sizeof kSkyBoxVertices);
    buffer->reset(sizeof kSkyBoxVertices, vertices, true, false);
    // Upload once now, so the first frame draws from device storage.
    if (buffer->getUsage() != video::EBU_CLIENT_MEMORY && !buffer->hasStateFlag(video::IBuffer::EBSF_HAS_STORAGE)) {
        buffer->bindImpl(0, 0);
    }
    // Comes last because the attribute map is made from the stream set, which has to be described
    // by then.
    createFaceMaterials(*driver);
}

void CSkyBoxSceneNode::createFaceMaterials(video::IVideoDriver& driver) {
    video::CMaterialRendererManager* renderers = driver.getMaterialRendererManager();
    const Ptr<video::CMaterialRenderer> effect =
        renderers != nullptr
            ? renderers->getMaterialRenderer(renderers->getDefaultRendererID(kUnlitTexturedOnFar, nullptr))
            : nullptr;
    // Returning here leaves the materials null and m_textureParameter at its initial value, which
    // makes getDrawnTexture fall back to m_textures.
    if (!effect) {
        return;
    }
    m_textureParameter = effect->getParameterIDBySemantic(video::ESPS_TEXTURE);
    const uint16_t diffuse = effect->getParameterIDBySemantic(video::ESPS_DIFFUSE_COLOR);
    for (uint32_t face = 0; face < kFaceCount; ++face) {
        // A face without a texture gets a material too, so that a texture set on it later through
        // getMaterial makes the face appear.
        m_materials[face] = video::CMaterial::allocate(effect, "");
        if (m_textures[face] && m_textureParameter != video::CMaterialRenderer::kNoParameter) {
            m_materials[face]->setParameterTexture(m_textureParameter, 0, m_textures[face].get());
            if (diffuse != video::CMaterialRenderer::kNoParameter) {
                // Full value in all four channels, so that the diffuse colour does not tint the
                // texture.
                m_materials[face]->setParameterCvtColor(diffuse, 0, video::SColor(0xFFFFFFFF));
            }
        }
    }
    m_attributeMap = video::CMaterialVertexAttributeMap::allocate(effect, m_vertexStreams.get());
}

Ptr<video::ITexture> CSkyBoxSceneNode::getDrawnTexture(uint32_t face) const {
    // With the built-in effect the face material's texture decides, so that a texture set through
    // getMaterial shows; without it, the texture the node was made with.
    if (m_materials[face] && m_textureParameter != video::CMaterialRenderer::kNoParameter) {
        // Stays null when the material holds no texture. There is no fallback to m_textures on
        // this path, so taking the texture out of the material hides the face.
        Ptr<video::ITexture> texture;
        m_materials[face]->getParameterTexture(m_textureParameter, 0, texture);
        return texture;
    }
    return m_textures[face];
}

void CSkyBoxSceneNode::renderOrthogonal(video::IVideoDriver& driver, ICameraSceneNode& camera) {
    core::vector3df direction = camera.getTarget() - camera.getAbsolutePosition();
    // A camera placed exactly on its target gives a zero vector, which cannot be normalised; it
    // goes on as it is, and getFaceForDirection answers 2 for it.
    if (direction.getLength() != 0.0f) {
        direction.normalize();
    }
    const Ptr<video::ITexture> texture = getDrawnTexture(getFaceForDirection(direction));
    const video::IRenderTarget* target = driver.getCurrentRenderTarget();
    if (texture == nullptr || target == nullptr) {
        return;
    }
    // The whole face over the whole target, one pixel to the left as the engine has always placed it.
    const core::dimension2d<int>& size = target->getSize();
    // A 1280 x 720 target gives (-1, 0) to (1279, 720), still 1280 wide.
    const core::rect<int> destination(-1, 0, size.Width - 1, size.Height);
    const core::rect<int> source(0, 0, static_cast<int>(texture->getWidth()), static_cast<int>(texture->getHeight()));
    // 2D mode is entered and left here only when the caller was not in it already, so the driver
    // comes out in the mode it came in with.
    const bool in2D = driver.getSceneMode() == 1;
    if (!in2D) {
        driver.beginScene2D();
    }
    driver.draw2DImageRect(texture.get(), destination, source, nullptr, nullptr, false);
    if (!in2D) {
        driver.endScene2D();
    }
}

CSkyBoxSceneNode::~CSkyBoxSceneNode() = default;

bool CSkyBoxSceneNode::onRegisterSceneNodeInternal(const void* context) {
    if (CSceneManager* manager = getSceneManager()) {
        // No material is registered with the node, because the faces have their own;
        // renderInternal sets them one by one.
        manager->getNodeRegisterer()->registerNodeForRendering(this, context, nullptr, nullptr, ESNRP_SKY_BOX, nullptr,
                                                               kNodeRenderingLayer);
    }
    return true;
}

uint32_t CSkyBoxSceneNode::getFaceForDirection(const core::vector3df& direction) {
    const float x = std::fabs(direction.X);
    const float y = std::fabs(direction.Y);
    const float z = std::fabs(direction.Z);
    // Absolute values choose the axis and the sign then chooses the side, so the vector need not
    // have unit length. (-3, 3, 1) ties between x and y, this first test wins and the negative X
    // gives 2; a zero vector takes the same path, since 0 > 0 is false.
    if (x >= y && x >= z) {
        return direction.X > 0.0f ? 0 : 2;
    }
    if (y >= x && y >= z) {
        return direction.Y > 0.0f ? 4 : 5;
    }
    if (z >= x && z >= y) {
        return direction.Z > 0.0f ? 1 : 3;
    }
    return 0; // only when a component is not a number
}

void CSkyBoxSceneNode::renderInternal(void* /*renderData*/) {
    CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getCurrentVideoDriver() : nullptr;
    ICameraSceneNode* camera = manager != nullptr ? manager->getActiveCamera().get() : nullptr;
    if (camera == nullptr || driver == nullptr) {
        return;
    }
    // Under a parallel projection the cube would cover a fixed width of the view, whatever the
    // view's size, instead of surrounding it.
    if (camera->isOrthogonal()) {
        renderOrthogonal(*driver, *camera);
        return;
    }
    // The box keeps the node's rotation and scale but sits on the camera.
    core::matrix4 world = getAbsoluteTransformation();
    // Replaces the node's own translation, so moving the node has no effect, and the camera cannot
    // travel out of the cube.
    world.setTranslation(camera->getAbsolutePosition());
    driver->setTransform(video::ETS_WORLD, world);
    for (uint32_t face = 0; face < kFaceCount; ++face) {
        if (getDrawnTexture(face) == nullptr) {
            continue;
        }
        driver->setMaterial(m_materials[face].get(), m_attributeMap.get());
        video::CPrimitiveStream primitives;
        // An unindexed fan: face 2 uses vertices 8 to 11, with endVertex 12 one past the last, and
        // draws the triangles 8, 9, 10 and 8, 10, 11.
        primitives.count = 4;
        primitives.firstVertex = 4 * face;
        primitives.endVertex = 4 * face + 4;
        primitives.indexType = video::EIT_NONE;
        primitives.primitiveType = video::EPT_TRIANGLE_FAN;
        video::CDriverBinding* binding = nullptr;
        driver->draw(m_vertexStreams.get(), primitives, &binding);
        delete binding;
    }
}

void CSkyBoxSceneNode::getCullingData(ICullingDataConsumer& consumer) {
    consumer.consume(this, nullptr);
}

Ptr<ISceneNode> CSkyBoxSceneNode::clone() {
    CSceneManager* manager = getSceneManager();
    // A node outside a scene has no manager to ask, so the driver it was constructed with serves
    // instead.
    video::IVideoDriver* driver = manager != nullptr ? manager->getVideoDriver() : m_driver;
    // With null textures the constructor still builds the copy's own vertex buffer and a set of
    // untextured materials; the loop below puts the shared ones in their place.
    const Ptr<CSkyBoxSceneNode> copy(
        new CSkyBoxSceneNode(driver, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, getID()));
    copy->cloneMembers(*this);
    for (uint32_t face = 0; face < kFaceCount; ++face) {
        copy->m_materials[face] = m_materials[face];
        copy->m_textures[face] = m_textures[face];
    }
    // The map was made from the original's stream set and fits the copy because the constructor
    // describes the same layout for both. The parameter id belongs to the effect of the shared
    // materials and has to travel with them, since getDrawnTexture uses it to query them.
    copy->m_attributeMap = m_attributeMap;
    copy->m_textureParameter = m_textureParameter;
    return copy;
}

} // namespace vantor::scene
