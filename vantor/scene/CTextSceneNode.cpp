/*
 * Draws a text label where the node's world position lands on the screen. Registration files the
 * node for the transparent pass; when that pass draws it, the position is projected with the
 * camera active at that moment and the font draws in 2D. The manager, font, collision service and
 * driver are checked at draw time, and the label is skipped when one is absent.
 */
#include "vantor/scene/CTextSceneNode.h"

#include "vantor/scene/CCollisionService.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"

namespace vantor::scene {

CTextSceneNode::CTextSceneNode(int32_t id, const Ptr<gui::IGUIFont>& font, CCollisionService* collisionService,
                               const core::vector3df& position, const wchar_t* text, uint32_t color)
    : ISceneNode(id, position, core::quaternion(), core::vector3df(1.0f, 1.0f, 1.0f)), m_text(text), m_color(color),
      m_font(font), m_collisionService(collisionService) {}

CTextSceneNode::~CTextSceneNode() = default;

bool CTextSceneNode::onRegisterSceneNodeInternal(const void* context) {
    if (CSceneManager* manager = getSceneManager()) {
        manager->getNodeRegisterer()->registerNodeForRendering(this, context, nullptr, nullptr, ESNRP_TRANSPARENT,
                                                               nullptr, kNodeRenderingLayer);
    }
    // True even without a manager, so a registration walk still goes on to the children.
    return true;
}

void CTextSceneNode::renderInternal(void* /*renderData*/) {
    CSceneManager* manager = getSceneManager();
    if (!m_font || m_collisionService == nullptr || manager == nullptr) {
        return;
    }
    // Off screen (-1000 or -10000) when there is no camera or the point is behind it.
    const core::vector2di screen =
        m_collisionService->getScreenPosition(getAbsolutePosition(), manager->getActiveCamera().get());
    video::IVideoDriver* driver = manager->getVideoDriver();
    if (driver == nullptr) {
        return;
    }
    driver->beginScene2D();
    // The one-pixel rectangle marks the anchor: screen point (100, 50) gives (100, 50) to (101,
    // 51).
    m_font->draw(m_text.c_str(), core::rect<int>(screen.X, screen.Y, screen.X + 1, screen.Y + 1),
                 video::SColor(m_color), true, true, nullptr);
    driver->endScene2D();
}

void CTextSceneNode::getCullingData(ICullingDataConsumer& consumer) {
    consumer.consume(this, nullptr);
}

} // namespace vantor::scene
