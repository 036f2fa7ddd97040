#pragma once

#include "vantor/core/stringc.h"
#include "vantor/gui/CGUIBuiltInFont.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::gui {

// The skin of the three built-in looks; each type starts from its own default tables.
class CGUISkin : public IGUISkin {
public:
    CGUISkin(E_GUI_SKIN_TYPE type, video::IVideoDriver* driver);

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    video::SColor getColor(E_GUI_SKIN_COLOR color) const override;
    void setColor(E_GUI_SKIN_COLOR which, video::SColor color) override;
    int32_t getSize(E_GUI_SKIN_SIZE size) const override;
    const wchar_t* getDefaultText(E_GUI_SKIN_TEXT text) const override;
    void setDefaultText(E_GUI_SKIN_TEXT which, const wchar_t* newText) override;
    void setSize(E_GUI_SKIN_SIZE which, int32_t size) override;
    Ptr<IGUIFont> getFont(E_GUI_SKIN_FONT which = GUI_SKIN_FONT_DEFAULT) const override;
    void setFont(const Ptr<IGUIFont>& font, E_GUI_SKIN_FONT which = GUI_SKIN_FONT_DEFAULT) override;
    Ptr<IGUISpriteBank> getSpriteBank() const override;
    void setSpriteBank(const Ptr<IGUISpriteBank>& bank) override;
    uint32_t getIcon(E_GUI_SKIN_ICON icon) const override;
    void setIcon(E_GUI_SKIN_ICON icon, uint32_t index) override;

    void drawRaisedPane(IGUIElement* element, const core::rect<int32_t>& rect,
                        const core::rect<int32_t>* clip = nullptr) override;
    void drawPressedPane(IGUIElement* element, const core::rect<int32_t>& rect,
                         const core::rect<int32_t>* clip = nullptr) override;
    void drawSunkenPane(IGUIElement* element, video::SColor background, bool flat, bool fillBackground,
                        const core::rect<int32_t>& rect, const core::rect<int32_t>* clip = nullptr) override;
    core::rect<int32_t> drawWindowBackground(IGUIElement* element, bool drawTitleBar, video::SColor titleBarColor,
                                             const core::rect<int32_t>& rect,
                                             const core::rect<int32_t>* clip = nullptr) override;
    void drawMenuPane(IGUIElement* element, const core::rect<int32_t>& rect,
                      const core::rect<int32_t>* clip = nullptr) override;
    void drawToolBar(IGUIElement* element, const core::rect<int32_t>& rect,
                     const core::rect<int32_t>* clip = nullptr) override;
    void drawTabButton(IGUIElement* element, bool active, const core::rect<int32_t>& rect,
                       const core::rect<int32_t>* clip = nullptr, E_GUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) override;
    void drawTabBody(IGUIElement* element, bool border, bool background, const core::rect<int32_t>& rect,
                     const core::rect<int32_t>* clip = nullptr, int32_t tabHeight = -1,
                     E_GUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) override;
    void drawIcon(IGUIElement* element, E_GUI_SKIN_ICON icon, const core::vector2d<int32_t>& position,
                  uint32_t startTime = 0, uint32_t currentTime = 0, bool loop = false,
                  const core::rect<int32_t>* clip = nullptr) override;
    void drawFilledRect(IGUIElement* element, video::SColor color, const core::rect<int32_t>& rect,
                        const core::rect<int32_t>* clip = nullptr) override;
    E_GUI_SKIN_TYPE getType() const override { return Type; }

    // The default font and the sprite bank come from the environment's built-in font, made when first asked
    // for, until setFont (default slot) or setSpriteBank sets them.
    void setBuiltInFont(const Ptr<CGUIBuiltInFont>& builtIn);

    // Each channel (alpha too) moved from c toward d by t in float, clamped and truncated: 0 mixed 0.2
    // toward white is 50.
    static video::SColor mix(video::SColor c, video::SColor d, float t);

private:
    void fill(video::SColor color, const core::rect<int32_t>& rect, const core::rect<int32_t>* clip);
    // Corners upper-left, upper-right, lower-left, lower-right.
    void gradient(const core::rect<int32_t>& rect, video::SColor upperLeft, video::SColor upperRight,
                  video::SColor lowerLeft, video::SColor lowerRight, const core::rect<int32_t>* clip);
    // The face of a pane: a fade toward the dark shadow with gradients, the flat face without.
    void fillFace(const core::rect<int32_t>& rect, video::SColor bottom, const core::rect<int32_t>* clip);
    // The bevel shared by windows and menus; returns the rectangle inside it.
    core::rect<int32_t> drawFrame(const core::rect<int32_t>& rect, const core::rect<int32_t>* clip);

    video::SColor Colors[EGDC_COUNT];
    int32_t Sizes[EGDS_COUNT];
    uint32_t Icons[EGDI_COUNT];
    Ptr<IGUIFont> Fonts[GUI_SKIN_FONT_COUNT];
    Ptr<IGUISpriteBank> SpriteBank;
    Ptr<CGUIBuiltInFont> BuiltInFont;
    bool FontFromBuiltIn = false;
    bool SpriteBankFromBuiltIn = false;
    core::stringw Texts[EGDT_COUNT];
    video::IVideoDriver* Driver;
    bool UseGradient;
    E_GUI_SKIN_TYPE Type;
};

} // namespace vantor::gui
