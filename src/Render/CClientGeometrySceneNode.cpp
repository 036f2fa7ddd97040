/*
 * Draws indexed, textured and coloured triangles from arrays that the node itself owns, so the
 * vertices can change between draws. The constructor takes over the arrays and joins a parent;
 * registration then queues the node under its material. DrawGeometry builds the buffers and the
 * stream layout through CreateBuffers when they are first needed, and later draws reuse them. The
 * buffers point into the node's arrays, so those must stay alive as long as the buffers are drawn.
 */
#include "Render/CClientGeometrySceneNode.h"

#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/ITexture.h"

#include <utility>

namespace {

// The built-in renderer "Unlit Textured Blend".
constexpr uint16_t kClientUnlitTexturedBlend = 6;
// The node's own rendering layer as its sort key.
constexpr int32_t kClientNodeSortKey = 0x7FFFFFFF;

} // namespace

CClientGeometrySceneNode::CClientGeometrySceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent,
                                                   std::vector<SClientVertex> vertices, std::vector<uint16_t> indices)
    : ISceneNode(-1, vantor::core::vector3df(0.0f, 0.0f, 0.0f), vantor::core::quaternion(),
                 vantor::core::vector3df(1.0f, 1.0f, 1.0f)),
      m_vertices(std::move(vertices)), m_indices(std::move(indices)) {
    // The parent link of the scene graph keeps the node; the node keeps no counted parent, which would make
    // a cycle.
    if (parent) {
        parent->addChild(vantor::Ptr<vantor::scene::ISceneNode>(this));
    }
    // Culling works on the bounding box, which the constructor does not derive from the vertices;
    // setBoundingBox has to supply one that encloses them.
    setAutomaticCulling(nullptr, vantor::scene::EAC_FRUSTUM_BOX);
}

CClientGeometrySceneNode::~CClientGeometrySceneNode() = default;

bool CClientGeometrySceneNode::onRegisterSceneNodeInternal(const void* context) {
    // A node outside a scene has no manager; it skips registration and still answers true.
    if (vantor::scene::CSceneManager* manager = getSceneManager()) {
        manager->getNodeRegisterer()->registerNodeForRendering(this, context, m_material.get(), nullptr,
                                                               vantor::scene::ESNRP_AUTOMATIC, nullptr, kClientNodeSortKey);
    }
    return true;
}

void CClientGeometrySceneNode::getCullingData(vantor::scene::ICullingDataConsumer& consumer) {
    consumer.consume(this, nullptr);
}

vantor::Ptr<vantor::video::CMaterial> CClientGeometrySceneNode::getMaterial(uint32_t index) {
    return index == 0 ? m_material : nullptr;
}

void CClientGeometrySceneNode::setBoundingBox(const vantor::core::aabbox3df& box) {
    m_box = box;
    // The flag is added to the existing ones, so marking the box as stale leaves the node's other
    // flags alone.
    setFlags(getFlags() | vantor::scene::ESNF_BOX_STALE);
}

bool CClientGeometrySceneNode::BindTexture(vantor::video::CMaterial* material, vantor::video::ITexture* texture) {
    const vantor::video::CMaterialRenderer* renderer =
        material != nullptr ? material->getMaterialRenderer().get() : nullptr;
    if (renderer == nullptr) {
        return false;
    }
    // The texture slot is looked up by its meaning, not by a name, so this works with any renderer
    // that declares one.
    const uint16_t parameter = renderer->getParameterIDBySemantic(vantor::video::ESPS_TEXTURE);
    // Without this test the "no parameter" value would be passed on as if it were a real id.
    if (parameter == vantor::video::CMaterialRenderer::kNoParameter) {
        return false;
    }
    return material->setParameterCvtTexture(parameter, 0, texture);
}

vantor::video::IVideoDriver* CClientGeometrySceneNode::GetDriver() const {
    vantor::scene::CSceneManager* manager = getSceneManager();
    return manager != nullptr ? manager->getVideoDriver() : nullptr;
}

vantor::video::IVideoDriver* CClientGeometrySceneNode::GetEngineDriver() {
    // Goes through the device rather than a scene, so it needs no node; GetDriver answers null
    // until its node has a scene manager.
    vantor::CDevice* device = GetEngineDevice();
    return device != nullptr ? device->getVideoDriver() : nullptr;
}

