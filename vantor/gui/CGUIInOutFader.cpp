/*
 * Covers a rectangle with a colour that moves from FullColor to TransColor over a span of engine
 * time. A fade begins in start, which stamps the times and has setColor arrange the colour pair
 * for the direction; draw then asks colorAt for the blend at the current time. Colors keeps the
 * pair as the caller gave it, so each new fade can arrange it again.
 */
#include "vantor/gui/CGUIInOutFader.h"

#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Timer.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace vantor::gui {

namespace {

video::SColor withAlpha(video::SColor color, uint32_t alpha) {
    return video::SColor(color.getRed(), color.getGreen(), color.getBlue(), alpha);
}

// One channel of the blend: above 255 gives 255, a negative value 0, the rest is cut toward zero.
uint32_t blendChannel(uint32_t from, uint32_t to, float progress) {
    // The floats allow a falling channel: from 255 to 0 at progress 0.25 gives 191.25, cut to 191.
    const float value = static_cast<float>(from) + progress * (static_cast<float>(to) - static_cast<float>(from));
    if (value > 255.0f) {
        return 255;
    }
    return value < 0.0f ? 0 : static_cast<uint32_t>(value);
}

} // namespace

CGUIInOutFader::CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                               const core::rect<int32_t>& rectangle)
    : IGUIInOutFader(EGUIET_IN_OUT_FADER, environment, parent, id, rectangle) {
    setColor(video::SColor(0xFF000000), video::SColor(0));
}

void CGUIInOutFader::setColor(video::SColor color) {
    setColor(withAlpha(color, 255), withAlpha(color, 0));
}

void CGUIInOutFader::setColor(video::SColor source, video::SColor destination) {
    Colors[0] = source;
    Colors[1] = destination;
    // A fade runs from FullColor to TransColor, so fading out swaps the pair. With no action set,
    // only Colors changes.
    if (Action == kFadingIn) {
        FullColor = source;
        TransColor = destination;
    } else if (Action == kFadingOut) {
        FullColor = destination;
        TransColor = source;
    }
}

void CGUIInOutFader::start(uint32_t timeMs, EAction action) {
    StartTime = os::Timer::getTime();
    EndTime = StartTime + timeMs;
    Action = action;
    // Action has to be set first, since setColor picks the direction from it.
    setColor(Colors[0], Colors[1]);
}

bool CGUIInOutFader::isReady() const {
    // The comparison is strict: in the millisecond EndTime itself the fade is still running.
    return EndTime < os::Timer::getTime();
}

video::SColor CGUIInOutFader::colorAt(uint32_t now) const {
    float remaining = 0.0f;
    // A fade of length 0 in its one millisecond counts as finished (no 0 / 0).
    if (EndTime >= now && EndTime != StartTime) {
        // The test above keeps the unsigned difference from wrapping. From 1000 to 1500, time 1125
        // leaves 375 / 500 = 0.75, so progress is 0.25.
        remaining = static_cast<float>(EndTime - now) / static_cast<float>(EndTime - StartTime);
    }
    const float progress = 1.0f - std::clamp(remaining, 0.0f, 1.0f);
    return video::SColor(blendChannel(FullColor.getRed(), TransColor.getRed(), progress),
                         blendChannel(FullColor.getGreen(), TransColor.getGreen(), progress),
                         blendChannel(FullColor.getBlue(), TransColor.getBlue(), progress),
                         blendChannel(FullColor.getAlpha(), TransColor.getAlpha(), progress));
}

void CGUIInOutFader::draw() {
    if (!Visible || Action == kNone) {
        return;
    }
    const uint32_t now = os::Timer::getTime();
    if (EndTime < now && Action == kFadingIn) {
        // With the action cleared, later draws return at the first test.
        Action = kNone;
        return;
    }
    if (video::IVideoDriver* driver = Environment->getDriver(); driver != nullptr) {
        driver->draw2DRectangle(colorAt(now), AbsoluteRect, &ClipRect);
    }
    IGUIElement::draw();
}

void CGUIInOutFader::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addColor("FullColor", FullColor);
    out->addColor("TransColor", TransColor);
}

void CGUIInOutFader::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    FullColor = in->getColor("FullColor");
    TransColor = in->getColor("TransColor");
}

} // namespace vantor::gui
