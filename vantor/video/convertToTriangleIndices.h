#pragma once

#include <cstdint>

namespace vantor::video {

struct CPrimitiveStream;

// Turns the primitives [first, end) of a primitive stream into a triangle list: each triangle is three indices
// plus baseIndex, written destinationStride bytes after the previous triangle. Primitive k counts the same way
// for every kind: triangle k of a list, strip or fan, quad k of quads (two triangles), quad k of a quad strip
// (two triangles, drawn as a triangle strip over [2 first, 2 end)). Strips keep their winding on odd triangles;
// quads split into (a, b, c) and (a, c, d) like every other path that splits them. Without source indices
// vertex numbers are used, and quads give no triangles. Source indices are 8, 16 or 32 bits (E_INDEX_TYPE);
// another type, or a kind that is not a triangle kind, writes nothing. Answers the position after the last
// triangle written.
uint16_t* convertToTriangleIndices(uint32_t primitiveType, uint32_t first, uint32_t end, uint16_t* destination,
                                   uint32_t destinationStride, uint32_t baseIndex);
uint32_t* convertToTriangleIndices(uint32_t primitiveType, uint32_t first, uint32_t end, uint32_t* destination,
                                   uint32_t destinationStride, uint32_t baseIndex);
uint16_t* convertToTriangleIndices(uint32_t primitiveType, uint32_t first, uint32_t end, uint32_t sourceIndexType,
                                   const void* sourceIndices, uint16_t* destination, uint32_t destinationStride,
                                   uint32_t baseIndex);
uint32_t* convertToTriangleIndices(uint32_t primitiveType, uint32_t first, uint32_t end, uint32_t sourceIndexType,
                                   const void* sourceIndices, uint32_t* destination, uint32_t destinationStride,
                                   uint32_t baseIndex);

// The number of triangles convertToTriangleIndices writes for the range, and the number of source indices
// (or vertices) it reads: the end of the last primitive.
uint32_t getTriangleIndexCount(uint32_t primitiveType, uint32_t first, uint32_t end, bool indexed);
uint32_t getSourceIndexEnd(uint32_t primitiveType, uint32_t first, uint32_t end);

// Appends the triangles of source's primitives [first, end) to the destination's 16-bit or 32-bit index
// buffer, starting at triangle destinationTriangle after the destination's index offset, each index plus
// baseIndex. Answers the bytes written: 0 for another destination index type, a range that does not lie
// inside the source's indices or the destination buffer, or a buffer that cannot be mapped.
uint32_t appendTriangleIndices(const CPrimitiveStream& source, uint32_t first, uint32_t end,
                               const CPrimitiveStream& destination, uint32_t destinationTriangle, uint32_t baseIndex);

} // namespace vantor::video
