#pragma once

#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CAnimationTreeCookie.h"
#include "vantor/collada/CSceneNodeAnimatorSet.h"
#include "vantor/collada/detail/CHeapBlendingBuffer.h"

#include <cstdint>
#include <memory>

namespace vantor::collada {

// An animator set that holds one frozen pose: one value for every channel of its tree cookie, in a buffer of one
// record. The pose is either captured from the targets themselves (takeSnapShot reads the bound nodes, cameras
// and so on back) or evaluated each frame from a source animator; it is then written onto the targets, or copied
// into a blender's record, for as long as the snapshot is played. The buffer lives on the general heap (it is
// kept from frame to frame) and starts zeroed, so channels whose targets cannot be read back hold zeros.
class CSceneNodeAnimatorSnapShot : public CSceneNodeAnimatorSet {
public:
    explicit CSceneNodeAnimatorSnapShot(const Ptr<CAnimationSet>& animationSet);
    ~CSceneNodeAnimatorSnapShot() override;

    // Keeps the cookie as the bound cookie, then binds the source animator with the same arguments.
    void bindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    // Releases the bound cookie.
    void unbindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    // Refreshes the pose from the source, then copies it into the record; true (and nothing copied) when the
    // source produced no values or there is no pose of the cookie's layout.
    bool applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                              const SBlendingBufferSlot& record) override;
    // Refreshes the pose from the source, then writes it onto the targets.
    void applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) override;

    // The animator evaluated into the pose at every evaluation (null: the pose stays as captured).
    virtual void setSourceAnimator(const Ptr<ISceneNodeAnimator>& source) { m_sourceAnimator = source; }
    const Ptr<ISceneNodeAnimator>& getSourceAnimator() const { return m_sourceAnimator; }

    // A zeroed pose buffer for the bound cookie, unless one of its layout exists; a buffer made for a cookie
    // of another value size is made again. Needs a bound cookie.
    void EnsureTrackBlendingBuffer();
    // Reads the current value of every bound channel's target into the pose. Needs the buffer.
    void takeSnapShot();
    // Frees the pose buffer; harmless without one.
    void releaseSnapShot();

    const Ptr<CAnimationTreeCookie>& getBoundCookie() const { return m_boundCookie; }
    // Kept for the tree glue that binds a snapshot to a cookie directly.
    void setBoundCookie(const Ptr<CAnimationTreeCookie>& cookie) { m_boundCookie = cookie; }
    const IBlendingBuffer* getSnapShotBuffer() const { return m_snapShotBuffer.get(); }

private:
    // The pose when it holds the values of the cookie's layout; null otherwise.
    const detail::CHeapBlendingBuffer* poseFor(const CAnimationTreeCookie& cookie) const;
    // Evaluates the source animator into the pose unless this snapshot is being evaluated from inside its own
    // source; true when the source produced no values.
    bool refresh(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie);

    std::unique_ptr<detail::CHeapBlendingBuffer> m_snapShotBuffer;
    Ptr<CAnimationTreeCookie> m_boundCookie;
    Ptr<ISceneNodeAnimator> m_sourceAnimator;
    bool m_busy = false;
};

} // namespace vantor::collada
