#include "Render/CProjectileStreakSceneNode.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

using vantor::core::vector3df;

CProjectileStreakSceneNode::CProjectileStreakSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent)
    : CClientGeometrySceneNode(parent,
                               {SClientVertex{{}, 1, 0}, SClientVertex{{}, 0, 0}, SClientVertex{{}, 0, 1},
                                SClientVertex{{}, 1, 1}},
                               {0, 1, 2, 0, 2, 3}) {
    m_material = CreateUnlitBlendMaterial(GetEngineDriver());
}

void CProjectileStreakSceneNode::SetTexture(vantor::video::ITexture* texture, float halfWidth, float /*length*/) {
    BindTexture(m_material.get(), texture);
    m_halfWidth = halfWidth;
}

void CProjectileStreakSceneNode::SetDirection(const vector3df& direction) {
    m_direction = direction;
    // The quad trails from -d to the node's origin and reaches w across the view either side: the box spans
    // both ends, widened by w on every side (the box on the far side of d would be culled while the streak
    // is on screen).
    const vector3df w(m_halfWidth, m_halfWidth, m_halfWidth);
    vantor::core::aabbox3df box(-direction, -direction);
    box.addInternalPoint(vector3df());
    setBoundingBox(vantor::core::aabbox3df(box.MinEdge - w, box.MaxEdge + w));
}

void CProjectileStreakSceneNode::renderInternal(void* /*renderData*/) {
    vantor::scene::CSceneManager* manager = getSceneManager();
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera = manager != nullptr ? manager->getActiveCamera() : nullptr;
    if (!camera) {
        return;
    }
    vector3df toNode = getAbsolutePosition() - camera->getAbsolutePosition();
    if (toNode.getLengthSQ() > 0.0f) {
        toNode.normalize();
    }
    vector3df across = toNode.crossProduct(m_direction);
    if (across.getLengthSQ() > 0.0f) {
        across.normalize();
    }
    const vector3df side = across * m_halfWidth;
    m_vertices[0].position = -m_direction - side;
    m_vertices[1].position = -m_direction + side;
    m_vertices[2].position = side;
    m_vertices[3].position = -side;
    if (vantor::video::IVideoDriver* driver = GetDriver()) {
        DrawGeometry(*driver, getAbsoluteTransformation(), 6, 4, false);
    }
}
