#pragma once

#include "vantor/gui/IGUIInOutFader.h"

namespace vantor::gui {

// The fader widget. A finished fade-in stops drawing at its first draw after the end; a finished fade-out keeps
// drawing its final colour until the next fade.
class CGUIInOutFader : public IGUIInOutFader {
public:
    enum EAction : int32_t { kNone = 0, kFadingIn = 1, kFadingOut = 2 };

    CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                   const core::rect<int32_t>& rectangle);

    video::SColor getColor() const override { return Colors[1]; }
    void setColor(video::SColor color) override;
    void setColor(video::SColor source, video::SColor destination) override;
    void fadeIn(uint32_t timeMs) override { start(timeMs, kFadingIn); }
    void fadeOut(uint32_t timeMs) override { start(timeMs, kFadingOut); }
    bool isReady() const override;

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The colour drawn at the given engine time of the running fade.
    video::SColor colorAt(uint32_t now) const;

private:
    void start(uint32_t timeMs, EAction action);

    uint32_t StartTime = 0;
    uint32_t EndTime = 0;
    int32_t Action = kNone;
    video::SColor Colors[2];
    video::SColor FullColor;
    video::SColor TransColor;
};

} // namespace vantor::gui
