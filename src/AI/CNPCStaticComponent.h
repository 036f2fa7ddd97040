#pragma once

#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>

class CCollisionComponent;
class CComponentNPCStatic;
class CStatesSetComponent;

// The behaviour of component type id 77: an enemy fixed in place, a creature or machine that turns on the spot
// towards the last known enemy position, fires projectiles from its muzzle node towards its aim node, sweeps a
// limb (whose tip is the aim node) that shoves or hurts what it meets while it opens, deals contact damage, and
// switches its collision and vulnerability as it opens ("Opening": collision on, invulnerable once opened) and
// closes ("Closing": collision off, vulnerable). Its timing comes from its state set (layer 0): track events
// turn it (6), hurt its target (5) and fire (1); the ends of its clips drive the opening, closing and dying.
// It needs the state set, an awareness and a health component; the collision component is optional. Game
// thread only.
class CNPCStaticComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 77;
    // Degrees a second it turns.
    static constexpr float kTurnRate = 500.0f;
    // The push a sweep gives an object must fall at least this short of its goal to hurt it instead.
    static constexpr float kSweepBlockedDistance = 50.0f;

    // The rows it looks up, in their order.
    enum ERow : int32_t {
        ROW_IDLE,
        ROW_OPENING,
        ROW_CONTACT,
        ROW_OPENED,
        ROW_CLOSING,
        ROW_AIM,
        ROW_INDEX_14,
        ROW_DEATH,
        ROW_HURT,
        ROW_CLOSE_ATTACK,
        kRowCount
    };

    explicit CNPCStaticComponent(CGameObject* owner);
    ~CNPCStaticComponent() override;

    // Own data or the template's; the projectile's pool gains a user.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Finds the muzzle and aim nodes under the owner's node; unloading drops them.
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    // The boxes and the limb's last step, drawn only while SetDebugDrawing is on (never by default).
    void PostUpdate() override;

    void LookUpStates();
    void TurnTowardTarget(int elapsedMs);
    void FireProjectile();
    // The object met by the limb this frame and hurt by it, or null.
    CGameObject* FindSweepHit();
    // Whether the limb's sweep hurt the object; an object it meets less than fully blocked is shoved instead.
    bool SweepHitsObject(CGameObject& object);

    // Draws the sweep box, the test box and the limb's step with the video driver in PostUpdate.
    static void SetDebugDrawing(bool on);
    static bool IsDebugDrawing();

    int32_t GetRow(ERow row) const { return m_rows[row]; }
    float GetYaw() const { return m_yaw; }
    float GetBaseYaw() const { return m_baseYaw; }
    float GetFirstLimit() const { return m_firstLimit; }
    float GetSecondLimit() const { return m_secondLimit; }
    const vantor::core::vector3df& GetTip() const { return m_tip; }
    const vantor::core::vector3df& GetPreviousTip() const { return m_previousTip; }
    const vantor::core::aabbox3df& GetSweepBox() const { return m_sweepBox; }
    const vantor::core::aabbox3df& GetTestBox() const { return m_testBox; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetMuzzleNode() const { return m_muzzleNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetAimNode() const { return m_aimNode; }
    const CComponentNPCStatic* GetStaticData() const;

private:
    void ListenToHealth();
    void PlayRow(ERow row);
    void ApplyContactDamage();
    void DamageObject(CGameObject& object) const;

    std::array<int32_t, kRowCount> m_rows{};
    CStatesSetComponent* m_states = nullptr;
    CCollisionComponent* m_collision = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> m_muzzleNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_aimNode;
    vantor::core::vector3df m_forward;
    float m_yaw = 0.0f;
    float m_baseYaw = 0.0f;
    float m_firstLimit = 0.0f;
    float m_secondLimit = 0.0f;
    vantor::core::vector3df m_tip;
    vantor::core::vector3df m_previousTip;
    vantor::core::aabbox3df m_sweepBox = vantor::core::aabbox3df::empty();
    vantor::core::aabbox3df m_testBox = vantor::core::aabbox3df::empty();
};
