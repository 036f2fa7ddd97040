#pragma once

#include "vantor/video/IBuffer.h"

#include <cstdint>

namespace vantor::video {

// A buffer of the null driver: client memory only, whatever its usage says. Every device operation does
// nothing, so pending uploads simply stay pending.
class CNullBuffer : public IBuffer {
public:
    CNullBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size, void* data, bool ownsData)
        : IBuffer(type, usage, size, data, ownsData) {}

    void bindImpl(uint32_t /*a*/, uint32_t /*b*/) override {}
    void unbindImpl(uint32_t /*a*/, uint32_t /*b*/) override {}
    void* mapImpl(uint32_t /*access*/) override { return nullptr; }
    void unmapImpl() override {}
    void* getDeviceMapping() const override { return nullptr; }
    // The same type, usage and size. Data the source owns is copied into a block the clone owns (two owners of
    // one block would free it twice); borrowed data stays borrowed.
    Ptr<IBuffer> cloneImpl() override;
    void subDataImpl(uint32_t /*offset*/, uint32_t /*size*/, const void* /*source*/, uint32_t /*a*/,
                     uint32_t /*b*/) override {}
};

} // namespace vantor::video
