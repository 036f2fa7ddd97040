/*
 * Clones a null driver buffer through its ownership flag.
 */
#include "vantor/video/CNullBuffer.h"

#include <cstring>

namespace vantor::video {

Ptr<IBuffer> CNullBuffer::cloneImpl() {
    uint8_t* data = getClientData();
    const bool owns = hasStateFlag(EBSF_OWNS_DATA);
    // An owning source with null data copies nothing; its clone gets null and the owning flag.
    if (owns && data != nullptr) {
        auto* copy = new uint8_t[getSize()];
        std::memcpy(copy, data, getSize());
        data = copy;
    }
    return Ptr<IBuffer>(new CNullBuffer(getType(), getUsage(), getSize(), data, owns));
}

} // namespace vantor::video
