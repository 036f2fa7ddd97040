/*
 * Keeps one vertex array cut into equal slices, one for each node that fits, and draws the ribbons
 * together. AddNode and RemoveNode change the node list and then call Rebuild, which sizes the
 * arrays anew, points the buffers at them and hands out the slices again. Render gathers the
 * visible nodes' indices into the shared index array and issues a single draw. Nodes hold raw
 * pointers to the trail and into its vertex array, so each change of the list or the array has to
 * update or clear them.
 */
#include "Render/CTrail.h"

#include "Render/CTrailSceneNode.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <algorithm>

namespace {

// 16-bit indices reach no further: slices past it are not given out.
constexpr int32_t kMaxTrailVertices = 65536;

// Null while there is no scene manager; the constructor and Rebuild both accept that and leave out
// what needs a driver.
vantor::video::IVideoDriver* TrailDriver() {
    CVeskSceneManager* scene = GetVeskSceneManager();
    return scene != nullptr ? scene->getVideoDriver() : nullptr;
}

} // namespace

CTrail::CTrail(int32_t pointsPerNode, vantor::video::ITexture* texture, float width, float minimumStep, bool custom)
    : m_pointsPerNode(std::max(pointsPerNode, 0)), m_width(width), m_minimumStep(minimumStep) {
    using namespace vantor::video;
    IVideoDriver* driver = TrailDriver();
    if (driver != nullptr && custom) {
        const vantor::collada::CColladaDatabase database("CustomEffects.bdae");
        // If the effect cannot be constructed the material stays null; there is no fall back to
        // the built-in renderer.
        if (const vantor::Ptr<CMaterialRenderer> renderer = database.constructEffect(driver, kCustomEffect)) {
            m_material = CMaterial::allocate(renderer, "");
        }
    } else if (driver != nullptr && driver->getMaterialRendererManager() != nullptr) {
        m_material = driver->getMaterialRendererManager()->createDefaultMaterial(kBuiltInRenderer, nullptr);
    }
    if (m_material) {
        const uint16_t id = m_material->getMaterialRenderer()->getParameterIDBySemantic(ESPS_TEXTURE, 0, true);
        if (id != CMaterialRenderer::kNoParameter) {
            m_material->setParameterTexture(id, 0, texture);
        }
    }
}

CTrail::~CTrail() {
    // The nodes outlive the trail, so their pointers into it are cleared. RemoveNode is not used
    // here, as it would erase from the list being walked and rebuild the arrays for each node.
    for (CTrailSceneNode* node : m_nodes) {
        node->m_trail = nullptr;
        node->m_slice = nullptr;
        node->m_vertexCapacity = 0;
        node->m_vertexCount = 0;
        node->m_drawnIndexCount = 0;
        node->m_indices.clear();
    }
    m_nodes.clear();
}

void CTrail::AddNode(CTrailSceneNode* node) {
    // A node listed twice would take up two slices while it can only remember one, and RemoveNode
    // would erase just one of the entries.
    if (node == nullptr || std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end()) {
        return;
    }
    // A node has room for one trail and one slice. If it stayed in its former trail's list, the
    // next rebuild there would overwrite the slice given here.
    if (node->m_trail != nullptr && node->m_trail != this) {
        node->m_trail->RemoveNode(node);
    }
    node->m_firstPointPending = true;
    node->m_lastPoint = {};
    node->m_width = m_width;
    node->m_minimumStep = m_minimumStep;
    // Six indices, or two triangles, for each point, limited to what 16 bits hold: 10,922 points
    // give 65,532, while 10,923 would give 65,538 and are cut to 65,535.
    node->m_indexCapacity = static_cast<uint16_t>(std::min(6 * m_pointsPerNode, 0xFFFF));
    node->m_indexWrite = 0;
    node->m_indices.assign(node->m_indexCapacity, 0);
    node->m_trail = this;
    // The node must be in the list before Rebuild, which counts the list to size the arrays and
    // gives the node its slice.
    m_nodes.push_back(node);
    Rebuild();
}

void CTrail::RemoveNode(CTrailSceneNode* node) {
    const auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (found == m_nodes.end()) {
        return;
    }
    // Erased first, so that Rebuild neither counts the node nor hands it a slice again.
    m_nodes.erase(found);
    node->m_trail = nullptr;
    node->m_slice = nullptr;
    node->m_vertexCapacity = 0;
    node->m_vertexCount = 0;
    node->m_drawnIndexCount = 0;
    node->m_indices.clear();
    // The others keep no slice of an array that no longer fits them: they restart in new ones.
    Rebuild();
}

