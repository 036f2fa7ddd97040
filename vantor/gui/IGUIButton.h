#pragma once

#include "vantor/gui/IGUIElement.h"
#include "vantor/video/SColor.h"

namespace vantor::video {
class ITexture;
}

namespace vantor::gui {

class IGUIFont;
class IGUISpriteBank;

// The sprite a button draws in each state; drawing uses the first two.
enum E_GUI_BUTTON_STATE : uint32_t {
    GUI_BUTTON_STATE_RELEASED = 0,
    GUI_BUTTON_STATE_PRESSED,
    GUI_BUTTON_STATE_MOUSE_OVER,
    GUI_BUTTON_STATE_MOUSE_OFF,
    GUI_BUTTON_STATE_FOCUSED,
    GUI_BUTTON_STATE_NOT_FOCUSED,
    EGBS_COUNT
};

// A button (element type "button"): a caption, images and sprites per state over a raised or pressed pane. It
// tells its parent of each click; a push button stays pressed until clicked again.
class IGUIButton : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // The caption's font; null for the skin's button font.
    virtual void setOverrideFont(const Ptr<IGUIFont>& font) = 0;
    // The released image, whole or a part; it also becomes the pressed image when there is none.
    virtual void setImage(const Ptr<video::ITexture>& image) = 0;
    virtual void setImage(const Ptr<video::ITexture>& image, const core::rect<int32_t>& source) = 0;
    virtual void setPressedImage(const Ptr<video::ITexture>& image) = 0;
    virtual void setPressedImage(const Ptr<video::ITexture>& image, const core::rect<int32_t>& source) = 0;
    virtual void setSpriteBank(const Ptr<IGUISpriteBank>& bank) = 0;
    // Without a sprite bank the state gets no sprite.
    virtual void setSprite(E_GUI_BUTTON_STATE state, int32_t index, video::SColor color, bool loop) = 0;
    virtual void setIsPushButton(bool isPushButton) = 0;
    // A change restarts the sprite animations.
    virtual void setPressed(bool pressed) = 0;
    virtual bool isPressed() const = 0;
    virtual void setUseAlphaChannel(bool use) = 0;
    virtual bool isAlphaChannelUsed() const = 0;
    virtual bool isPushButton() const = 0;
    virtual void setDrawBorder(bool draw) = 0;
    virtual bool isDrawingBorder() const = 0;
};

} // namespace vantor::gui
