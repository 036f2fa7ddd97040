#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::scene {

class ICameraSceneNode;

// A view the scene is drawn into before the frame's main lists (a mirror, a screen in the level): its owner
// adds it to the scene manager, which draws the render-target pass list once per view of it through its camera.
class IRenderTargetPass : public virtual IReferenceCounted {
public:
    virtual void begin(video::IVideoDriver* driver) = 0;
    virtual uint32_t getViewCount() const = 0;
    virtual void selectView(uint32_t view) = 0;
    // Around the drawing of one view: the target is bound and ready when beginView returns.
    virtual void beginView() = 0;
    virtual void endView() = 0;
    virtual void end() = 0;
    // The camera the views are drawn with.
    virtual ICameraSceneNode* getCamera() const = 0;
};

} // namespace vantor::scene
