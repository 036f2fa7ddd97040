#pragma once

#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CComponentLaserTurretAI;

// The behaviour of component type id 63: a stationary laser turret. So far it shows the look of its side
// (hostile to the player's team or not) and can be hacked by a level script, after which it looks for a
// target anew; aiming, firing and dying come with the turret's own AI.
class CLaserTurretAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 63;
    // The player's team (team 1) in an enemy mask.
    static constexpr uint32_t kPlayerTeamBit = 1u << 1;

    explicit CLaserTurretAIComponent(CGameObject* owner) : IComponent(owner) {}

    // Finds the two look nodes below the owner's scene node and shows the one of the turret's side.
    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // A level script took the turret over: it searches for a target at its next update, its awareness starts
    // afresh and it shows the look of the side its enemy mask now gives it.
    void Hack();

    // The turret searches for a target at its next update.
    bool IsReacquirePending() const { return m_reacquire; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetHostileLook() const { return m_hostileLook; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetFriendlyLook() const { return m_friendlyLook; }

private:
    const CComponentLaserTurretAI* TurretData() const;
    // Hides both looks, then shows the hostile one when the enemy mask holds the player's team, else the
    // friendly one.
    void ShowLookOfSide();

    vantor::Ptr<vantor::scene::ISceneNode> m_hostileLook;
    vantor::Ptr<vantor::scene::ISceneNode> m_friendlyLook;
    bool m_reacquire = false;
};
