#pragma once

#include "vantor/collada/IBlendingBuffer.h"

#include <cstdint>

namespace vantor::collada::detail {

// A blending buffer whose storage comes from the calling thread's process-buffer heap: made on the stack of one
// evaluation, filled, read and destroyed before the evaluation returns, buffers made later going first. Storage
// holds count x the cookie's record size bytes, grouped by channel: the value of channel c in record s is at
// count x offset(c) + s x size(c). Debug builds stop when a buffer is released out of order.
class CBlendingBuffer final : public IBlendingBuffer {
public:
    // No records and no storage; the first resize takes some.
    explicit CBlendingBuffer(const Ptr<CAnimationTreeCookie>& cookie) : IBlendingBuffer(cookie) {}
    CBlendingBuffer(const Ptr<CAnimationTreeCookie>& cookie, uint32_t recordCount);
    ~CBlendingBuffer() override;

    // A new count gives new storage (its contents undefined); the same count keeps it.
    void resize(uint32_t recordCount);

    uint8_t* getValueAddress(uint32_t channel, uint32_t record) const override {
        return m_data + m_count * m_cookie->getValueOffset(channel) + record * m_cookie->getValueSize(channel);
    }
    uint32_t getRecordCount() const override { return m_count; }
    // Null without records.
    uint8_t* getData() const { return m_data; }

private:
    void allocate(uint32_t recordCount);
    void release();

    uint8_t* m_data = nullptr;
    uint32_t m_count = 0;
};

} // namespace vantor::collada::detail
