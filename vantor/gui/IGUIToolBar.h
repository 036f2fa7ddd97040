#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::video {
class ITexture;
}

namespace vantor::gui {

class IGUIButton;

// A tool bar (element type "toolbar"): a strip across the top of its parent, under the full-width bars already
// there, on which buttons line up from the left.
class IGUIToolBar : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // A button after the last one; every argument given (non-null or true) is applied to it.
    virtual Ptr<IGUIButton> addButton(int32_t id = -1, const wchar_t* text = nullptr, const wchar_t* toolTipText = nullptr,
                                      const Ptr<video::ITexture>& image = nullptr,
                                      const Ptr<video::ITexture>& pressedImage = nullptr, bool isPushButton = false,
                                      bool useAlphaChannel = false) = 0;
};

} // namespace vantor::gui
