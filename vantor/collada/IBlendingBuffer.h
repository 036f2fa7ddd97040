#pragma once

#include "vantor/collada/CAnimationTreeCookie.h"

#include <cstdint>

namespace vantor::collada {

// Records of channel values that several animators fill and a blender combines channel by channel, in the value
// layout of one tree cookie (each channel's size and offset in a packed value record).
class IBlendingBuffer {
public:
    virtual ~IBlendingBuffer() = default;
    IBlendingBuffer(const IBlendingBuffer&) = delete;
    IBlendingBuffer& operator=(const IBlendingBuffer&) = delete;

    // Where record `record` keeps the value of `channel`; the records of one channel lie one after another.
    virtual uint8_t* getValueAddress(uint32_t channel, uint32_t record) const = 0;
    virtual uint32_t getRecordCount() const = 0;

    const Ptr<CAnimationTreeCookie>& getCookie() const { return m_cookie; }

protected:
    explicit IBlendingBuffer(const Ptr<CAnimationTreeCookie>& cookie) : m_cookie(cookie) {}

    Ptr<CAnimationTreeCookie> m_cookie;
};

} // namespace vantor::collada
