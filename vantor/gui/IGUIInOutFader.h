#pragma once

#include "vantor/gui/IGUIElement.h"
#include "vantor/video/SColor.h"

namespace vantor::gui {

// An in/out fader (element type "inOutFader"): covers its rectangle with a colour that turns, over a given time
// on the engine clock, from opaque to clear (fading in) or back (fading out).
class IGUIInOutFader : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // The destination colour as last set.
    virtual video::SColor getColor() const = 0;
    // The colour with alpha 255 as the source and with alpha 0 as the destination.
    virtual void setColor(video::SColor color) = 0;
    virtual void setColor(video::SColor source, video::SColor destination) = 0;
    virtual void fadeIn(uint32_t timeMs) = 0;
    virtual void fadeOut(uint32_t timeMs) = 0;
    // True once the running fade's end lies in the past.
    virtual bool isReady() const = 0;
};

} // namespace vantor::gui
