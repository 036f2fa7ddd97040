#pragma once

#include "vantor/core/dimension2d.h"
#include "vantor/gui/EGUIElementTypes.h"
#include "vantor/gui/IGUIElement.h"
#include "vantor/video/SColor.h"

namespace vantor::gui {

class IGUIFont;

// A text-entry box (element type "editBox"): single- or multi-line editable text with a blinking cursor, a
// selection, the clipboard, an optional password mask and character limit. The text is the element's caption.
class IGUIEditBox : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // The font used instead of the skin's default one; null to use the skin's.
    virtual void setOverrideFont(const Ptr<IGUIFont>& font) = 0;
    // Sets the colour and enables it in place of the skin's text colours.
    virtual void setOverrideColor(video::SColor color) = 0;
    virtual void enableOverrideColor(bool enable) = 0;
    virtual void setDrawBorder(bool border) = 0;
    // Only lowerRight and center act; every other value lays out as upperLeft.
    virtual void setTextAlignment(E_GUI_ALIGNMENT horizontal, E_GUI_ALIGNMENT vertical) = 0;
    virtual void setWordWrap(bool enable) = 0;
    virtual bool isWordWrapEnabled() const = 0;
    // Line feeds break lines and Return inserts one.
    virtual void setMultiLine(bool enable) = 0;
    virtual bool isMultiLineEnabled() const = 0;
    // Scrolls the text so that the cursor stays visible.
    virtual void setAutoScroll(bool enable) = 0;
    virtual bool isAutoScrollEnabled() const = 0;
    // Shows every character as the mask character; turns multi-line and word wrap off.
    virtual void setPasswordBox(bool passwordBox, wchar_t passwordChar = L'*') = 0;
    virtual bool isPasswordBox() const = 0;
    // The size of the laid-out text.
    virtual core::dimension2d<int32_t> getTextDimension() = 0;
    // The character limit (0 = none); a longer text is cut.
    virtual void setMaxChars(uint32_t max) = 0;
    virtual uint32_t getMaxChars() const = 0;
};

} // namespace vantor::gui
