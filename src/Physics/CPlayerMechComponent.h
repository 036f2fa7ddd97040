#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Physics/IPlayerVehicleHud.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

class CComponentPlayerMechComponent;
class CGameCamera;
class CHealthComponent;
class CWeaponManager;

// Component type id 52: the player in a mech. It sits on the player's object next to the walking player and
// is switched on in its place. Entering puts the weapon in hand away (its fire mode back to 0) and remembers
// it and the node the game camera follows; leaving brings both back. While inside it hears the player's hits
// and death: every one plays the player's hit reaction, and the mech keeps the share of a hit that its data
// gives (the rest of the damage is given back). The mech is kept by handle: it may go back to its pool while
// driven. Walking, the cockpit and its weapon are not built.
class CPlayerMechComponent : public IComponent, public IPlayerVehicleHud {
public:
    static constexpr int32_t kTypeId = 52;

    // Starts switched off and listens to the owner's health from the start.
    explicit CPlayerMechComponent(CGameObject* owner);
    ~CPlayerMechComponent() override;

    // Listens to the owner's health (again: it may have come after this component).
    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }
    // The owner's health messages 11 and 13 (hits) and 14 (death); see the class.
    void OnMessage(int message, void* parameter) override;
    // Entering (on) and leaving (off); nothing when the flag does not change.
    void SetEnabled(bool enabled) override;

    // The cockpit and its weapon are not built yet: no gauge and no crosshair, but while inside the mech takes
    // the HUD's place so the walking player's crosshair stays away.
    float GetRechargeFraction(int /*mode*/) const override { return 0.0f; }
    void DrawHud(int /*alpha*/) override {}

    void EnterMech(CGameObject* mech);
    CGameObject* GetMech() const { return m_mech.Get(); }
    // The walking player's weapon index put away on entering, -1 when none.
    int32_t GetSavedWeapon() const { return m_savedWeapon; }
    // The level's camera, given when the level makes the player (kept by handle).
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;

private:
    const CComponentPlayerMechComponent* Data() const;
    CHealthComponent* Health() const;
    CWeaponManager* Weapons() const;

    ObjectHandle m_mech;
    ObjectHandle m_camera;
    int32_t m_savedWeapon = -1;
    vantor::Ptr<vantor::scene::ISceneNode> m_savedCameraNode;
};
