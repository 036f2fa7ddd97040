#pragma once

#include "vantor/collada/IBlendingBuffer.h"

#include <cstdint>
#include <vector>

namespace vantor::collada::detail {

// A blending buffer that lives longer than one evaluation (a captured pose held over many frames), so its
// storage comes from the general heap, not from the last-in first-out process-buffer heap. It is laid out as
// CBlendingBuffer is (the value of channel c in record s at count x offset(c) + s x size(c)) for the cookie it
// was made for, and starts zeroed.
class CHeapBlendingBuffer final : public IBlendingBuffer {
public:
    CHeapBlendingBuffer(const Ptr<CAnimationTreeCookie>& cookie, uint32_t recordCount)
        : IBlendingBuffer(cookie), m_count(recordCount),
          m_data(static_cast<std::size_t>(cookie->getTotalValueSize()) * recordCount, uint8_t{0}) {}

    uint8_t* getValueAddress(uint32_t channel, uint32_t record) const override {
        return const_cast<uint8_t*>(m_data.data()) + m_count * m_cookie->getValueOffset(channel) +
               record * m_cookie->getValueSize(channel);
    }
    uint32_t getRecordCount() const override { return m_count; }
    // Bytes of one record: the total value size of the cookie it was made for.
    uint32_t getRecordSize() const { return m_count == 0 ? 0 : static_cast<uint32_t>(m_data.size() / m_count); }

private:
    uint32_t m_count;
    std::vector<uint8_t> m_data;
};

} // namespace vantor::collada::detail
