#pragma once

#include "AI/BipedBones.h"
#include "AI/IProceduralSkeleton.h"
#include "Objects/CHandleTable.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"


// The biped aim rig (type 1): turns the upper body of a "Bip01" skeleton toward a look target. The spine
// takes 40% of the aim, the upper spine, neck and both clavicles 20% each, so the arms (and the weapon they
// hold) point at the target. The angles approach their targets at 150 (yaw) and 120 (pitch) degrees a second
// and ease back to rest when the target is released. The target is a handle: one that is gone reads as none
// and the rig returns to rest.
class BipedSkeleton : public IProceduralSkeleton {
public:
    enum EState : int32_t { STATE_IDLE = 0, STATE_AIMING = 1, STATE_RETURNING = 2 };
    static constexpr int kBoneCount = BipedBones::kCount;
    static constexpr const auto& kBoneNames = BipedBones::kNames;

    BipedSkeleton(CGameObject* owner, IComponent* actor) : IProceduralSkeleton(owner, actor) {}

    int32_t GetType() const override { return 1; }
    // Idle; the angles stay.
    void Reset() override { m_state = STATE_IDLE; }
    void Update(int elapsedMs) override;
    void BindBones() override;
    void UnbindBones() override;

    // Aims at the target (a null one changes nothing); from idle the angles start at 0, while aiming they
    // move on from where they are.
    void SetLookTarget(CGameObject* target, float heightOffset);
    // Idle at once, or easing back to rest.
    void ReleaseLookTarget(bool immediate);

    int32_t GetState() const { return m_state; }
    float GetYaw() const { return m_yaw; }
    float GetPitch() const { return m_pitch; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetBone(int index) const { return m_bones[index]; }

private:
    // The aim angles toward the target in degrees (yaw positive to the owner's left, pitch upward).
    void TargetAngles(float& yaw, float& pitch) const;
    void RotateBones() const;

    BipedBones m_bones;
    ObjectHandle m_target;
    float m_heightOffset = 0.0f;
    int32_t m_state = STATE_IDLE;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
};
