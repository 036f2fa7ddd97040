#pragma once

#include "Player/THitRecord.h"
#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Physics/IPlayerVehicleHud.h"
#include "Player/CPlayerControlHandler.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>

class CCharacterController;
class CComponentPlayerMechComponent;
class CGameCamera;
class CHealthComponent;
class CStatesSetComponent;
class CWeaponComponent;
class CWeaponManager;
class PlayerBaseComponent;
class PlayerComponent;

// Component type id 52: the local player inside a walking mech of the level. It sits on the player's object
// next to the walking player and is switched on in its place (entering) and off again (leaving).
//
// Inside, the player sees a first-person cockpit (an object of the data's cockpit template with its own state
// set and the mech's weapon), walks on the physics world's second mover at the data's speed, turns with the
// look control, fires the cockpit weapon's two fire modes and keeps only the data's share of every hit. A
// shield object under the cockpit shows the health as its animation time. The cockpit and the shield are made
// once, at Init, and only in a level whose properties allow a mech; without them entering is refused.
//
// Entering puts the weapon in hand away and remembers it, the node the game camera follows and the owner's
// health; leaving brings all of them back. The mech object is kept by handle: it may be destroyed while piloted.
// Game thread only.
class CPlayerMechComponent : public IComponent, public CPlayerControlHandler, public IPlayerVehicleHud {
public:
    static constexpr int32_t kTypeId = 52;
    static constexpr int32_t kPlayerComponentTypeId = 42;
    static constexpr int32_t kShieldTemplateId = 50033;
    // The mech mover's capsule and the mode value that marks it lifted off the ground.
    static constexpr float kMoverRadius = 3.0f;
    static constexpr float kMoverHeight = 9.0f;
    static constexpr uint8_t kMoverMode = 4;
    // The aim ray: its reach and its collision filter (shoot-through triangles stop it).
    static constexpr float kAimReach = 10000.0f;
    static constexpr uint16_t kAimGroup = 0x0401;
    static constexpr uint16_t kAimMask = 0x7EF7;
    // The squared distance of an aim that met nothing.
    static constexpr float kNoHitDistanceSq = 1e8f;
    // MoveTo: the path capsule's radius against the mech's collision radius, the room a pushed character keeps
    // beyond the two radii, and the passes over the zone's objects.
    static constexpr float kPathRadiusScale = 1.7f;
    static constexpr float kPushClearance = 1.0f;
    static constexpr int kPathPasses = 6;
    // Whatever the control data says, the view never tilts further than this (degrees).
    static constexpr float kPitchLimit = 20.0f;
    static constexpr int kFireHoldMs = 300;
    static constexpr int kAirborneFramesToHideAction = 9;
    static constexpr int kSoundFadeMs = 3000;
    static constexpr const char* kInteriorLoop = "sfx_mech_amb_interior_loop";
    static constexpr const char* kDeathEndState = "DeathEnd";

    // Control modes: written every frame from the mover (grounded, airborne), or held by a cut-scene.
    enum EControlMode : int32_t { MODE_GROUNDED = 0, MODE_AIRBORNE = 1, MODE_CUTSCENE = 3 };

    explicit CPlayerMechComponent(CGameObject* owner);
    ~CPlayerMechComponent() override;

    // Builds the cockpit, the shield and the mover (only where the level allows a mech), links the player's
    // components, listens to the owner's health and switches off.
    void Init() override;
    // Mode 1, cockpit and shield put away, input and look-at cleared, the mech's node dropped; switched off.
    void Reset() override;
    // One frame inside: health gauge, look, aim, fire, walk (nothing without the cockpit weapon or when dead).
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // The owner's health messages 11 and 13 (hits) and 14 (death); see the class.
    void OnMessage(int message, void* parameter) override;
    // Entering (on) and leaving (off); nothing when the flag does not change or, entering, without a cockpit.
    void SetEnabled(bool enabled) override;
    // The weapon index put away on entering and the owner's health kept meanwhile.
    void SaveState(CDataStream& stream) override;
    // A record cut short is refused whole: nothing is read into the behaviour.
    void LoadState(CDataStream& stream) override;
    // The handler's input step, then the owner's turn and pitch; mech and cockpit follow.
    void UpdateLook(int elapsedMs);
    // Carries the mech (with the cockpit and the owner) towards the target: its box slides through the level's
    // static geometry, characters on its path push the target aside (and are crushed in a session), and
    // breakables on its path break. True when the sweep met the level. Nothing without a mech.
    virtual bool MoveTo(const vantor::core::vector3df& target);

    // The cockpit weapon's crosshair and recharge.
    float GetRechargeFraction(int mode) const override;
    void DrawHud(int alpha) override;

    // Binds the mech the player enters; outside a session the mech joins the player's team.
    void EnterMech(CGameObject* mech);
    CGameObject* GetMech() const { return m_mech.Get(); }
    // Turns the view toward the point over the duration (ms); a negative one also stops the pitch step.
    void LookAt(const vantor::core::vector3df& point, int32_t durationMs);
    void UpdateLookAt(int elapsedMs);
    void SetControlMode(int32_t mode);
    // Back to the mode before the last change (a skipped cut-scene).
    void RestoreControlMode();
    void EnterCutsceneMode();
    int32_t GetControlMode() const { return m_controlMode; }
    // Hands the aim to the cockpit weapon's range label (nothing in a cut-scene).
    void DrawRangeLabel();
    // The cockpit weapon plays its "DeathEnd" state: the player's death handling waits for it.
    bool IsDeathEnd() const;
    // The shield's animation time as the share of health left (the mech's in a session, the owner's otherwise).
    void UpdateHealthGauge();

