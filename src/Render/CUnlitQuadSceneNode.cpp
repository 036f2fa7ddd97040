/*
 * Draws one textured rectangle from four client-side vertices. The constructor fixes the texture
 * coordinates, the triangles and the material; SetQuad then supplies texture, positions and box,
 * and SetColor the vertex colours. Until SetQuad runs, all four corners share one point.
 */
#include "Render/CUnlitQuadSceneNode.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

using vantor::core::vector3df;

CUnlitQuadSceneNode::CUnlitQuadSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent)
    : CClientGeometrySceneNode(parent,
                               {SClientVertex{{}, 1, 0}, SClientVertex{{}, 0, 0}, SClientVertex{{}, 0, 1},
                                SClientVertex{{}, 1, 1}},
                               {0, 1, 2, 0, 2, 3}) {
    m_box = vantor::core::aabbox3df(vector3df(0, 0, 0), vector3df(0, 0, 0));
    // Without a driver or the effect, m_material keeps the value the base class gave it.
    if (vantor::video::IVideoDriver* driver = GetEngineDriver()) {
        const vantor::collada::CColladaDatabase database(kEffectFile);
        if (vantor::Ptr<vantor::video::CMaterialRenderer> renderer = database.constructEffect(driver, kEffectName)) {
            m_material = vantor::video::CMaterial::allocate(renderer, "");
        }
    }
}

void CUnlitQuadSceneNode::SetQuad(vantor::video::ITexture* texture, const SQuadRect& rectangle,
                                  const SQuadRect& textureRectangle, const vector3df& position) {
    BindTexture(m_material.get(), texture);
    m_position = position;
    WriteQuadVertices(m_vertices.data(), rectangle, textureRectangle, position);
    // The box starts at a real corner; starting from a default box would stretch it to the origin.
    vantor::core::aabbox3df box(m_vertices[0].position, m_vertices[0].position);
    for (const SClientVertex& vertex : m_vertices) {
        box.addInternalPoint(vertex.position);
    }
    setBoundingBox(box);
}

void CUnlitQuadSceneNode::SetColor(uint32_t color) {
    for (SClientVertex& vertex : m_vertices) {
        vertex.color = color;
    }
    m_color = color;
}

void CUnlitQuadSceneNode::renderInternal(void* /*renderData*/) {
    if (vantor::video::IVideoDriver* driver = GetDriver()) {
        // The 6 and 4 match the index and vertex lists given in the constructor. The depth test
        // flag is read at each draw, so a change shows from the next one.
        DrawGeometry(*driver, getAbsoluteTransformation(), 6, 4, true, m_depthTest);
    }
}
