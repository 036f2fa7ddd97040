#pragma once

#include "vantor/video/detail/SGLFunctions.h"

namespace vantor::video::detail {

// Puts gates before the table's draw and clear calls when the run leaves unseen screen frames undrawn
// (platform::gl::UnseenFramesSkippable): a call that lands in such a frame is left out, every other call
// goes to the loaded entry point unchanged. Without that switch the table stays as loaded.
void routeDrawsAroundUnseenFrames(SGLFunctions& functions, bool fixedFunction);

// Told by the driver at every bind of a framebuffer on the calling thread: whether the target now bound holds a
// picture read only within its frame (IRenderTarget::isReadWithinFrameOnly). The gates leave out its draws and
// clears too while the coming frame is unseen.
void setBoundTargetReadWithinFrame(bool withinFrame);

} // namespace vantor::video::detail
