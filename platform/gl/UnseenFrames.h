#pragma once

namespace platform::gl {

// A run may leave undrawn the frames of the main screen that no output reads (no picture due, no frame
// folder, no window): the program updates, picks touches and plays sounds as ever, only the screen's draw
// and clear calls are left out. The switch is set before the program makes its renderer, which then routes
// those calls through DrawLandsInUnseenFrame; the layer that may skip is told by setDrawsUnseenFrames.
void SetUnseenFramesSkippable(bool skippable);
bool UnseenFramesSkippable();

// Whether a draw or clear call now, on the calling thread's current context, lands in a frame nobody sees.
bool DrawLandsInUnseenFrame();

// Whether the calling thread's current context presents its coming frame to no output: a texture target whose
// picture is read only within its own frame need not be drawn then.
bool ComingFrameUnseen();

} // namespace platform::gl
