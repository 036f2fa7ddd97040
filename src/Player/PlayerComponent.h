#pragma once

#include "Navigation/CCharacterController.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Player/CPlayerControlHandler.h"

#include "vantor/core/vector3d.h"

#include <limits>
#include <string>

class CComponentPlayerComponent;
class CGameObject;
class PlayerBaseComponent;

// The behaviour of component type id 42: the local player. It is also the control handler of the player's
// input: once bound to its data at Init it walks and falls through the character mover under the movement
// stick, turns and pitches under the look controls, jumps, takes fall damage and dies on deadly ground. It
// also keeps the player's velocity, the invisibility counter, the two values the game object hands it, the
// moving object it stands on and the armour look, and saves the checkpoint.
class PlayerComponent : public IComponent, public CPlayerControlHandler {
public:
    // Movement states of walking.
    static constexpr int32_t kMovementGround = 0;
    static constexpr int32_t kMovementAirborne = 1;
    // Ground kind that kills at once (lava, the void), with the damage it deals.
    static constexpr int32_t kDeadlyGroundKind = 29;
    static constexpr float kDeadlyGroundDamage = 10000.0f;
    static constexpr int32_t kDeadlyGroundDamageKind = 15;
    // Movement per unit of stick, in units per millisecond.
    static constexpr float kWalkScale = 0.02f;
    static constexpr float kCapsuleRadius = 0.5f;
    static constexpr float kCapsuleExtraHeight = 0.4f;

    explicit PlayerComponent(CGameObject* owner);
    ~PlayerComponent() override;

