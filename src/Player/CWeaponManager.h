#pragma once

#include "Objects/CHandleTable.h"
#include "Player/THitRecord.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CComponentWeaponManager;
class CDataStream;
class CGameObject;
struct CContainerAutoAimCoefs;

// The local player's weapon inventory and current weapon. At most one exists: its constructor
// publishes it through Get() and its destructor clears that pointer. So far it holds the inventory
// entries with their ownership, the index of the current weapon and the setting that the hit tests use;
// the weapon objects, switching, aim and trigger come with the weapons.
class CWeaponManager {
public:
    // One inventory entry: a player weapon's template id, whether the player has it, whether it is drawn
    // at start, whether the settings' all-weapons flag leaves it out, and the template ids of the next and
    // previous weapons of the weapon list (-1 outside it).
    struct TWeapon {
        int32_t id = 0;
        bool owned = false;
        bool startSelected = false;
        bool locked = false;
        int32_t nextId = -1;
        int32_t prevId = -1;
    };

    CWeaponManager();
    CWeaponManager(const CWeaponManager&) = delete;
    CWeaponManager& operator=(const CWeaponManager&) = delete;
    virtual ~CWeaponManager();

    static CWeaponManager* Get() { return s_instance; }

    // Sets the factor by which the capsule and sphere contact tests scale the second shape's radius.
    static void SetContactFactor(float factor);

    // The weapon state that the profile and the checkpoints carry: the 16-bit current index, then per
    // inventory entry its owned byte and the weapon's own state.
    virtual void SaveState(CDataStream& stream) const;
    virtual void LoadState(CDataStream& stream);

    int16_t GetCurrentIndex() const { return m_currentIndex; }
    void SetCurrentIndex(int16_t index) { m_currentIndex = index; }

    // Appends an entry of the template (the inventory is in ascending template id).
    void AddWeaponTemplate(int32_t templateId);
    const std::vector<TWeapon>& GetInventory() const { return m_inventory; }
    // The inventory index of the first entry of the template id, or -1.
    int FindWeapon(int32_t templateId) const;
    // False outside the inventory; else owned, or (outside multiplayer) the all-weapons flag for an entry
    // that is not locked.
    bool IsWeaponAvailable(int index) const;
    // Gives (true) or takes (false) the weapon of the index; nothing outside the inventory.
    void SetWeaponAvailable(int index, bool owned);
    // The template id of the current weapon; -1 without one.
    int32_t GetCurrentWeaponId() const;
    // Releases the trigger of the fire mode (0 primary, 1 secondary); the weapon's attack comes with the
    // weapons.
    virtual void StopFire(int /*mode*/) {}
    // Plays the named state on the current weapon's camera layer; the weapon's animation comes with the weapons.
    virtual void PlayCameraAnimation(const char* /*stateName*/) {}
    // True while the current weapon is aimed through its sights.
    virtual bool IsAimingThroughSights() const { return false; }

    // --- What a weapon asks of its manager ---------------------------------------------------------------
    // The weapon reads these each time it needs them (it keeps no address of the manager's state).
    // The point the player aims at; false while the manager has none (the weapon then uses its own).
    virtual bool GetAimPoint(vantor::core::vector3df& /*out*/) const { return false; }
    // The object under the crosshair; null when none.
    virtual CGameObject* GetAimTarget() const { return nullptr; }
    // The object of the weapon in the player's hands; null when none.
    virtual CGameObject* GetCurrentWeaponObject() const { return nullptr; }
    // True while some owned weapon's primary clip holds ammunition.
    virtual bool AnyPrimaryClipHoldsAmmo() const { return true; }
    // True while the player's animation request waits to be played.
    virtual bool HasAnimationRequest() const { return false; }

    // ==== Aim, aim assist and power targeting (CWeaponManagerAim.cpp) ====================================
    // Every frame the manager decides where the weapon points: the aim rotation, the aim point the weapon
    // shoots at and the aimed-target record. With aim assist on the aim bends toward a target inside a
    // capsule around the view and asks the player's view to turn toward it.

    // The weapon whose object has this template id casts no aiming rays.
    static constexpr int32_t kNoRayWeaponTemplate = 2012;
    // The plain aim's longest reach.
    static constexpr float kMaxAimRange = 10000.0f;
    // Aiming rays: collision group and mask.
    static constexpr uint16_t kAimRayGroup = 1024;
    static constexpr uint16_t kAimRayMask = static_cast<uint16_t>(-35097);

