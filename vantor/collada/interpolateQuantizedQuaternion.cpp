/*
 * Rebuilds the rotations of two integer-coded keys and blends them into the output, with the
 * decoding kept private to this file.
 */
#include "vantor/collada/interpolateQuantizedQuaternion.h"

#include "vantor/collada/decodeTrackKeys.h"

namespace vantor::collada {

namespace {

template <class E> core::quaternion decodeQuantizedQuaternion(const STrackContext& context, int32_t key) {
    const STrackRecord& track = *context.track;
    const uint8_t* bytes = getKeyValueAddress(context, 0, key);
    return {decodeKeyComponent<E>(track, bytes, 0, 0), decodeKeyComponent<E>(track, bytes, 1, 1),
            decodeKeyComponent<E>(track, bytes, 2, 2), decodeKeyComponent<E>(track, bytes, 3, 3)};
}

} // namespace

template <class E>
void interpolateQuantizedQuaternion(const STrackContext& context, int32_t key0, int32_t key1, float fraction,
                                    core::quaternion& out) {
    out.slerp(decodeQuantizedQuaternion<E>(context, key0), decodeQuantizedQuaternion<E>(context, key1), fraction);
}

// The template body is visible only here, so these lines supply the code behind the header's
// extern declarations. Another element type needs a line in both places, or its callers will not
// link.
template void interpolateQuantizedQuaternion<short>(const STrackContext&, int32_t, int32_t, float, core::quaternion&);
template void interpolateQuantizedQuaternion<char>(const STrackContext&, int32_t, int32_t, float, core::quaternion&);

} // namespace vantor::collada