    // Binds the mover and the camera and takes the controls when the component has its data.
    void Init() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_PLAYER; }
    // Enabling resets the input and subscribes the controls; disabling resets and unsubscribes them.
    void SetEnabled(bool enabled) override;
    // The per-frame input step: look and turn from the handler's state, then the walk velocity.
    void UpdateInput(int elapsedMs) override;

    // Starts a jump on the ground at the data's jump speed and time.
    void Jump();
    // The walk velocity of this frame, in units per millisecond.
    const vantor::core::vector3df& GetWalkVelocity() const { return m_walkVelocity; }
    CCharacterController& GetMover() { return m_mover; }
    bool IsMoverBound() const { return m_moverBound; }
    // Switching fall damage off disarms it at once; switching it on arms it at the next landing, so that
    // landing itself does no damage.
    void SetFallDamage(bool on) {
        if (on) {
            m_armFallDamage = !m_fallDamageArmed;
        } else {
            m_fallDamageArmed = false;
            m_armFallDamage = false;
        }
    }
    bool IsFallDamageArmed() const { return m_fallDamageArmed; }
    // The strength of the last landing: -1 none, 0 light, 1 medium, 2 hard.
    int32_t GetLastLandingStrength() const { return m_lastLandingStrength; }
    float GetLastFallHeight() const { return m_lastFallHeight; }

    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }
    // Invisible while the counter is above 0.
    int GetInvisibilityCounter() const { return m_invisibilityCounter; }
    void SetInvisibilityCounter(int counter) { m_invisibilityCounter = counter; }
    void SetValues(int a, int b) {
        m_valueA = a;
        m_valueB = b;
    }
    int GetValueA() const { return m_valueA; }
    int GetValueB() const { return m_valueB; }
    // The player's state word; kStateSequence while a scripted sequence runs.
    static constexpr int32_t kStateSequence = 3;
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }

    // 0 on foot, 1 to 3 the jetpack states (3 = flight), kMovementDowned while down.
    static constexpr int32_t kJetpackFlight = 3;
    static constexpr int32_t kMovementDowned = 8;
    int32_t GetMovementState() const { return m_movementState; }
    void SetMovementState(int32_t state) { m_movementState = state; }
    // True while the player flies with the jetpack.
    bool IsJetpackActive() const { return m_movementState == kJetpackFlight; }

    // The steps the zone manager runs after the zones in the update pass of mask 4, once the player object
    // and the level camera object have updated: the behaviour's late step (flag 1), then the two follow steps
    // of the player's game camera. They come with the player's controls and its game camera.
    virtual void LateUpdate(int /*elapsedMs*/, int /*flag*/) {}
    virtual void UpdateCameraFollow(int /*elapsedMs*/) {}
    // The moving object the player stands on, or null.
    CGameObject* GetCarrier() const { return m_carrier; }
    void SetCarrier(CGameObject* carrier) { m_carrier = carrier; }
    // Every weapon slot that holds a weapon gets its maximum ammunition (the weapon list comes with
    // the weapons).
    virtual void RefillWeapons() {}
    // Switches the player's armour look on (a consumable's effect).
    virtual void ShowArmourLook() { m_armourLook = true; }
    bool IsArmourLookShown() const { return m_armourLook; }
    // The last-standing mode refuses a fatal hit: the player goes down with health 1, and its session
    // record is down since now. Controls, weapons and the interface's part come with the player's death.
    virtual void Down();

    // --- What the weapon in the player's hands asks and sets ----------------------------------------------
    // Walking on the ground this frame.
    bool IsMovingOnGround() const {
        return m_movementState == kMovementGround && m_walkVelocity.getLengthSQ() > 0.0f;
    }
    // The walking speed, in units per second.
    float GetMoveSpeed() const { return m_walkVelocity.getLength() * 1000.0f; }
    // The movement speed factor a weapon asks for (aiming, a scope); 1 by default.
    void SetSpeedFactor(float factor) { m_speedFactor = factor; }
    float GetSpeedFactor() const { return m_speedFactor; }
    // The breathing the player plays ("breath_battle", "breath_running", "breath_recovery").
    void SetBreathState(const char* name) { m_breathState = name != nullptr ? name : ""; }
    const std::string& GetBreathState() const { return m_breathState; }

    // How long the progress-saved notice stays after a checkpoint save, and the sound it plays.
    static constexpr int32_t kProgressSavedNoticeMs = 800;
    static constexpr const char* kProgressSavedSound = "sfx_save_progress";
    // The checkpoint at a spawn point (the level script's "SaveGame"), outside a multiplayer session
    // only. An id of 0 or below stands for the checkpoint spawn point of the player's zone, and nothing
    // happens without one. The id becomes the level's checkpoint spawn point, that spawn point is
    // deactivated (it saves once), the checkpoint is saved, also when no spawn point has the id, and a
    // save that was written shows the progress-saved notice and plays its sound.
    void SaveProgressById(int32_t spawnId);

private:
    const CComponentPlayerComponent* Data() const;
    void UpdateLook(int elapsedMs);
    void UpdateMovementInput();
    void Walk(int elapsedMs);
    void Land(float height);
    void TakeOwnDamage(float amount, int32_t kind, CGameObject* source);
    // The handler reads the owner's yaw and pitch through these, kept in step with the owner's rotation.
    void SyncAngles();

    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    CCharacterController m_mover;
    bool m_moverBound = false;
    bool m_controlsRegistered = false;
    vantor::core::vector3df m_walkVelocity;
    vantor::core::vector3df m_groundNormal{0.0f, 0.0f, 1.0f};
    float m_fallStartHeight = -std::numeric_limits<float>::max();
    bool m_fallDamageArmed = true;
    bool m_armFallDamage = false;
    int32_t m_lastLandingStrength = -1;
    float m_lastFallHeight = 0.0f;
    PlayerBaseComponent* m_base = nullptr;
    vantor::core::vector3df m_velocity;
    int32_t m_movementState = 0;
    CGameObject* m_carrier = nullptr;
    int m_invisibilityCounter = 0;
    int m_valueA = 0;
    int m_valueB = 0;
    int32_t m_state = 0;
    bool m_armourLook = false;
    // Set by the weapon in the player's hands.
    float m_speedFactor = 1.0f;
    std::string m_breathState;
};
