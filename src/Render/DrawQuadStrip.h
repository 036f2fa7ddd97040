#pragma once

#include <cstdint>

namespace vantor::video {
class IVideoDriver;
class CVertexStreams;
} // namespace vantor::video

// Draws a screen quad held as a triangle strip of `vertexCount` vertices with the material already set, writing
// no depth: full-screen passes and menu pictures lie over what is drawn and leave the depth buffer to the scene.
// The driver's depth-write state is put back afterwards.
void DrawQuadStripWithoutDepthWrite(vantor::video::IVideoDriver& driver, vantor::video::CVertexStreams* streams,
                                    uint32_t vertexCount);
