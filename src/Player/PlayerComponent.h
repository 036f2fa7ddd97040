#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

class CGameObject;

// The behaviour of component type id 42: the local player. So far it keeps the player's velocity,
// the invisibility counter, the two values the game object hands it, its movement state, the moving
// object it stands on and the armour look, saves the checkpoint, and has the places of its late step and
// camera follow.
class PlayerComponent : public IComponent {
public:
    explicit PlayerComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_PLAYER; }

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
    vantor::core::vector3df m_velocity;
    int32_t m_movementState = 0;
    CGameObject* m_carrier = nullptr;
    int m_invisibilityCounter = 0;
    int m_valueA = 0;
    int m_valueB = 0;
    int32_t m_state = 0;
    bool m_armourLook = false;
};
