#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/video/SColorf.h"

#include <cstdint>

namespace vantor::video {

class CVertexStreams;
struct CPrimitiveStream;

// Per-vertex data the OpenGL ES 1.1 pipeline cannot compute itself, generated on the processor for one pass of
// a draw. attributeMap gives, for each E_VERTEX_ATTRIBUTE, the index of its stream in the set or 255 for none.
// The vertices generated are the primitive stream's [firstVertex, endVertex); element 0 is the first vertex,
// so the driver points its array at the buffer biased back by the first vertex.
//
// buffer is a process buffer slot: a previous buffer is released first, and the new one stays until the end of
// the pass (null when the range is empty). Failures are logged under "softColorGen" / "softTexGen" and answer
// false; the driver then falls back to constant values.

// The colour that encodes the object-space direction of a directional light: the light transform's z axis
// brought into object space by the inverse world matrix (the world matrix when it has none), normalised, as
// 0.5 + 0.5 d with alpha 1.
SColorf encodeObjectSpaceLightDirection(const core::matrix4& world, const core::matrix4& lightTransform);

// Colour generation modes of the fixed vertex state, four floats 0.5 + 0.5 L (alpha 1) per vertex: 4
// (object-space point light) with L the unit vector from the vertex to the light; 6 (tangent-space point light)
// the same vector in the vertex's tangent frame, (T·L, B·L, N·L) normalised; 5 (tangent-space directional light)
// the light's object-space direction in that frame. Other modes write nothing and succeed.
bool softColorGen(uint32_t mode, const CVertexStreams& streams, const uint8_t* attributeMap,
                  const CPrimitiveStream& primitives, const core::matrix4& world, const core::matrix4& lightTransform,
                  void*& buffer);

// Texture-coordinate generation of one unit, two floats per vertex: mode 2 (sphere map) maps the eye-space
// reflection of each vertex through generateSphereMapTexCoords with modelView (the affine view x world); it
// needs float position and normal streams with client copies. Other modes write nothing and succeed.
bool softTexGen(uint32_t mode, const CVertexStreams& streams, const uint8_t* attributeMap,
                const CPrimitiveStream& primitives, const core::matrix4& modelView, void*& buffer);

} // namespace vantor::video
