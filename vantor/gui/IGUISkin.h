#pragma once

#include "vantor/core/rect.h"
#include "vantor/gui/EGUIElementTypes.h"
#include "vantor/gui/EGUISkinTypes.h"
#include "vantor/io/IAttributeExchangingObject.h"
#include "vantor/video/SColor.h"

namespace vantor::gui {

class IGUIElement;
class IGUIFont;
class IGUISpriteBank;

// The look of every widget: colours, sizes, default texts, icon numbers, fonts and a sprite bank, and the
// routines that draw the standard 3-D frames. Widgets never draw frames themselves; they ask the skin.
// The element argument of the drawing routines names the element being drawn; clip may be null.
class IGUISkin : public io::IAttributeExchangingObject {
public:
    // 0 (or nothing) for values past the end of their table; the texts answer "OK" there.
    virtual video::SColor getColor(E_GUI_SKIN_COLOR color) const = 0;
    virtual void setColor(E_GUI_SKIN_COLOR which, video::SColor color) = 0;
    virtual int32_t getSize(E_GUI_SKIN_SIZE size) const = 0;
    virtual const wchar_t* getDefaultText(E_GUI_SKIN_TEXT text) const = 0;
    virtual void setDefaultText(E_GUI_SKIN_TEXT which, const wchar_t* newText) = 0;
    virtual void setSize(E_GUI_SKIN_SIZE which, int32_t size) = 0;
    // The slot's font, or the default slot's when that slot is empty or out of range.
    virtual Ptr<IGUIFont> getFont(E_GUI_SKIN_FONT which = GUI_SKIN_FONT_DEFAULT) const = 0;
    virtual void setFont(const Ptr<IGUIFont>& font, E_GUI_SKIN_FONT which = GUI_SKIN_FONT_DEFAULT) = 0;
    virtual Ptr<IGUISpriteBank> getSpriteBank() const = 0;
    virtual void setSpriteBank(const Ptr<IGUISpriteBank>& bank) = 0;
    virtual uint32_t getIcon(E_GUI_SKIN_ICON icon) const = 0;
    virtual void setIcon(E_GUI_SKIN_ICON icon, uint32_t index) = 0;

    // A button at rest.
    virtual void drawRaisedPane(IGUIElement* element, const core::rect<int32_t>& rect,
                                const core::rect<int32_t>* clip = nullptr) = 0;
    // A pressed button.
    virtual void drawPressedPane(IGUIElement* element, const core::rect<int32_t>& rect,
                                 const core::rect<int32_t>* clip = nullptr) = 0;
    virtual void drawSunkenPane(IGUIElement* element, video::SColor background, bool flat, bool fillBackground,
                                const core::rect<int32_t>& rect, const core::rect<int32_t>* clip = nullptr) = 0;
    // Returns the title bar's rectangle, drawn or not.
    virtual core::rect<int32_t> drawWindowBackground(IGUIElement* element, bool drawTitleBar,
                                                     video::SColor titleBarColor, const core::rect<int32_t>& rect,
                                                     const core::rect<int32_t>* clip = nullptr) = 0;
    virtual void drawMenuPane(IGUIElement* element, const core::rect<int32_t>& rect,
                              const core::rect<int32_t>* clip = nullptr) = 0;
    virtual void drawToolBar(IGUIElement* element, const core::rect<int32_t>& rect,
                             const core::rect<int32_t>* clip = nullptr) = 0;
    // Upper-left alignment puts the tab above its body, any other below it.
    virtual void drawTabButton(IGUIElement* element, bool active, const core::rect<int32_t>& rect,
                               const core::rect<int32_t>* clip = nullptr,
                               E_GUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) = 0;
    // A tabHeight of -1 means the size "ButtonHeight".
    virtual void drawTabBody(IGUIElement* element, bool border, bool background, const core::rect<int32_t>& rect,
                             const core::rect<int32_t>* clip = nullptr, int32_t tabHeight = -1,
                             E_GUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) = 0;
    // The icon's sprite centred on the position, animated from startTime.
    virtual void drawIcon(IGUIElement* element, E_GUI_SKIN_ICON icon, const core::vector2d<int32_t>& position,
                          uint32_t startTime = 0, uint32_t currentTime = 0, bool loop = false,
                          const core::rect<int32_t>* clip = nullptr) = 0;
    virtual void drawFilledRect(IGUIElement* element, video::SColor color, const core::rect<int32_t>& rect,
                                const core::rect<int32_t>* clip = nullptr) = 0;
    // No type of its own: 255.
    virtual E_GUI_SKIN_TYPE getType() const { return static_cast<E_GUI_SKIN_TYPE>(255); }
};

} // namespace vantor::gui
