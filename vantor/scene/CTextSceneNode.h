#pragma once

#include "vantor/core/stringc.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/IText.h"

namespace vantor::scene {

class CCollisionService;

constexpr uint32_t ESNT_TEXT = makeTypeCode('t', 'e', 'x', 't');

// A line of text shown at the screen position of the node's world position for the active camera, drawn
// centred there with a GUI font in 2D, on top of the 3D image. It draws in the transparent pass, so among the
// transparent entries it sorts back to front. Without a font (or collision service) it draws nothing.
class CTextSceneNode : public IText, public ISceneNode {
public:
    // text must not be null; the collision service (the scene manager's) answers the screen position.
    CTextSceneNode(int32_t id, const Ptr<gui::IGUIFont>& font, CCollisionService* collisionService,
                   const core::vector3df& position, const wchar_t* text, uint32_t color);
    ~CTextSceneNode() override;

    void setText(const wchar_t* text) override { m_text = text; }
    void setColor(uint32_t color) override { m_color = color; }
    void setFont(const Ptr<gui::IGUIFont>& font) { m_font = font; }
    const Ptr<gui::IGUIFont>& getFont() const { return m_font; }
    const wchar_t* getText() const { return m_text.c_str(); }
    uint32_t getColor() const { return m_color; }

    bool onRegisterSceneNodeInternal(const void* context) override;
    void renderInternal(void* renderData) override;
    // The empty box: the text has no extent in the scene.
    const core::aabbox3df& getBoundingBox() const override { return m_box; }
    void getCullingData(ICullingDataConsumer& consumer) override;
    uint32_t getType() const override { return ESNT_TEXT; }
    // Text nodes are not cloned: always null.
    Ptr<ISceneNode> clone() override { return nullptr; }

private:
    core::stringw m_text;
    uint32_t m_color;
    Ptr<gui::IGUIFont> m_font;
    CCollisionService* m_collisionService; // the scene manager's, which outlives its nodes
    core::aabbox3df m_box = core::aabbox3df::empty();
};

} // namespace vantor::scene
