#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/IWeakReference.h"
#include "vantor/core/SAllocator.h"
#include "vantor/memory/SProcessBufferAllocator.h"

#include <cstdint>

namespace vantor::scene {
class ISceneNode;
}

namespace vantor::collada {
class CAnimationTreeCookie;
class ISceneNodeAnimator;
} // namespace vantor::collada

namespace vantor::collada::detail {

// Which channels of an animation set, as one tree cookie binds it, an operation touches: one bit per channel
// (bit i of word i / 32, least significant first). The filter reaches its cookie only through the cookie's weak
// reference; once the cookie is gone every change does nothing. Bits past the channel count stay clear. The mask
// belongs to the allocator variant below.
class CAnimationFilterBase : public IReferenceCounted {
public:
    // The state a new filter's mask starts in.
    enum E_INITIAL_STATE { EIS_NONE, EIS_ALL };

    // The cookie still exists.
    bool isCookieAlive() const { return m_cookie != nullptr && m_cookie->getTarget() != nullptr; }
    // The cookie, or null once it is gone.
    CAnimationTreeCookie* getCookie() const;
    const Ptr<IWeakReference>& getCookieReference() const { return m_cookie; }
    // The channel count of the cookie's set when the filter was made.
    uint32_t getChannelCount() const { return m_channelCount; }

    void enableTarget(uint32_t channel);
    void disableTarget(uint32_t channel);
    bool isTargetEnabled(uint32_t channel) const;
    // Enables every channel whose bound target (as the cookie keeps it) is the object.
    void enableTargetNode(const void* target);
    void enableTargetNode(const scene::ISceneNode* node);
    void enableAll();
    void disableAll();
    // Every channel flips; the bits past the channel count stay clear, so inverting a full mask empties it.
    void invert();
    // Word by word with another filter of the same cookie.
    void intersect(const CAnimationFilterBase& other);
    void assign(const CAnimationFilterBase& other);
    void copyMask(const CAnimationFilterBase& other) { assign(other); }
    bool isEmpty() const;
    bool equals(const CAnimationFilterBase& other) const;

    // 4 x ceil(n / 32) for n channels, at least 4.
    uint32_t getMaskByteSize() const { return 4 * getMaskWordCount(); }
    uint32_t getMaskWordCount() const { return m_channelCount == 0 ? 1 : (m_channelCount + 31) / 32; }
    const uint32_t* getMask() const { return m_mask; }

protected:
    explicit CAnimationFilterBase(const CAnimationTreeCookie* cookie);
    CAnimationFilterBase(const Ptr<IWeakReference>& cookie, uint32_t channelCount)
        : m_cookie(cookie), m_channelCount(channelCount) {}

    // Clears the bits past the channel count.
    void clearUnusedBits();

    uint32_t* m_mask = nullptr;
    Ptr<IWeakReference> m_cookie;
    uint32_t m_channelCount = 0;
};

// A filter whose mask comes from the allocator: the engine heap for filters kept in counted pointers, the
// calling thread's process-buffer heap for temporary ones that end within one evaluation.
template <class Allocator> class TAnimationFilter : public CAnimationFilterBase {
public:
    TAnimationFilter(const CAnimationTreeCookie* cookie, E_INITIAL_STATE initial);
    // The filter of the cookie the animator is attached with (none: a filter without channels).
    TAnimationFilter(const ISceneNodeAnimator& animator, E_INITIAL_STATE initial);
    // The same cookie and mask.
    explicit TAnimationFilter(const CAnimationFilterBase& other);
    TAnimationFilter(const TAnimationFilter& other)
        : TAnimationFilter(static_cast<const CAnimationFilterBase&>(other)) {}
    TAnimationFilter& operator=(const TAnimationFilter&) = delete;
    ~TAnimationFilter() override { Allocator().deallocate(m_mask, getMaskWordCount()); }

private:
    void allocateMask(E_INITIAL_STATE initial);
};

// The filter kept in counted pointers.
using CAnimationFilter = TAnimationFilter<core::SAllocator<uint32_t>>;
// A temporary filter of one evaluation.
using CProcessBufferAnimationFilter = TAnimationFilter<core::SProcessBufferAllocator<uint32_t>>;

extern template class TAnimationFilter<core::SAllocator<uint32_t>>;
extern template class TAnimationFilter<core::SProcessBufferAllocator<uint32_t>>;

} // namespace vantor::collada::detail
