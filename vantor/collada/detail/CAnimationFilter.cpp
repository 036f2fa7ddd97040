/*
 * Holds one bit per channel and edits the bits by channel number, by bound target or across the
 * whole mask. The base class works through a mask pointer it does not allocate; the template at
 * the end gets the words from its allocator, so its constructors run allocateMask before the mask
 * is used. Edits first check that the cookie is alive, while queries go on reading the bits after
 * it is gone. Operations that could set bits past the channel count finish with clearUnusedBits,
 * because isEmpty and equals look at whole words.
 */
#include "vantor/collada/detail/CAnimationFilter.h"

#include "vantor/collada/CAnimationTreeCookie.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/scene/ISceneNode.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vantor::collada::detail {

CAnimationFilterBase::CAnimationFilterBase(const CAnimationTreeCookie* cookie)
    : m_cookie(cookie != nullptr ? cookie->getWeakReference() : nullptr),
      m_channelCount(cookie != nullptr ? cookie->getChannelCount() : 0) {}

CAnimationTreeCookie* CAnimationFilterBase::getCookie() const {
    return CAnimationTreeCookie::fromWeakReference(m_cookie.get());
}

void CAnimationFilterBase::clearUnusedBits() {
    const uint32_t used = m_channelCount % 32;
    if (used != 0) {
        // With 40 channels, used is 8 and the second word is masked with 0xFF. With 64, used is 0
        // and the last word has no spare bits.
        m_mask[getMaskWordCount() - 1] &= (1u << used) - 1u;
    } else if (m_channelCount == 0) {
        // A filter without channels still owns one word, which has to be zero for isEmpty to hold.
        m_mask[0] = 0;
    }
}

void CAnimationFilterBase::enableTarget(uint32_t channel) {
    assert(channel < m_channelCount && "channel outside the filter");
    if (isCookieAlive() && channel < m_channelCount) {
        // Channel 37 is bit 5 of word 1. The range test is repeated in the condition because the
        // assert vanishes in release builds.
        m_mask[channel / 32] |= 1u << (channel % 32);
    }
}

void CAnimationFilterBase::disableTarget(uint32_t channel) {
    assert(channel < m_channelCount && "channel outside the filter");
    if (isCookieAlive() && channel < m_channelCount) {
        m_mask[channel / 32] &= ~(1u << (channel % 32));
    }
}

bool CAnimationFilterBase::isTargetEnabled(uint32_t channel) const {
    return channel < m_channelCount && (m_mask[channel / 32] & (1u << (channel % 32))) != 0;
}

void CAnimationFilterBase::enableTargetNode(const void* target) {
    const CAnimationTreeCookie* cookie = getCookie();
    if (cookie == nullptr || target == nullptr) {
        return;
    }
    // The mask was sized from the count at construction, so the smaller count keeps both the mask
    // and the cookie lookup in range.
    const uint32_t count = std::min(m_channelCount, cookie->getChannelCount());
    for (uint32_t channel = 0; channel < count; ++channel) {
        // The loop runs on after a match, since several channels can share one target.
        if (cookie->getTarget(channel) == target) {
            m_mask[channel / 32] |= 1u << (channel % 32);
        }
    }
}

void CAnimationFilterBase::enableTargetNode(const scene::ISceneNode* node) {
    // The cookie keeps a node as its scene-node address.
    enableTargetNode(static_cast<const void*>(node));
}

void CAnimationFilterBase::enableAll() {
    if (!isCookieAlive()) {
        return;
    }
    std::fill_n(m_mask, getMaskWordCount(), ~0u);
    clearUnusedBits();
}

void CAnimationFilterBase::disableAll() {
    if (isCookieAlive()) {
        std::fill_n(m_mask, getMaskWordCount(), 0u);
    }
}

void CAnimationFilterBase::invert() {
    if (!isCookieAlive()) {
        return;
    }
    // With 3 channels, 101 becomes 0xFFFFFFFA here and 010 after the clearing.
    for (uint32_t word = 0; word < getMaskWordCount(); ++word) {
        m_mask[word] = ~m_mask[word];
    }
    clearUnusedBits();
}

void CAnimationFilterBase::intersect(const CAnimationFilterBase& other) {
    if (!isCookieAlive()) {
        return;
    }
    // A filter of another set has other words: the words past the shorter mask have nothing to meet.
    const uint32_t shared = std::min(getMaskWordCount(), other.getMaskWordCount());
    // No clearing is needed afterwards: an AND cannot set a bit.
    for (uint32_t word = 0; word < getMaskWordCount(); ++word) {
        m_mask[word] = word < shared ? m_mask[word] & other.m_mask[word] : 0u;
    }
}

void CAnimationFilterBase::assign(const CAnimationFilterBase& other) {
    // Assigning a filter to itself must stop here, or the fill below would wipe the source before
    // it is copied.
    if (!isCookieAlive() || &other == this) {
        return;
    }
    const uint32_t shared = std::min(getMaskWordCount(), other.getMaskWordCount());
    std::fill_n(m_mask, getMaskWordCount(), 0u);
    std::copy_n(other.m_mask, shared, m_mask);
    // The channel count stays this filter's own: copying from 50 channels into 40 shares two
    // words, and bits 40 to 49 are dropped here.
    clearUnusedBits();
}

bool CAnimationFilterBase::isEmpty() const {
    return std::all_of(m_mask, m_mask + getMaskWordCount(), [](uint32_t word) { return word == 0; });
}

bool CAnimationFilterBase::equals(const CAnimationFilterBase& other) const {
    return getMaskWordCount() == other.getMaskWordCount() &&
           std::equal(m_mask, m_mask + getMaskWordCount(), other.m_mask);
}

template <class Allocator>
TAnimationFilter<Allocator>::TAnimationFilter(const CAnimationTreeCookie* cookie, E_INITIAL_STATE initial)
    : CAnimationFilterBase(cookie) {
    allocateMask(initial);
}

template <class Allocator>
TAnimationFilter<Allocator>::TAnimationFilter(const ISceneNodeAnimator& animator, E_INITIAL_STATE initial)
    : CAnimationFilterBase(animator.getTreeCookie().get()) {
    allocateMask(initial);
}

template <class Allocator>
TAnimationFilter<Allocator>::TAnimationFilter(const CAnimationFilterBase& other)
    : CAnimationFilterBase(other.getCookieReference(), other.getChannelCount()) {
    allocateMask(EIS_NONE);
    // Copied directly because assign does nothing once the cookie is gone; both word counts match,
    // as the channel count was taken over.
    std::copy_n(other.getMask(), getMaskWordCount(), m_mask);
}

template <class Allocator> void TAnimationFilter<Allocator>::allocateMask(E_INITIAL_STATE initial) {
    // The destructor hands back the same word count, so m_channelCount must not change after this.
    m_mask = Allocator().allocate(getMaskWordCount());
    std::fill_n(m_mask, getMaskWordCount(), initial == EIS_ALL ? ~0u : 0u);
    clearUnusedBits();
}

// The header declares these two as extern templates; another allocator needs its own instantiation
// here.
template class TAnimationFilter<core::SAllocator<uint32_t>>;
template class TAnimationFilter<core::SProcessBufferAllocator<uint32_t>>;

} // namespace vantor::collada::detail