// With 20 points for each node and 3 nodes, a slice is 40 vertices, the arrays hold 120 vertices
// and 360 indices, and the third node starts at vertex 80. At that slice size 1,638 nodes fit;
// later ones stay in the list with a null slice and no capacity. With no points the slice is 0,
// and the test for that avoids a division by zero.
void CTrail::Rebuild() {
    using namespace vantor::video;
    const int32_t slice = 2 * m_pointsPerNode;
    const auto usable = static_cast<int32_t>(
        slice > 0 ? std::min<size_t>(m_nodes.size(), static_cast<size_t>(kMaxTrailVertices / slice)) : 0);
    const int32_t n = m_pointsPerNode * usable;
    m_vertexCount = 2 * n;
    m_indexCapacity = 6 * n;
    m_vertices.assign(static_cast<size_t>(m_vertexCount) * CTrailSceneNode::kVertexSize, 0);
    m_indices.assign(static_cast<size_t>(m_indexCapacity), 0);
    IVideoDriver* driver = TrailDriver();
    // Streams and buffers are made once and then reused. If there was no driver at the first
    // rebuild, a later one makes them.
    if (!m_streams && driver != nullptr) {
        m_streams = CVertexStreams::allocateWithTexCoords(
            1, 1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_NORMAL | 1u << EVA_COLOR0);
        m_vertexBuffer = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, false);
        m_indexBuffer = driver->createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, 0, nullptr, false);
    }
    if (m_streams && m_vertexBuffer && m_indexBuffer) {
        // Resizing may have moved the vectors' storage, so the buffers are given the new addresses
        // and sizes on each rebuild.
        m_vertexBuffer->reset(static_cast<uint32_t>(m_vertices.size()), m_vertices.data(), false, true);
        m_indexBuffer->reset(static_cast<uint32_t>(m_indices.size() * sizeof(uint16_t)), m_indices.data(), false,
                             true);
        // The byte layout of a vertex: position at 0, texture coordinates at 12, normal at 20 and
        // a four-byte colour at 32. Whatever writes into a slice has to keep to these offsets.
        constexpr uint16_t kStride = CTrailSceneNode::kVertexSize;
        (*m_streams)[0] = {m_vertexBuffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, kStride};
        (*m_streams)[1] = {m_vertexBuffer, 12, EVA_TEXCOORD0, EVAVT_FLOAT, 2, kStride};
        (*m_streams)[2] = {m_vertexBuffer, 20, EVA_NORMAL, EVAVT_FLOAT, 3, kStride};
        (*m_streams)[3] = {m_vertexBuffer, 32, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, kStride};
        m_streams->setVertexCount(static_cast<uint32_t>(m_vertexCount));
    }
    for (size_t k = 0; k < m_nodes.size(); ++k) {
        CTrailSceneNode* node = m_nodes[k];
        const bool hasSlice = static_cast<int32_t>(k) < usable;
        node->m_slice = hasSlice ? m_vertices.data() + k * static_cast<size_t>(slice) * CTrailSceneNode::kVertexSize
                                 : nullptr;
        // The start is at most 65,536 less one slice, so it fits 16 bits.
        node->m_firstVertex = hasSlice ? static_cast<uint16_t>(static_cast<int32_t>(k) * slice) : 0;
        node->m_vertexCapacity = hasSlice ? static_cast<uint16_t>(slice) : 0;
        // The new slices hold only zeros, so the counts go back to 0 and nothing is drawn from
        // them until the node has written points.
        node->m_vertexCount = 0;
        node->m_drawnIndexCount = 0;
        node->m_indexWrite = 0;
    }
}

void CTrail::Render() {
    using namespace vantor::video;
    constexpr uint32_t kVisible = vantor::scene::ESNF_VISIBLE | vantor::scene::ESNF_PARENT_VISIBLE;
    m_gathered = 0;
    for (const CTrailSceneNode* node : m_nodes) {
        // Both flags are needed: a node that is itself visible is left out when its parent is
        // hidden.
        if ((node->getFlags() & kVisible) != kVisible) {
            continue;
        }
        const uint32_t count = std::min<uint32_t>(node->m_drawnIndexCount, static_cast<uint32_t>(node->m_indices.size()));
        // Gathering stops at the first node whose indices would overrun the shared array; that
        // node and those after it are not drawn this time.
        if (m_gathered + count > m_indices.size()) {
            break;
        }
        std::copy(node->m_indices.begin(), node->m_indices.begin() + count, m_indices.begin() + m_gathered);
        m_gathered += count;
    }
    CVeskSceneManager* scene = GetVeskSceneManager();
    IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    // Tested after the gathering, so the gathered count is up to date even when nothing is drawn.
    if (m_gathered == 0 || scene == nullptr || !scene->getActiveCamera() || driver == nullptr || !m_streams) {
        return;
    }
    // The whole array is handed over, but the draw below uses only the gathered indices at its
    // front.
    m_indexBuffer->reset(static_cast<uint32_t>(m_indices.size() * sizeof(uint16_t)), m_indices.data(), false, false);
    // One identity matrix serves all the slices, so no node's own transform is applied in this
    // draw.
    driver->setTransform(ETS_WORLD, vantor::core::matrix4());
    driver->setMaterial(m_material.get(), nullptr);
    // Ribbons are seen from both sides: culling is switched off for this draw in the requested state, so that
    // the material's own (maybe shared, built-in) pass stays as it is.
    using PassState = detail::renderpass::SRenderState;
    PassState state = driver->getRequestedPassState();
    const uint32_t cull = state.get(PassState::kCullEnable);
    state.set(PassState::kCullEnable, 0);
    driver->setRequestedPassState(state);
    CPrimitiveStream primitives;
    primitives.indexBuffer = m_indexBuffer;
    primitives.indexType = EIT_16BIT;
    primitives.primitiveType = EPT_TRIANGLES;
    primitives.count = m_gathered;
    primitives.endVertex = static_cast<uint32_t>(m_vertexCount);
    driver->draw(m_streams.get(), primitives, nullptr);
    // The state is read again and only the culling value is put back, so other changes made to it
    // during the draw are kept.
    state = driver->getRequestedPassState();
    state.set(PassState::kCullEnable, cull);
    driver->setRequestedPassState(state);
}
