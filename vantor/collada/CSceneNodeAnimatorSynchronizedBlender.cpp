#include "vantor/collada/CSceneNodeAnimatorSynchronizedBlender.h"

namespace vantor::collada {

uint32_t CSceneNodeAnimatorSynchronizedBlender::addAnimatorSet(const Ptr<ISceneNodeAnimator>& animatorSet) {
    m_animatorSets.push_back(animatorSet);
    return m_blender.addWeight();
}

void CSceneNodeAnimatorSynchronizedBlender::bindTargets(scene::ISceneNode* root,
                                                        const Ptr<CAnimationTreeCookie>& cookie) {
    m_workFilter = new detail::CAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL);
    setTreeCookie(cookie);
    for (const Ptr<ISceneNodeAnimator>& animatorSet : m_animatorSets) {
        if (animatorSet != nullptr) {
            animatorSet->bindTargets(root, cookie);
        }
    }
}

void CSceneNodeAnimatorSynchronizedBlender::unbindTargets(scene::ISceneNode* root,
                                                          const Ptr<CAnimationTreeCookie>& cookie) {
    for (const Ptr<ISceneNodeAnimator>& animatorSet : m_animatorSets) {
        if (animatorSet != nullptr) {
            animatorSet->unbindTargets(root, cookie);
        }
    }
}

void CSceneNodeAnimatorSynchronizedBlender::animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) {
    cookie->rebuildLists();
    applyAnimationValues(elapsedMs, cookie);
}

} // namespace vantor::collada
