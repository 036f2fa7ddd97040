/*
 * Builds triangle lists from ranges of lists, strips, fans and quads, with or without source
 * indices. The public overloads forward to convert or convertIndexed, which pair an index source
 * with a triangle writer and let writeTriangles choose the vertices of each primitive. The writer
 * carries the output position through the whole run, so its final value is the result handed back.
 * appendTriangleIndices adds the buffer side: it takes its bounds from the two counting functions
 * before mapping anything, so those have to agree with writeTriangles for each primitive kind.
 */
#include "vantor/video/convertToTriangleIndices.h"

#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/SMapBufferScope.h"

#include <cstring>

namespace vantor::video {

namespace {

// Source of indices: vertex numbers, or an index array of one width.
struct SVertexNumbers {
    uint32_t operator[](uint32_t i) const { return i; }
};
template <class T> struct SIndexArray {
    const T* indices;
    uint32_t operator[](uint32_t i) const { return indices[i]; }
};

// Writes one triangle per call and moves on by stride bytes, leaving whatever lies between
// triangles untouched. The base is added in 32 bits and the sum then cut to Out, so with 16-bit
// output index 65530 plus base 10 is stored as 4.
template <class Out> struct STriangleWriter {
    uint8_t* position;
    uint32_t stride;
    uint32_t base;

    void operator()(uint32_t a, uint32_t b, uint32_t c) {
        const Out triangle[3] = {static_cast<Out>(a + base), static_cast<Out>(b + base), static_cast<Out>(c + base)};
        // The position is a byte address moved by a caller-chosen stride, so the copy must not
        // assume alignment for Out.
        std::memcpy(position, triangle, sizeof triangle);
        position += stride;
    }
};

// Triangle i reads entries i to i + 2. Parity comes from i itself, not from its distance to first,
// so a range starting at 1 begins with entries (2, 1, 3) and keeps the winding it has within the
// whole strip.
template <class Source, class Write> void writeStrip(const Source& in, uint32_t first, uint32_t end, Write& write) {
    for (uint32_t i = first; i < end; ++i) {
        if ((i & 1) == 0) {
            write(in[i], in[i + 1], in[i + 2]);
        } else {
            write(in[i + 1], in[i], in[i + 2]);
        }
    }
}

template <class Source, class Write>
void writeTriangles(uint32_t primitiveType, const Source& in, bool indexed, uint32_t first, uint32_t end,
                    Write& write) {
    switch (primitiveType) {
    case EPT_TRIANGLES:
        for (uint32_t i = first; i < end; ++i) {
            write(in[3 * i], in[3 * i + 1], in[3 * i + 2]);
        }
        break;
    case EPT_TRIANGLE_STRIP:
        writeStrip(in, first, end, write);
        break;
    case EPT_QUAD_STRIP:
        // Quad k is strip triangles 2k and 2k + 1: quad 1 gives entries (2, 3, 4) and (4, 3, 5).
        // The doubled start is even, so each quad begins on an unswapped triangle.
        writeStrip(in, 2 * first, 2 * end, write);
        break;
    case EPT_TRIANGLE_FAN:
        for (uint32_t i = first; i < end; ++i) {
            // The hub is entry 0 even when first is larger, so the source has to start at the
            // fan's first vertex, not at the range.
            write(in[0], in[i + 1], in[i + 2]);
        }
        break;
    case EPT_QUADS:
        // getTriangleIndexCount answers 0 for quads without indices too, which keeps count and
        // output equal.
        if (indexed) {
            for (uint32_t i = first; i < end; ++i) {
                const uint32_t corners[4] = {in[4 * i], in[4 * i + 1], in[4 * i + 2], in[4 * i + 3]};
                write(corners[kQuadTriangleCorners[0]], corners[kQuadTriangleCorners[1]],
                      corners[kQuadTriangleCorners[2]]);
                write(corners[kQuadTriangleCorners[3]], corners[kQuadTriangleCorners[4]],
                      corners[kQuadTriangleCorners[5]]);
            }
        }
        break;
    default:
        break;
    }
}

template <class Out>
Out* convert(uint32_t primitiveType, uint32_t first, uint32_t end, Out* destination, uint32_t stride, uint32_t base) {
    if (first >= end) {
        return destination;
    }
    STriangleWriter<Out> write{reinterpret_cast<uint8_t*>(destination), stride, base};
    writeTriangles(primitiveType, SVertexNumbers{}, false, first, end, write);
    // For n triangles this lies n * stride bytes after destination; a kind that wrote nothing
    // gives destination itself.
    return reinterpret_cast<Out*>(write.position);
}

template <class Out>
Out* convertIndexed(uint32_t primitiveType, uint32_t first, uint32_t end, uint32_t sourceIndexType,
                    const void* sourceIndices, Out* destination, uint32_t stride, uint32_t base) {
    if (first >= end) {
        return destination;
    }
    // The common case of batching: a 16-bit triangle list copied as one block.
    if constexpr (sizeof(Out) == 2) {
        // A block copy can neither add a base nor leave gaps, hence base 0 and a stride of exactly
        // three 16-bit indices. The range [2, 5) skips 6 source indices, copies 18 bytes and
        // returns destination + 9. Source and destination must not overlap, as memcpy requires.
        if (primitiveType == EPT_TRIANGLES && sourceIndexType == EIT_16BIT && stride == 6 && base == 0) {
            const auto* from = static_cast<const uint16_t*>(sourceIndices) + 3 * first;
            std::memcpy(destination, from, (end - first) * 6u);
            return destination + 3 * (end - first);
        }
    }
    STriangleWriter<Out> write{reinterpret_cast<uint8_t*>(destination), stride, base};
    // The index width is resolved once here, so the loops run on a fixed element type.
    // sourceIndices points at entry 0 of the stream; first is applied while reading.
    switch (sourceIndexType) {
    case EIT_8BIT:
        writeTriangles(primitiveType, SIndexArray<uint8_t>{static_cast<const uint8_t*>(sourceIndices)}, true, first,
                       end, write);
        break;
    case EIT_16BIT:
        writeTriangles(primitiveType, SIndexArray<uint16_t>{static_cast<const uint16_t*>(sourceIndices)}, true, first,
                       end, write);
        break;
    case EIT_32BIT:
        writeTriangles(primitiveType, SIndexArray<uint32_t>{static_cast<const uint32_t*>(sourceIndices)}, true, first,
                       end, write);
        break;
    default:
        break;
    }
    return reinterpret_cast<Out*>(write.position);
}

} // namespace

// Counts triangles, not single indices: the list needs three times as many entries.
uint32_t getTriangleIndexCount(uint32_t primitiveType, uint32_t first, uint32_t end, bool indexed) {
    if (first >= end) {
        return 0;
    }
    const uint32_t primitives = end - first;
    switch (primitiveType) {
    case EPT_TRIANGLES:
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
        return primitives;
    case EPT_QUAD_STRIP:
        return 2 * primitives;
    case EPT_QUADS:
        return indexed ? 2 * primitives : 0;
    default:
        return 0;
    }
}

// One past the highest entry read, counted from the start of the array, so first matters only for
// the empty range. Strip triangles 4 and 5 read up to entry 7 and give 8; a quad strip with end 3
// gives 8 as well.
uint32_t getSourceIndexEnd(uint32_t primitiveType, uint32_t first, uint32_t end) {
    if (first >= end) {
        return 0;
    }
    switch (primitiveType) {
    case EPT_TRIANGLES:
        return 3 * end;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
        return end + 2;
    case EPT_QUAD_STRIP:
        return 2 * end + 2;
    case EPT_QUADS:
        return 4 * end;
    default:
        return 0;
    }
}

uint16_t* convertToTriangleIndices(uint32_t primitiveType, uint32_t first, uint32_t end, uint16_t* destination,
                                   uint32_t destinationStride, uint32_t baseIndex) {
    return convert(primitiveType, first, end, destination, destinationStride, baseIndex);
}

uint32_t* convertToTriangleIndices(uint32_t primitiveType, uint32_t first, uint32_t end, uint32_t* destination,
                                   uint32_t destinationStride, uint32_t baseIndex) {
    return convert(primitiveType, first, end, destination, destinationStride, baseIndex);
}

uint16_t* convertToTriangleIndices(uint32_t primitiveType, uint32_t first, uint32_t end, uint32_t sourceIndexType,
                                   const void* sourceIndices, uint16_t* destination, uint32_t destinationStride,
                                   uint32_t baseIndex) {
    return convertIndexed(primitiveType, first, end, sourceIndexType, sourceIndices, destination, destinationStride,
                          baseIndex);
}

uint32_t* convertToTriangleIndices(uint32_t primitiveType, uint32_t first, uint32_t end, uint32_t sourceIndexType,
                                   const void* sourceIndices, uint32_t* destination, uint32_t destinationStride,
                                   uint32_t baseIndex) {
    return convertIndexed(primitiveType, first, end, sourceIndexType, sourceIndices, destination, destinationStride,
                          baseIndex);
}

uint32_t appendTriangleIndices(const CPrimitiveStream& source, uint32_t first, uint32_t end,
                               const CPrimitiveStream& destination, uint32_t destinationTriangle, uint32_t baseIndex) {
    const uint32_t indexSize = getIndexTypeSize(destination.indexType);
    if ((indexSize != 2 && indexSize != 4) || destination.indexBuffer == nullptr) {
        return 0;
    }
    const bool indexed = source.isIndexed();
    const uint64_t triangles = getTriangleIndexCount(source.primitiveType, first, end, indexed);
    const uint64_t triangleSize = 3ull * indexSize;
    // Byte position of the first new triangle: with an index offset of 12 and 16-bit indices,
    // triangle 4 starts at 12 + 4 * 6 = 36.
    const uint64_t start = destination.indexOffset + destinationTriangle * triangleSize;
    // A count of 0 covers an empty range, an unsupported kind and quads without indices, so none
    // of them maps a buffer.
    if (triangles == 0 || start + triangles * triangleSize > destination.indexBuffer->getSize()) {
        return 0;
    }
    const uint64_t sourceEnd = getSourceIndexEnd(source.primitiveType, first, end);
    const uint32_t sourceIndexSize = getIndexTypeSize(source.indexType);
    if (indexed &&
        (sourceIndexSize == 0 || source.indexOffset + sourceEnd * sourceIndexSize > source.indexBuffer->getSize())) {
        return 0;
    }

    // The range checks have to come before this point, because the converters write through raw
    // pointers and check no bounds themselves.
    SMapBufferScope out(destination.indexBuffer, IBuffer::kAccessWrite);
    if (out.getData() == nullptr) {
        return 0;
    }
    uint8_t* at = static_cast<uint8_t*>(out.getData()) + start;
    uint8_t* after = at;
    if (indexed) {
        SMapBufferScope in(source.indexBuffer, IBuffer::kAccessRead);
        if (in.getData() == nullptr) {
            return 0;
        }
        // The offset is applied here so that entry 0 is the stream's first index, which the fan's
        // hub and the list's 3 * i addressing depend on.
        const uint8_t* indices = static_cast<const uint8_t*>(in.getData()) + source.indexOffset;
        // Strides 12 and 6 pack the triangles without gaps, which lets a 16-bit list with base 0
        // take the block copy in convertIndexed.
        after = indexSize == 4 ? reinterpret_cast<uint8_t*>(
                                     convertToTriangleIndices(source.primitiveType, first, end, source.indexType,
                                                              indices, reinterpret_cast<uint32_t*>(at), 12, baseIndex))
                               : reinterpret_cast<uint8_t*>(
                                     convertToTriangleIndices(source.primitiveType, first, end, source.indexType,
                                                              indices, reinterpret_cast<uint16_t*>(at), 6, baseIndex));
    } else {
        after = indexSize == 4 ? reinterpret_cast<uint8_t*>(convertToTriangleIndices(
                                     source.primitiveType, first, end, reinterpret_cast<uint32_t*>(at), 12, baseIndex))
                               : reinterpret_cast<uint8_t*>(convertToTriangleIndices(
                                     source.primitiveType, first, end, reinterpret_cast<uint16_t*>(at), 6, baseIndex));
    }
    return static_cast<uint32_t>(after - at);
}

} // namespace vantor::video
