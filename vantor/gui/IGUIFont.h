#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/rect.h"
#include "vantor/video/SColor.h"

namespace vantor::gui {

// A font of the GUI: draws a line of wide text in 2D.
class IGUIFont : public virtual IReferenceCounted {
public:
    // Draws the text into the rectangle in the colour; with both centring flags the text is centred on the
    // rectangle. Nothing outside clip is drawn unless clip is null.
    virtual void draw(const wchar_t* text, const core::rect<int>& position, video::SColor color,
                      bool centerHorizontally, bool centerVertically, const core::rect<int>* clip) = 0;
};

} // namespace vantor::gui
