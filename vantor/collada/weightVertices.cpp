/*
 * Blends float triples from one strided byte stream into another: both functions settle special
 * weights first, then pass a lambda to one shared loop that combines old and incoming values.
 */
#include "vantor/collada/weightVertices.h"

#include <cstddef>
#include <cstring>

namespace vantor::collada {

namespace {

// Only the first 12 bytes of each destination vertex change, so with a stride of 32 the other 20
// keep their values.
template <class Combine>
void forEachTriple(uint8_t* destination, uint16_t destinationStride, const uint8_t* source, uint16_t sourceStride,
                   uint32_t count, Combine&& combine) {
    for (uint32_t i = 0; i < count; ++i) {
        float in[3];
        float out[3];
        uint8_t* target = destination + std::size_t{i} * destinationStride;
        // Copying through local floats lets either stream have any alignment.
        std::memcpy(in, source + std::size_t{i} * sourceStride, sizeof(in));
        std::memcpy(out, target, sizeof(out));
        for (int axis = 0; axis < 3; ++axis) {
            out[axis] = combine(out[axis], in[axis]);
        }
        std::memcpy(target, out, sizeof(out));
    }
}

} // namespace

void setWeightedVertex(uint8_t* destination, uint16_t destinationStride, const uint8_t* source, uint16_t sourceStride,
                       float weight, uint32_t count) {
    if (weight == 0.0f) {
        return;
    }
    // Stride 12 means packed triples, so the block copy overwrites no bytes between them; the two
    // ranges must not overlap.
    if (weight == 1.0f && destinationStride == 12 && sourceStride == 12) {
        std::memcpy(destination, source, std::size_t{count} * 12);
        return;
    }
    forEachTriple(destination, destinationStride, source, sourceStride, count,
                  [weight](float, float in) { return weight * in; });
}

void addWeightedVertex(uint8_t* destination, uint16_t destinationStride, const uint8_t* source, uint16_t sourceStride,
                       float weight, uint32_t count) {
    if (weight == 0.0f) {
        return;
    }
    if (weight == 1.0f) {
        forEachTriple(destination, destinationStride, source, sourceStride, count,
                      [](float out, float in) { return out + in; });
        return;
    }
    // With weight 0.5, an old value of 2 and an incoming 4 give 4.
    forEachTriple(destination, destinationStride, source, sourceStride, count,
                  [weight](float out, float in) { return out + weight * in; });
}

} // namespace vantor::collada
