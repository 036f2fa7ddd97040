#pragma once

#include <cstdint>

namespace vantor::video {
class CMaterial;
class CVertexStreams;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::core {

// Copies source vertices [first, end) into the destination streams from destinationFirst on, already
// transformed for a batch drawn with identity transforms: positions and normal-like directions into world space
// (the driver's world transform; quantised positions decoded), texture coordinates 0 to 7 through the texture
// matrices and scale/offset parameters the technique's shader attaches to them (and their quantisation), colours
// and instance ids as they are. Destination streams the source lacks get defaults: texture coordinates (0, 0),
// directions (0, 1, 0), the material's diffuse colour (white without one) and instance id 0.
//
// The attributes written are the inputs of the shader of the technique's first pass that are in the
// destination's mask and in attributeMask. The maps give each attribute's stream position in its set (255:
// absent). Streams without a buffer, and streams whose buffer does not hold the whole range, are skipped;
// value types the copiers do not read write nothing.
void overrideVertexStreams(const uint8_t* sourceMap, const video::CVertexStreams& source, uint32_t first, uint32_t end,
                           const uint8_t* destinationMap, video::CVertexStreams& destination,
                           const video::CMaterial& material, uint8_t technique, const video::IVideoDriver& driver,
                           uint32_t destinationFirst, uint32_t attributeMask);

} // namespace vantor::core