vantor::Ptr<vantor::video::CMaterial>
CClientGeometrySceneNode::CreateUnlitBlendMaterial(vantor::video::IVideoDriver* driver) {
    vantor::video::CMaterialRendererManager* renderers =
        driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
    return renderers != nullptr ? renderers->createDefaultMaterial(kClientUnlitTexturedBlend, nullptr) : nullptr;
}

bool CClientGeometrySceneNode::CreateBuffers(vantor::video::IVideoDriver& driver) {
    using namespace vantor::video;
    // The streams double as the mark that everything is built. They are set after both buffers
    // exist, so a failed attempt leaves them null and the next draw tries again.
    if (m_streams) {
        return true;
    }
    const auto vertexBytes = static_cast<uint32_t>(m_vertices.size() * sizeof(SClientVertex));
    const auto indexBytes = static_cast<uint32_t>(m_indices.size() * sizeof(uint16_t));
    // Client memory: the driver reads the node's arrays as they stand at each draw.
    m_vertexBuffer = driver.createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, vertexBytes, m_vertices.data(), false);
    m_indexBuffer = driver.createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, indexBytes, m_indices.data(), false);
    // One buffer may have succeeded alone; both are dropped so that a retry starts from nothing.
    if (!m_vertexBuffer || !m_indexBuffer) {
        m_vertexBuffer = nullptr;
        m_indexBuffer = nullptr;
        return false;
    }
    constexpr uint32_t kMask = 1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_COLOR0;
    // The offsets below must follow the layout of SClientVertex: three position floats fill bytes
    // 0 to 11, two texture floats 12 to 19, and four colour bytes start at 20. A new attribute
    // needs a mask bit as well as an entry.
    m_streams = CVertexStreams::allocate(kMask);
    (*m_streams)[0] = {m_vertexBuffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, sizeof(SClientVertex)};
    (*m_streams)[1] = {m_vertexBuffer, 12, EVA_TEXCOORD0, EVAVT_FLOAT, 2, sizeof(SClientVertex)};
    (*m_streams)[2] = {m_vertexBuffer, 20, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, sizeof(SClientVertex)};
    m_streams->setVertexCount(static_cast<uint32_t>(m_vertices.size()));
    return true;
}

void CClientGeometrySceneNode::DrawGeometry(vantor::video::IVideoDriver& driver, const vantor::core::matrix4& world,
                                            uint32_t indexCount, uint32_t vertexCount, bool culling,
                                            std::optional<bool> depthTest) {
    using PassState = vantor::video::detail::renderpass::SRenderState;
    // CreateBuffers stands first, so even a call with no indices prepares the buffers.
    if (!CreateBuffers(driver) || indexCount == 0) {
        return;
    }
    driver.setTransform(vantor::video::ETS_WORLD, world);
    driver.setMaterial(m_material.get(), nullptr);
    // The material made its pass state current; this draw alone changes the two switches.
    const PassState found = driver.getRequestedPassState();
    PassState state = found;
    // True does not force culling on, it keeps the material's own setting. An empty depthTest
    // likewise leaves the depth switch as the material set it.
    if (!culling) {
        state.set(PassState::kCullEnable, 0);
    }
    if (depthTest.has_value()) {
        state.set(PassState::kDepthTestEnable, *depthTest ? 1 : 0);
    }
    if (!(state == found)) {
        driver.setRequestedPassState(state);
    }
    // The vertices may have changed in client memory since the last draw.
    m_vertexBuffer->reset(static_cast<uint32_t>(m_vertices.size() * sizeof(SClientVertex)), m_vertices.data(), false,
                          false);
    vantor::video::CPrimitiveStream triangles;
    triangles.indexBuffer = m_indexBuffer;
    // The count comes from the caller and may cover just the front of the index array; 6 indices
    // draw two triangles.
    triangles.count = indexCount;
    triangles.endVertex = vertexCount;
    triangles.indexType = vantor::video::EIT_16BIT;
    triangles.primitiveType = vantor::video::EPT_TRIANGLES;
    driver.draw(m_streams.get(), triangles, nullptr);
    if (!(state == found)) {
        // The state is read afresh and just the two switches are put back, so any other change
        // made to it during the draw survives.
        PassState restored = driver.getRequestedPassState();
        restored.set(PassState::kCullEnable, found.get(PassState::kCullEnable));
        restored.set(PassState::kDepthTestEnable, found.get(PassState::kDepthTestEnable));
        driver.setRequestedPassState(restored);
    }
}
