/*
 * Copies three-component vertex elements between strided buffers, turning them into floats and
 * applying a matrix on the way. Both public functions copy the matrix into a local array and run
 * the same loop; one adds the translation and takes floats and shorts, the other leaves the
 * translation out, also takes bytes and scales fixed-point input. The result is the destination
 * pointer as passed in, even when the value type is refused.
 */
#include "vantor/core/copyVertexComponents.h"

#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <cstring>

namespace vantor::core {

namespace {

// Converts without scaling, so a short of 32767 becomes 32767.0f. Copying the bytes out first lets
// the source sit at any alignment.
template <class T> void readThree(const uint8_t* source, float (&out)[3]) {
    T values[3];
    std::memcpy(values, source, sizeof values);
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<float>(values[i]);
    }
}

// Reads x, y, z of one element; false for a value type the copiers do not take.
bool readElement(const uint8_t* source, uint32_t valueType, bool bytesToo, float (&out)[3]) {
    switch (valueType) {
    case video::EVAVT_FLOAT:
        std::memcpy(out, source, sizeof out);
        return true;
    case video::EVAVT_SHORT:
        readThree<int16_t>(source, out);
        return true;
    case video::EVAVT_BYTE:
        if (bytesToo) {
            readThree<int8_t>(source, out);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Each vertex writes 12 bytes whatever the source type, so a destination stride below 12 makes
// neighbours overlap. Bytes between elements stay untouched.
template <bool Translate>
uint8_t* copyTransformed(uint8_t* destination, uint32_t destinationStride, const uint8_t* source, uint32_t sourceStride,
                         uint32_t sourceValueType, uint32_t count, const float (&m)[16], bool bytesToo) {
    uint8_t* out = destination;
    for (uint32_t vertex = 0; vertex < count; ++vertex, out += destinationStride, source += sourceStride) {
        float v[3];
        // The type is the same for all vertices, so a refusal comes at the first one, before
        // anything is written.
        if (!readElement(source, sourceValueType, bytesToo, v)) {
            return destination;
        }
        const float result[3] = {m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + (Translate ? m[12] : 0.0f),
                                 m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + (Translate ? m[13] : 0.0f),
                                 m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + (Translate ? m[14] : 0.0f)};
        std::memcpy(out, result, sizeof result);
    }
    return destination;
}

} // namespace

// Shorts keep their integer size here: with an identity matrix moved by 5 along x, a short x of
// 100 comes out as 105.0f.
uint8_t* copyComponentSF(uint8_t* destination, uint32_t destinationStride, const uint8_t* source, uint32_t sourceStride,
                         uint32_t sourceValueType, uint32_t count, const matrix4& transform) {
    float m[16];
    std::memcpy(m, &transform[0], sizeof m);
    return copyTransformed<true>(destination, destinationStride, source, sourceStride, sourceValueType, count, m,
                                 false);
}

// Under an identity matrix a byte of 127 becomes 1.0f and -128 about -1.008f, as nothing is
// clamped. Results are not normalised either.
uint8_t* copyComponentBSF(uint8_t* destination, uint32_t destinationStride, const uint8_t* source,
                          uint32_t sourceStride, uint32_t sourceValueType, uint32_t count, const matrix4& transform) {
    float m[16];
    std::memcpy(m, &transform[0], sizeof m);
    // Fixed-point sources: the unit scale folds into the matrix.
    const float scale = sourceValueType == video::EVAVT_BYTE    ? 1.0f / 127.0f
                        : sourceValueType == video::EVAVT_SHORT ? 1.0f / 32767.0f
                                                                : 1.0f;
    // Only the 3x3 part is scaled; the copy without translation reads no other elements.
    for (const int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        m[i] *= scale;
    }
    return copyTransformed<false>(destination, destinationStride, source, sourceStride, sourceValueType, count, m,
                                  true);
}

} // namespace vantor::core
