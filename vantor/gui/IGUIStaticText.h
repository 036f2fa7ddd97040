#pragma once

#include "vantor/gui/IGUIElement.h"
#include "vantor/video/SColor.h"

namespace vantor::gui {

class IGUIFont;

// A read-only text in a rectangle (element type "staticText"): one line, or broken at word boundaries to fit
// the width, aligned, over an optional background and inside an optional sunken border. The text is the
// element's caption.
class IGUIStaticText : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // The font used instead of the skin's default one; null to use the skin's.
    virtual void setOverrideFont(const Ptr<IGUIFont>& font) = 0;
    virtual Ptr<IGUIFont> getOverrideFont() const = 0;
    // Sets the colour and enables it in place of the skin's text colour.
    virtual void setOverrideColor(video::SColor color) = 0;
    virtual video::SColor getOverrideColor() const = 0;
    virtual void enableOverrideColor(bool enable) = 0;
    virtual bool isOverrideColorEnabled() const = 0;
    // Sets the colour and turns the background on.
    virtual void setBackgroundColor(video::SColor color) = 0;
    virtual void setDrawBackground(bool draw) = 0;
    virtual void setDrawBorder(bool draw) = 0;
    // Only lowerRight and center act; every other value lays out as upperLeft.
    virtual void setTextAlignment(E_GUI_ALIGNMENT horizontal, E_GUI_ALIGNMENT vertical) = 0;
    virtual void setWordWrap(bool enable) = 0;
    virtual bool isWordWrapEnabled() const = 0;
    // The height of one line ("A" and the kerning height), times the lines with word wrap; 0 without a font.
    virtual int32_t getTextHeight() const = 0;
    // The widest line with word wrap, else the caption's width; 0 without a font.
    virtual int32_t getTextWidth() const = 0;
};

} // namespace vantor::gui
