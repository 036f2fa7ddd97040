/*
 * Draws a bar as one textured quad and shortens it by moving the two vertices at the cut. The
 * constructor stores the corners of the full strip, Setup creates the material and binds the
 * texture, and SetValue derives the quad's vertices from the stored corners. renderInternal draws
 * what SetValue last wrote, so the quad has no area until a positive fill has been set.
 */
#include "HUD/CHudSceneNode.h"

#include "Data/GameTexture.h"
#include "HUD/HudNodeMaterial.h"

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/IMeshSceneNode.h"
#include "vantor/video/ITexture.h"

#include <algorithm>

using vantor::core::vector3df;

namespace {

// The first mesh node below the source holds a mesh with at least one buffer.
bool HasMeshBuffers(vantor::scene::ISceneNode& source) {
    bool found = false;
    // The walk ends at the first mesh node, with or without buffers, so a later mesh does not
    // count. Without a mesh node the result stays false.
    source.walkSubtree([&found](vantor::scene::ISceneNode& visited) {
        if (visited.getType() != vantor::collada::ESNT_COLLADA_MESH) {
            return vantor::scene::EWalk::Continue;
        }
        auto* meshNode = dynamic_cast<vantor::scene::IMeshSceneNode*>(&visited);
        const vantor::Ptr<vantor::scene::IMesh> mesh = meshNode != nullptr ? meshNode->getMesh() : nullptr;
        found = mesh && mesh->getMeshBufferCount() > 0;
        return vantor::scene::EWalk::Stop;
    });
    return found;
}

} // namespace

CHudSceneNode::CHudSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent, vantor::scene::ISceneNode& source)
    : CHudSceneNode(parent, source.getBoundingBox(), HasMeshBuffers(source)) {}

CHudSceneNode::CHudSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent,
                             const vantor::core::aabbox3df& box, bool withStrip)
    : CClientGeometrySceneNode(parent, std::vector<SClientVertex>(4), {0, 1, 2, 2, 3, 0}) {
    // Drawn through the HUD camera, never culled: the world's view and zones would cull it away.
    setAutomaticCullingType(vantor::scene::EAC_OFF);
    m_box = box;
    if (withStrip) {
        // The bar's region of the HUD texture, on the HUD model's face.
        m_a = {{-27.3f, 0.9f, 7.9f}, 0.33f, 0.104f};
        m_b = {{-27.3f, 0.9f, -8.9f}, 0.33f, 0.14f};
        m_c = {{19.2f, 0.9f, 7.9f}, 0.495f, 0.104f};
        m_d = {{19.2f, 0.9f, -8.9f}, 0.495f, 0.14f};
    }
}

void CHudSceneNode::Setup() {
    m_material = CreateHudNodeMaterial(GetEngineDriver());
    if (m_material) {
        const vantor::Ptr<vantor::video::ITexture> texture = LoadGameTexture(kTextureFile, false);
        BindTexture(m_material.get(), texture.get());
    }
}

CHudSceneNode::SCorner CHudSceneNode::Between(const SCorner& from, const SCorner& to, float t) {
    return {from.position + (to.position - from.position) * t, from.u + (to.u - from.u) * t,
            from.v + (to.v - from.v) * t};
}

void CHudSceneNode::SetValue(float fill) {
    m_value = fill;
    // An empty bar returns early: its vertices keep the last positive fill.
    if (fill <= 0.0f) {
        setVisible(false);
        return;
    }
    // With show-on-fill off, a bar hidden by an empty fill stays hidden here, though its vertices
    // are still updated.
    if (m_showOnFill) {
        setVisible(true);
    }
    // The leading edge gets a tenth of the fill's distance from one half on top. At 0.2, A-C ends
    // at 0.2 and B-D at 0.23; at 0.8 they end at 0.83 and 0.8. At 1 the lead would give 1.05, so
    // A-C is capped at its full end.
    const float tA = std::min(1.0f, fill + std::max(0.0f, fill - 0.5f) * 0.1f);
    const float tB = fill + std::max(0.0f, 0.5f - fill) * 0.1f;
    // Positions and texture coordinates move together: the texture is cropped, not stretched.
    const SCorner corners[4] = {m_b, Between(m_b, m_d, tB), Between(m_a, m_c, tA), m_a};
    for (int i = 0; i < 4; ++i) {
        m_vertices[static_cast<size_t>(i)] = {corners[i].position, corners[i].u, corners[i].v, 0xFFFFFFFFu};
    }
}

void CHudSceneNode::renderInternal(void* /*renderData*/) {
    if (vantor::video::IVideoDriver* driver = GetDriver()) {
        DrawGeometry(*driver, getAbsoluteTransformation(), 6, 4, true);
    }
}
