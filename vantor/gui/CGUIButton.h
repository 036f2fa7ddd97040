#pragma once

#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/video/ITexture.h"

namespace vantor::gui {

// The button widget. A normal button is pressed from a press (pointer button 0, Return or Space) to its
// release, which clicks when it ends inside; leaving the pointer outside, losing the focus or Escape cancel.
// A push button toggles on each release inside it and on each Return or Space press.
class CGUIButton : public IGUIButton {
public:
    static constexpr int32_t kReturnKey = 55;
    static constexpr int32_t kSpaceKey = 73;
    static constexpr int32_t kEscapeKey = 52;

    CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle,
               bool noClip = false);

    void setOverrideFont(const Ptr<IGUIFont>& font) override { OverrideFont = font; }
    void setImage(const Ptr<video::ITexture>& image) override;
    void setImage(const Ptr<video::ITexture>& image, const core::rect<int32_t>& source) override;
    void setPressedImage(const Ptr<video::ITexture>& image) override;
    void setPressedImage(const Ptr<video::ITexture>& image, const core::rect<int32_t>& source) override;
    void setSpriteBank(const Ptr<IGUISpriteBank>& bank) override { SpriteBank = bank; }
    void setSprite(E_GUI_BUTTON_STATE state, int32_t index, video::SColor color, bool loop) override;
    void setIsPushButton(bool isPushButton) override { IsPushButton = isPushButton; }
    void setPressed(bool pressed) override;
    bool isPressed() const override { return Pressed; }
    void setUseAlphaChannel(bool use) override { UseAlphaChannel = use; }
    bool isAlphaChannelUsed() const override { return UseAlphaChannel; }
    bool isPushButton() const override { return IsPushButton; }
    void setDrawBorder(bool draw) override { DrawBorder = draw; }
    bool isDrawingBorder() const override { return DrawBorder; }

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

private:
    struct SButtonSprite {
        int32_t Index = -1;
        video::SColor Color{0};
        bool Loop = false;
    };

    // Tells the parent of a click; nothing without a parent.
    void sendClick();
    void drawImage(const Ptr<video::ITexture>& image, const core::rect<int32_t>& source,
                   core::vector2d<int32_t> centre);
    void drawSprite(const SButtonSprite& sprite, const core::vector2d<int32_t>& centre);

    bool Pressed = false;
    bool IsPushButton = false;
    bool UseAlphaChannel = false;
    bool DrawBorder = true;
    uint32_t ClickTime = 0;
    Ptr<IGUISpriteBank> SpriteBank;
    Ptr<IGUIFont> OverrideFont;
    SButtonSprite ButtonSprites[EGBS_COUNT];
    Ptr<video::ITexture> Image;
    Ptr<video::ITexture> PressedImage;
    core::rect<int32_t> ImageRect;
    core::rect<int32_t> PressedImageRect;
};

} // namespace vantor::gui
