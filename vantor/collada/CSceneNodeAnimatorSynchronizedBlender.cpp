#include "vantor/collada/CSceneNodeAnimatorSynchronizedBlender.h"

namespace vantor::collada {

uint32_t CSceneNodeAnimatorSynchronizedBlender::addAnimatorSet(const Ptr<ISceneNodeAnimator>& animatorSet) {
    m_animatorSets.push_back(animatorSet);
    return m_blender.addWeight();
}

} // namespace vantor::collada
