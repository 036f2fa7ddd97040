#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/dimension2d.h"
#include "vantor/core/rect.h"
#include "vantor/video/SColor.h"

#include <cstdint>

namespace vantor::video {
class ITexture;
}

namespace vantor::gui {

enum E_GUI_FONT_TYPE : int32_t {
    GUI_FONT_TYPE_BITMAP = 0,
    GUI_FONT_TYPE_OTHER = 2,
};

// A font of the GUI. Every font lays text out on one line: widgets that wrap text break it into lines
// themselves and take the line height from getTextDimension plus getKerningHeight.
class IGUIFont : public virtual IReferenceCounted {
public:
    // Draws the text on one line inside the rectangle, centred on it along the axes asked for. Nothing outside
    // clip is drawn unless clip is null.
    virtual void draw(const wchar_t* text, const core::rect<int>& position, video::SColor color,
                      bool centerHorizontally, bool centerVertically, const core::rect<int>* clip) = 0;
    virtual void drawUTF8(const char* /*text*/, const core::rect<int>& /*position*/, video::SColor /*color*/,
                          bool /*centerHorizontally*/, bool /*centerVertically*/, const core::rect<int>* /*clip*/) {}
    // Renders the text into a texture, for fonts that can.
    virtual void drawToTexture(const wchar_t* /*text*/, const Ptr<video::ITexture>& /*target*/,
                               const core::rect<int>& /*position*/, video::SColor /*color*/,
                               bool /*centerHorizontally*/, bool /*centerVertically*/) {}
    virtual void drawToTextureUTF8(const char* /*text*/, const Ptr<video::ITexture>& /*target*/,
                                   const core::rect<int>& /*position*/, video::SColor /*color*/,
                                   bool /*centerHorizontally*/, bool /*centerVertically*/) {}
    virtual core::dimension2d<int32_t> getTextDimension(const wchar_t* /*text*/) const { return {0, 0}; }
    virtual core::dimension2d<int32_t> getTextDimensionUTF8(const char* /*text*/) const { return {0, 0}; }
    // The index of the character under a horizontal pixel offset; -1 past the end.
    virtual int32_t getCharacterIndexAt(const wchar_t* /*text*/, int32_t /*pixelX*/) const { return -1; }
    virtual E_GUI_FONT_TYPE getFontType() const { return GUI_FONT_TYPE_OTHER; }
    // Extra pixels after every character / extra line height.
    virtual void setKerningWidth(int32_t /*kerning*/) {}
    virtual void setKerningHeight(int32_t /*kerning*/) {}
    virtual void setOutline(int32_t /*factor*/, video::SColor /*color*/) {}
    // The kerning between two letters; either pointer may be null.
    virtual int32_t getKerningWidth(const wchar_t* /*thisLetter*/, const wchar_t* /*previousLetter*/) const {
        return 0;
    }
    virtual int32_t getKerningHeight() const { return 0; }
    virtual void setSpacing(int32_t /*spacing*/) {}
    virtual int32_t getSpacing() const { return 0; }
};

} // namespace vantor::gui
