/*
 * Mixes several child animators into one set of channel values. Both value paths first let
 * m_blender settle the case of no weight or a single one; otherwise the weights are normalised, a
 * temporary buffer is made with one record per weighted child, the children fill it, and the
 * records are blended into the caller's record or onto the targets. The cookie's lists are rebuilt
 * once in animate, before any child is evaluated.
 */
#include "vantor/collada/CSceneNodeAnimatorBlender.h"

#include "vantor/collada/detail/CBlendingBuffer.h"

namespace vantor::collada {

float CSceneNodeAnimatorBlender::getAnimationLength() const {
    return m_blender.getChild(0)->getAnimationLength();
}

const Ptr<CAnimationSet>& CSceneNodeAnimatorBlender::getAnimationSet() const {
    return m_blender.getChild(0)->getAnimationSet();
}

void CSceneNodeAnimatorBlender::bindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) {
    setTreeCookie(cookie);
    for (const Ptr<ISceneNodeAnimator>& child : m_blender.getChildren()) {
        if (child != nullptr) {
            child->bindTargets(root, cookie);
        }
    }
}

void CSceneNodeAnimatorBlender::unbindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) {
    for (const Ptr<ISceneNodeAnimator>& child : m_blender.getChildren()) {
        if (child != nullptr) {
            child->unbindTargets(root, cookie);
        }
    }
}

void CSceneNodeAnimatorBlender::animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    cookie->rebuildLists();
    applyAnimationValues(elapsedMs, cookie);
}

bool CSceneNodeAnimatorBlender::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                     const SBlendingBufferSlot& record) {
    bool result = false;
    // A return of 0 means the call has already been settled without blending, and result then
    // holds the answer to pass on. Going on from there would make a buffer for fewer than two
    // contributors.
    if (m_blender.computeSingleWeight(elapsedMs, cookie, record, result) == 0) {
        return result;
    }
    m_blender.updateNormalizedWeights();
    detail::CBlendingBuffer records(cookie, static_cast<uint32_t>(m_blender.getNonZeroCount()));
    if (evaluateWeightedChildren(elapsedMs, cookie, records)) {
        return true;
    }
    m_blender.blendChannels(records, m_blender.getNormalizedWeights(), record, *cookie);
    return false;
}

void CSceneNodeAnimatorBlender::applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    if (m_blender.applySingleWeight(elapsedMs, cookie) == 0) {
        return;
    }
    m_blender.updateNormalizedWeights();
    detail::CBlendingBuffer records(cookie, static_cast<uint32_t>(m_blender.getNonZeroCount()));
    if (evaluateWeightedChildren(elapsedMs, cookie, records)) {
        return;
    }
    m_blender.blendAndApplyChannels(records, m_blender.getNormalizedWeights(), *cookie);
}

// Records are handed out in child order and skip the zero weights: with weights 0, 0.5, 0 and 1.5,
// child 1 fills record 0 and child 3 fills record 1, which is why a buffer of getNonZeroCount()
// records is enough. The first child without values ends the loop, so the children after it are
// not called and their timelines stay where they are.
bool CSceneNodeAnimatorBlender::evaluateWeightedChildren(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                                         detail::CBlendingBuffer& records) {
    uint32_t next = 0;
    const std::vector<Ptr<ISceneNodeAnimator>>& children = m_blender.getChildren();
    for (uint32_t i = 0; i < children.size(); ++i) {
        if (m_blender.getWeight(i) == 0.0f) {
            continue;
        }
        // A weighted slot without a child has no values to give.
        if (children[i] == nullptr ||
            children[i]->applyAnimationValues(elapsedMs, cookie, SBlendingBufferSlot{&records, next++})) {
            return true;
        }
    }
    return false;
}

} // namespace vantor::collada
