#pragma once

#include "vantor/video/detail/SGLFunctions.h"

namespace vantor::video::detail {

// Puts gates before the table's draw and clear calls when the run leaves unseen screen frames undrawn
// (platform::gl::UnseenFramesSkippable): a call that lands in such a frame is left out, every other call
// goes to the loaded entry point unchanged. Without that switch the table stays as loaded.
void routeDrawsAroundUnseenFrames(SGLFunctions& functions, bool fixedFunction);

} // namespace vantor::video::detail