    // The walking player's weapon index put away on entering, -1 when none.
    int32_t GetSavedWeapon() const { return m_savedWeapon; }
    // The level's camera, given when the level makes the player (kept by handle).
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;
    CGameObject* GetCockpit() const { return m_cockpit.get(); }
    CGameObject* GetShield() const { return m_shield.get(); }
    CWeaponComponent* GetCockpitWeapon() const;
    CCharacterController* GetMover() const { return m_mover.get(); }
    // The normal of what the last MoveTo met, never steeper than 45 degrees from vertical.
    const vantor::core::vector3df& GetGroundNormal() const { return m_groundNormal; }
    const vantor::core::vector3df& GetLastMechPosition() const { return m_lastMechPosition; }
    const vantor::core::vector3df& GetAimEnd() const { return m_aimEnd; }
    const THitRecord& GetAimHit() const { return m_aimHit; }
    bool IsOutOfRange() const { return m_outOfRange; }
    float GetAimDistanceSq() const { return m_aimDistanceSq; }

private:
    const CComponentPlayerMechComponent* Data() const;
    CHealthComponent* Health() const;
    PlayerComponent* Walker() const;
    CWeaponManager* Weapons() const;
    void ListenToHealth();
    // The cockpit object with its weapon, states and camera node, the shield under it, and the mover.
    void BuildCockpit();
    void BindMover();
    void Enter();
    void Leave();
    // Steps shared by entering and leaving: HUD, input, the mech object's presence and the cockpit weapon.
    void SwitchCommon(bool entering);
    void UpdateAim();
    void UpdateFire(int elapsedMs);
    void FireMode(int mode, bool& tapped, bool held, bool& released, int elapsedMs);
    void AddSpread(float amount);
    void UpdateWalk(int elapsedMs);
    // Mech and cockpit take the owner's angles.
    void TurnMechAndCockpit();
    // Sweeps the mech's box from its place towards the target: the point reached and the contact normal.
    bool SweepMech(const CGameObject& mech, vantor::core::vector3df& target, vantor::core::vector3df& normal) const;
    // One pass over the objects of the mech's zone against the path to the target: true when a character on the
    // path moved the target aside (the pass then starts over).
    bool ClearPath(const CGameObject& mech, vantor::core::vector3df& target) const;
    // Owner, mech and cockpit stand at the point, their nodes with them.
    void PlaceAt(const vantor::core::vector3df& position);
    // In a session: each object is passed, with the mech, to the session's crush.
    void Crush(CGameObject* touched) const;

    ObjectHandle m_mech;
    ObjectHandle m_camera;
    std::unique_ptr<CGameObject> m_cockpit;
    std::unique_ptr<CGameObject> m_shield;
    CStatesSetComponent* m_cockpitStates = nullptr;
    CWeaponComponent* m_cockpitWeapon = nullptr;
    std::shared_ptr<CCharacterController> m_mover;
    PlayerBaseComponent* m_base = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> m_mechNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_cockpitCamera;
    vantor::Ptr<vantor::scene::ISceneNode> m_savedCameraNode;
    int m_rootBlender = -1;
    int m_moveLayer = -1;
    int m_idleLayer = -1;
    int m_getUpState = -1;
    // Aim.
    vantor::core::vector3df m_aimStart;
    vantor::core::vector3df m_aimEnd;
    THitRecord m_aimHit;
    float m_aimDistanceSq = kNoHitDistanceSq;
    bool m_outOfRange = true;
    int m_fireTimer = 0;
    // Control modes and the look-at.
    int32_t m_controlMode = MODE_AIRBORNE;
    int32_t m_previousMode = MODE_AIRBORNE;
    vantor::core::vector3df m_lookTarget;
    int32_t m_lookRemaining = -1;
    int32_t m_lookTotal = 0;
    bool m_lookStarted = false;
    bool m_lookRestore = false;
    vantor::core::quaternion m_lookStart;
    vantor::core::quaternion m_lookEnd;
    vantor::core::vector3df m_groundNormal{0.0f, 0.0f, 1.0f};
    // Kept while inside.
    int32_t m_savedMaxHealth = 0;
    int32_t m_savedHealth = 0;
    bool m_healthSwapped = false;
    int32_t m_savedWeapon = -1;
    vantor::core::vector3df m_lastMechPosition;
    int32_t m_airborneFrames = 0;
    // The owner's yaw and pitch as the handler reads them.
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
};

// The rotation that looks along the direction with the up vector above it (forward along +Y, as game objects
// face); a zero direction gives the identity.
vantor::core::quaternion MakeLookRotation(const vantor::core::vector3df& direction, const vantor::core::vector3df& up);
// A ground normal tilted more than 45 degrees from vertical (z below 0.5) becomes the normal tilted exactly 45
// degrees towards the same side; a normal without a side becomes straight up.
vantor::core::vector3df ClampGroundNormal(const vantor::core::vector3df& normal);
