#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/IWeakReference.h"
#include "vantor/collada/CAnimationChannelOverride.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CAnimationTargets.h"
#include "vantor/collada/animation_track/CApplicatorInfo.h"
#include "vantor/collada/detail/CAnimationFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor::scene {
class ISceneNode;
}

namespace vantor::collada {

class ISceneNodeAnimator;

// The binding of an animator's animation set to the objects of one scene-node tree: per channel the object the
// channel writes (a node, a camera, a light's data, a morph target's weight, a material) and the applicator info
// an applier needs beside it, the filter of the channels in play, an optional channel override, and the lists of
// channels the evaluations walk. Targets are not counted: the tree owns them while the animator is attached,
// and detaching clears them. Filters and track weights refer to the cookie through its weak reference, which
// reads null once the cookie is gone. The game derives its own cookie class from this one.
class CAnimationTreeCookie : public IReferenceCounted {
public:
    // Which list the evaluations walk.
    enum E_MODE : int32_t {
        EM_ALL = 0,      // every channel the filter lets through
        EM_OVERRIDE = 1, // those of them the override covers
        EM_REST = 2,     // with an override, the others; without one, all
    };

    // The cookie of the animator's set, bound to the tree under root when root is given.
    CAnimationTreeCookie(scene::ISceneNode* root, const ISceneNodeAnimator& animator);
    CAnimationTreeCookie(scene::ISceneNode* root, const Ptr<CAnimationSet>& animationSet);
    ~CAnimationTreeCookie() override;

    // The cookie a filter's or weights' weak reference names, or null once it is gone.
    static CAnimationTreeCookie* fromWeakReference(const IWeakReference* reference);

    // Finds every channel's target under root (the root itself included): nodes by UID (ignoring case), and,
    // under a scene database's root, cameras, lights, morph targets and materials by name. A channel whose
    // target is not found, or of a type nothing binds, has none.
    virtual void bindTargets(scene::ISceneNode* root);
    // Forgets every target, so that nothing the tree frees afterwards is written.
    void unbindTargets();
    // Rebuilds the channel lists when the filter or the override changed.
    void rebuildLists();

    const Ptr<IWeakReference>& getWeakReference() const { return m_weakReference; }
    const Ptr<CAnimationSet>& getAnimationSet() const { return m_animationSet; }
    uint32_t getChannelCount() const { return static_cast<uint32_t>(m_targets.size()); }

    // Null lets every channel through. Setting a filter marks the lists for rebuilding.
    void setFilter(const Ptr<detail::CAnimationFilter>& filter);
    const Ptr<detail::CAnimationFilter>& getFilter() const { return m_filter; }
    void setOverride(const Ptr<CAnimationChannelOverride>& channelOverride);
    const Ptr<CAnimationChannelOverride>& getOverride() const { return m_override; }
    void markDirty() { m_dirty = true; }
    bool isDirty() const { return m_dirty; }

    void setMode(int32_t mode) { m_mode = mode; }
    int32_t getMode() const { return m_mode; }
    const CAnimationTargets& getAllList() const { return *m_allList; }
    const CAnimationTargets& getOverrideList() const { return *m_overrideList; }
    const CAnimationTargets& getRestList() const { return *m_restList; }
    // The list of the mode.
    const CAnimationTargets& getActiveList() const;

    // Bytes of one packed value record, and each channel's size and offset in it.
    uint32_t getTotalValueSize() const { return m_totalValueSize; }
    uint32_t getValueSize(uint32_t channel) const { return (*m_valueSizes)[channel]; }
    uint32_t getValueOffset(uint32_t channel) const { return (*m_valueOffsets)[channel]; }

    void* getTarget(uint32_t channel) const { return m_targets[channel]; }
    const animation_track::CApplicatorInfo* getApplicatorInfo(uint32_t channel) const {
        return m_applicatorInfos[channel].get();
    }

private:
    // The target and applicator info of one channel under root.
    void bindChannel(uint32_t channel, scene::ISceneNode& root);

    Ptr<IWeakReference> m_weakReference;
    Ptr<detail::CAnimationFilter> m_filter;
    Ptr<CAnimationChannelOverride> m_override;
    bool m_dirty = true;
    Ptr<CAnimationTargets> m_allList;
    Ptr<CAnimationTargets> m_overrideList;
    Ptr<CAnimationTargets> m_restList;
    Ptr<CAnimationSet> m_animationSet;
    int32_t m_mode = EM_ALL;
    uint32_t m_totalValueSize = 0;
    // The set's vectors (empty ones without a set).
    const std::vector<uint8_t>* m_valueSizes;
    const std::vector<uint16_t>* m_valueOffsets;
    std::vector<void*> m_targets;
    std::vector<std::unique_ptr<animation_track::CApplicatorInfo>> m_applicatorInfos;
};

} // namespace vantor::collada
