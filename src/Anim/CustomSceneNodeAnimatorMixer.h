#pragma once

#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CSceneNodeAnimatorTrackBlender.h"
#include "vantor/collada/detail/CAnimationFilter.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

// The animator of a "mixer" node of the animator tree: the engine's track blender, whose second input is
// weighted per channel by the node mask the component gives it. It also keeps the animation set it mixes, the
// filter of the channels it plays and its lock mode.
class CustomSceneNodeAnimatorMixer : public vantor::collada::CSceneNodeAnimatorTrackBlender {
public:
    // Lock modes: a locked mixer plays both inputs at full weight, the second added onto the first.
    static constexpr int32_t kLockNone = 0;
    static constexpr int32_t kLockAdditive = 1;

    CustomSceneNodeAnimatorMixer() = default;

    // Keeps the set (counted) and replaces the filter with a new one that lets every channel of the mixer's
    // cookie through, even when the set is the one already kept.
    void SetAnimationSet(const vantor::Ptr<vantor::collada::CAnimationSet>& animationSet);

    // Limits the second input to the nodes named below root (include) or to every node but them (!include);
    // names no node has are skipped. With lock both inputs go to weight 1 and the mixer blends additively;
    // without it the lock mode returns to none. Needs the mixer bound to its cookie for the masks to bite.
    void SetNodeMask(vantor::scene::ISceneNode* root, const std::vector<std::string>& names, bool include, bool lock);

    // Keeps the cookie as the mixer's bound cookie (for its track weights) and lets every channel of it through.
    void BindToTreeCookie(const vantor::Ptr<vantor::collada::CAnimationTreeCookie>& cookie);

    // The filter of the channels the mixer plays (counted; null lets every channel through).
    void SetFilter(const vantor::Ptr<vantor::collada::detail::CAnimationFilter>& filter) { m_filter = filter; }
    const vantor::Ptr<vantor::collada::detail::CAnimationFilter>& GetFilter() const { return m_filter; }
    int32_t GetLockMode() const { return m_lockMode; }

    // The kept set; before one is given, that of the first input.
    const vantor::Ptr<vantor::collada::CAnimationSet>& getAnimationSet() const override;

private:
    vantor::Ptr<vantor::collada::CAnimationSet> m_animationSet;
    vantor::Ptr<vantor::collada::detail::CAnimationFilter> m_filter;
    int32_t m_lockMode = kLockNone;
};

// Gives the mixer the filter of a layer before the layer is evaluated again (the previous filter is released).
void SetTrackBlenderFilter(CustomSceneNodeAnimatorMixer& mixer,
                           const vantor::Ptr<vantor::collada::detail::CAnimationFilter>& filter);
