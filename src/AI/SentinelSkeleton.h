#pragma once

#include "AI/IProceduralSkeleton.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <vector>

// The sentinel creature's rig (type 2): six tails of seven bones. Each frame it rolls the body into sideways
// motion and runs a chain simulation per tail, so the tails trail behind the body and stretch out along their
// base direction, then turns the tail bones toward the simulated points. The actor switches the tails off and
// on around some of its orders.
class SentinelSkeleton : public IProceduralSkeleton {
public:
    static constexpr int kTailCount = 6;
    static constexpr int kBonesPerTail = 7;

    struct TBone {
        vantor::Ptr<vantor::scene::ISceneNode> bone;
        // At the bone's far end; its world position gives the rest pose.
        vantor::Ptr<vantor::scene::ISceneNode> point;
        vantor::core::vector3df position;
        vantor::core::vector3df drift;
        // From this bone's point to the next one's in the rest pose (0 for the last bone).
        float restLength = 0.0f;
    };
    struct TTail {
        // Rest positions of the first two bones in the space of the owner's scene node.
        vantor::core::vector3df rootAnchor;
        vantor::core::vector3df secondAnchor;
        std::vector<TBone> bones;
    };

    SentinelSkeleton(CGameObject* owner, IComponent* actor) : IProceduralSkeleton(owner, actor) {}

    int32_t GetType() const override { return 2; }
    // Starts from the owner's position, unrolled, active.
    void Reset() override;
    void Update(int elapsedMs) override;
    // Six tails of seven bones named "Bone..." and "Point..." (missing ones stay null), then the rest pose.
    void BindBones() override;
    void UnbindBones() override { m_tails.clear(); }

    // The simulated points from the point nodes' world positions; full also takes the rest lengths and the
    // anchors.
    void ResetPose(bool full);
    // Switched on after being off, the points restart from the model's pose.
    void SetActive(bool active);

    bool IsActive() const { return m_active; }
    float GetRoll() const { return m_roll; }
    float GetRollTarget() const { return m_rollTarget; }
    float GetBraking() const { return m_braking; }
    // The blend factor of the last update.
    float GetBlendFactor() const { return m_blendFactor; }
    const std::vector<TTail>& GetTails() const { return m_tails; }

    // The numbers of the bone and point nodes of a tail's bone ("Bone%03d", "Point%03d").
    static void NodeNumbers(int tail, int bone, int& boneNumber, int& pointNumber);

private:
    // Every bone of every tail has its bone and point node.
    bool IsFullyBound() const;
    void SimulateTails(const vantor::core::vector3df& motion);

    std::vector<TTail> m_tails;
    vantor::core::vector3df m_lastPosition;
    float m_roll = 0.0f;
    float m_rollTarget = 0.0f;
    float m_previousDistance = 0.0f;
    float m_braking = 0.0f;
    bool m_active = false;
    float m_blendFactor = 0.0f;
};