    // What the aim needs of the current weapon.
    struct TAimWeapon {
        float range = kMaxAimRange;
        bool noCrosshair = false;
        int32_t objectTemplateId = -1;
    };
    // The aim-assist state of one aimer (the manager keeps its own; a mounted gun keeps another).
    struct TAimAssistState {
        ObjectHandle target;
        int32_t targetPart = -1;
        vantor::core::vector3df targetOffset;
        ObjectHandle lastSeen;
        // Acquire or release wait in ms; below 0 idle.
        int32_t timer = -1;
        // 1 at the start of a bend, 0 done.
        float blend = 0.0f;
        vantor::core::quaternion from;
        vantor::core::quaternion to;
        vantor::core::quaternion previousView;
        vantor::core::quaternion aimRotation;
    };

    // The current weapon as the aim sees it; false without one. The weapons answer for their entries.
    virtual bool GetAimWeapon(TAimWeapon& /*out*/) const { return false; }
    // Whether the current weapon may go to its sights now (its idle states, not rushing, an aim state).
    virtual bool CanCurrentWeaponAim() const { return false; }
    virtual void AimCurrentWeapon() {}
    // Leaves the sights, animated or at once.
    virtual void UnaimCurrentWeapon(bool /*animated*/) {}

    // The player the manager aims for, its data (the aim-assist records) and the classes it aims at.
    void SetAimOwner(CGameObject* player, const CComponentWeaponManager* data);
    void SetTargetClassMask(uint32_t mask) { m_targetClassMask = mask; }
    // The frame's aim from the eye and the view rotation: fills the aim point and asks for a view turn
    // (turnTime > 0 toward target, -1 to cancel one, 0 nothing).
    void UpdateAimStep(int elapsedMs, const vantor::core::vector3df& eye, const vantor::core::quaternion& view,
                       vantor::core::vector3df& target, int32_t& turnTime);
    void UpdateAim(int elapsedMs, const vantor::core::quaternion& view, vantor::core::vector3df& target,
                   int32_t& turnTime);
    // The assisted aim of one aimer with its own record, aim point and state.
    void UpdateAimAssist(int elapsedMs, const vantor::core::quaternion& view, vantor::core::vector3df& target,
                         int32_t& turnTime, THitRecord& record, const vantor::core::vector3df& eye,
                         vantor::core::vector3df& aimPoint, int32_t range, TAimAssistState& state, bool aiming,
                         bool noRays) const;
    // The iron-sight control: leaves the sights when aiming, else (with aim assist, snapping the view to a
    // target in front) goes to them.
    void ToggleAim();
    void LeaveAim();
    void CancelAim();
    // The player's look hold while the aim assist turns the view; 0 without data.
    int32_t GetAimAssistLookHold() const;
    // The physics objects' scores: kind 1 the lift score (one float), kind 0 the push impulse (three).
    static bool GetPowerInfluence(int32_t kind, const CGameObject& player, const CGameObject& target, float* out);
    const vantor::core::vector3df& GetAimPoint() const { return m_aimPoint; }
    const vantor::core::quaternion& GetAimRotation() const { return m_aimAssist.aimRotation; }
    const THitRecord& GetAimedTarget() const { return m_aimedTarget; }
    const TAimAssistState& GetAimAssistState() const { return m_aimAssist; }
    // Forgets the aim assist (the manager's start) or its blend (a reset).
    void ClearAimAssist() { m_aimAssist = TAimAssistState(); }
    void ResetAimBlend() { m_aimAssist.blend = 0.0f; }

private:
    // The aim-assist record of the current level, or null (level 0 or no data).
    const CContainerAutoAimCoefs* CurrentAimCoefs() const;

    ObjectHandle m_aimPlayer;
    const CComponentWeaponManager* m_aimData = nullptr;
    uint32_t m_targetClassMask = ~0u;
    vantor::core::vector3df m_eye;
    vantor::core::vector3df m_aimPoint;
    THitRecord m_aimedTarget;
    float m_aimDistanceSq = 0.0f;
    TAimAssistState m_aimAssist;
    // ==== End of the aim ==================================================================================

private:
    static CWeaponManager* s_instance;

    std::vector<TWeapon> m_inventory;
    int16_t m_currentIndex = -1;
};
