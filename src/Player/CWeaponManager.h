#pragma once

#include "Objects/CHandleTable.h"
#include "Player/THitRecord.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CComponentWeaponManager;
class CDataStream;
class CGameObject;
struct CContainerAutoAimCoefs;
class CLevelWeaponHud;
class CWeaponComponent;

// The local player's weapon inventory: one entry per player weapon of the object library, each with its own
// game object carrying a weapon component, which of them the player owns and which one is in the hands. It
// changes weapons by putting the one in hand away and drawing the next, waiting for their animations, drives
// the trigger and the spread of the weapon in hand, and saves what the player has. At most one exists: its
// constructor publishes it and its designer data (type 70) and its destructor clears both.
class CWeaponManager {
public:
    // The designer data of single player and of game mode 7, and of the other multiplayer modes.
    static constexpr int32_t kDataTemplate = 1012;
    static constexpr int32_t kMultiplayerDataTemplate = 2521;
    // The one weapon of multiplayer game modes 5 and 6.
    static constexpr int32_t kModeFiveSixWeapon = 23093;
    // From this many owned weapons on the player statistics hear of a weapon collector every frame.
    static constexpr int kCollectorWeaponCount = 7;
    // An attack keeps moving the view from widening the spread this long.
    static constexpr int kShotTimerMs = 300;
    // How far ahead of the eye the aim point lies after a reset.
    static constexpr float kAimDistance = 10000.0f;
    // The contact factor of the capsule hit tests until the data's aim assist sets it.
    static constexpr float kDefaultContactFactor = 0.2f;

    // One inventory entry: a player weapon's template id, whether the player has it, whether it is drawn at
    // start, whether the settings' all-weapons flag leaves it out, its game object (owned by the manager)
    // with that object's weapon component, and the template ids of the next and previous weapons of the
    // weapon list (-1 outside it).
    struct TWeapon {
        int32_t id = 0;
        bool owned = false;
        bool startSelected = false;
        bool locked = false;
        CGameObject* object = nullptr;
        CWeaponComponent* weapon = nullptr;
        int32_t nextId = -1;
        int32_t prevId = -1;
    };

    // An empty manager without data: no weapons until templates are added.
    CWeaponManager();
    // The player's arsenal: every weapon template of the level's object library whose weapon data has
    // StartEnabled, the type-70 data of the template (-1: the default one; multiplayer picks its own), the
    // weapon objects and the view nodes; then Reset.
    CWeaponManager(CGameObject* owner, int32_t dataTemplateId);
    CWeaponManager(const CWeaponManager&) = delete;
    CWeaponManager& operator=(const CWeaponManager&) = delete;
    virtual ~CWeaponManager();

    static CWeaponManager* Get() { return s_instance; }
    // The designer data of the manager that exists, or null.
    static const CComponentWeaponManager* GetData() { return s_data; }
    // Forgets the manager and its data and puts the contact factor back (tests run many managers).
    static void ResetGlobals();

    // Sets the factor by which the capsule and sphere contact tests scale the second shape's radius.
    static void SetContactFactor(float factor);

    // --- Life cycle ------------------------------------------------------------------------------------

    // The slot list and the chains from the data's weapon list; the weapon objects into the world.
    void Init();
    // Ownership, the start weapon and the trigger back to the designers' values.
    void Reset();
    // After the level's nodes changed: the weapons follow and the start weapon is drawn again.
    void OnNodesChanged();
    // The frame's step: statistics, switching, the aim (UpdateAim fills the target point and asks for a view
    // turn: a time above 0 toward the target point, -1 to cancel one, 0 nothing), trigger and spread.
    void Update(int elapsedMs, const vantor::core::vector3df& eye, const vantor::core::quaternion& view,
                vantor::core::vector3df& targetPoint, int& turnTimeMs, bool moving);

    // The weapon state that the profile and the checkpoints carry: the 16-bit current index, then per
    // inventory entry its owned byte and the weapon's own state. No count: loading assumes the same
    // inventory and stops, flagged, where a short stream ends.
    virtual void SaveState(CDataStream& stream) const;
    virtual void LoadState(CDataStream& stream);

    // --- Inventory -------------------------------------------------------------------------------------

    // Appends an entry of the template (the inventory is in ascending template id).
    void AddWeaponTemplate(int32_t templateId);
    // Builds the weapon object of a weapon-list record into its inventory entry.
    void CreateWeapon(CGameObject* owner, int32_t templateId, bool owned, bool startWeapon, bool locked);
    const std::vector<TWeapon>& GetInventory() const { return m_inventory; }
    const std::vector<int32_t>& GetSlotList() const { return m_slotList; }
    // The inventory index of the first entry of the template id, or -1.
    int FindWeapon(int32_t templateId) const;
    // The inventory index of the first weapon whose data name is the text (case-sensitive), or -1.
    int FindWeaponByName(const char* name) const;
    // The position of the template id in the slot list, or -1; the same for the current weapon.
    int FindSlot(int32_t templateId) const;
    int GetCurrentSlot() const;
    // False outside the inventory; else owned, or (outside multiplayer) the all-weapons flag for an entry
    // that is not locked.
    bool IsWeaponAvailable(int index) const;
    // Available, with a weapon that has ammunition in some fire mode.
    bool IsWeaponUsable(int index) const;
    int GetCurrentIndex() const { return m_currentIndex; }
    int GetPreviousIndex() const { return m_previousIndex; }
    // The template id of the current weapon; -1 without one.
    int32_t GetCurrentWeaponId() const;
    CWeaponComponent* GetCurrentWeapon() const;
    // The camera node of the current weapon's scene (the level's game camera follows it), or null.
    vantor::Ptr<vantor::scene::ISceneNode> GetCurrentWeaponCamera() const;
    float GetCurrentViewAngleOffset() const;
    bool CurrentHasSeveralFireModes() const;
    // The current weapon stands in state 3 or 4.
    bool IsCurrentWeaponIdle() const;
    // The first-mode clips of the owned weapons added up; false when every one of them is empty.
    int GetTotalClipAmmo() const;
    // Some owned weapon's first-mode reserve is not at its data maximum.
    bool NeedsAmmo() const;
    // Every owned weapon's first-mode reserve to its data maximum.
    void RefillAmmo();
    void ReloadCurrentWeapon();
    // Shows or hides the arms and the current weapon.
    void SetWeaponsVisible(bool visible);
    // Plays the named state on the current weapon's camera layer.
    virtual void PlayCameraAnimation(const char* stateName);
    // The loadout's ammunition perk on the weapon of the index: its first mode's clip emptied and its
    // reserve at its maximum (which in a session refills the clip at once).
    void ApplyLoadoutAmmoPerk(int index);
    // True while the current weapon is aimed through its sights.
    virtual bool IsAimingThroughSights() const;

    // The view nodes: "WeaponsNode" under the scene root, the arms scene below it and its "dummy_body".
    vantor::Ptr<vantor::scene::ISceneNode> GetWeaponsNode() const { return m_weaponsNode; }
    vantor::Ptr<vantor::scene::ISceneNode> GetArmsScene() const { return m_armsScene; }
    vantor::Ptr<vantor::scene::ISceneNode> GetDummyBody() const { return m_dummyBody; }
    const vantor::core::vector3df& GetEyePosition() const { return m_eyePosition; }
    bool HasCameraMoved() const { return m_cameraMoved; }

    // --- What a weapon asks of its manager ---------------------------------------------------------------
    // The weapon reads these each time it needs them (it keeps no address of the manager's state).
    // The point the player aims at; false while the manager has none (the weapon then uses its own). Reset
    // places it in front of the player; the aim step moves it.
    virtual bool GetAimPoint(vantor::core::vector3df& out) const;
    // The current weapon's crosshair over the frame's aimed target and aim point, with its range label; the
    // alpha (0 to 255) caps the crosshair's own fade. Nothing without a weapon.
    void DrawCrosshair(int alpha);
    void SetAimPoint(const vantor::core::vector3df& point) { m_aimPoint = point; }
    // The object under the crosshair, handed to every attack as its target; null when none.
    virtual CGameObject* GetAimTarget() const { return m_aimTarget.Get(); }
    void SetAimTarget(CGameObject* target);
    // The object of the weapon in the player's hands; null when none.
    virtual CGameObject* GetCurrentWeaponObject() const;
    // True while some owned weapon's primary clip holds ammunition.
    virtual bool AnyPrimaryClipHoldsAmmo() const { return GetTotalClipAmmo() != 0; }
    // True while the player's animation request waits to be played (the requests come with the arms view).
    virtual bool HasAnimationRequest() const { return m_queuedAnimationPending; }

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

    // The current weapon as the aim sees it (its range, crosshair and object template); false without one.
    virtual bool GetAimWeapon(TAimWeapon& out) const;
    // Whether the current weapon may go to its sights now (its idle states, not rushing, an aim state).
    virtual bool CanCurrentWeaponAim() const;
    virtual void AimCurrentWeapon();
    // Leaves the sights, animated or at once.
    virtual void UnaimCurrentWeapon(bool animated);

    // The player the manager aims for and the designer data (with the aim-assist records), for a manager
    // made without a library; then the classes the player aims at.
    void SetAimOwner(CGameObject* player, const CComponentWeaponManager* data);
    void SetTargetClassMask(uint32_t mask) { m_targetClassMask = mask; }
    // The frame's aim from the eye position and the view rotation (the frame's step runs it).
    void UpdateAim(int elapsedMs, const vantor::core::quaternion& view, vantor::core::vector3df& target,
                   int32_t& turnTime);
    // The assisted aim of one aimer with its own record, aim point and state; the rays pass through the
    // player and, when given, the aimer's own object (a mounted gun).
    void UpdateAimAssist(int elapsedMs, const vantor::core::quaternion& view, vantor::core::vector3df& target,
                         int32_t& turnTime, THitRecord& record, const vantor::core::vector3df& eye,
                         vantor::core::vector3df& aimPoint, int32_t range, TAimAssistState& state, bool aiming,
                         bool noRays, CGameObject* alsoIgnore = nullptr) const;
    // The iron-sight control: leaves the sights when aiming, else (with aim assist, snapping the view to a
    // target in front) goes to them.
    void ToggleAim();
    void LeaveAim();
    void CancelAim();
    // The player's look hold while the aim assist turns the view; 0 without data.
    int32_t GetAimAssistLookHold() const;
    // The physics objects' scores: kind 1 the lift score (one float), kind 0 the push impulse (three).
    static bool GetPowerInfluence(int32_t kind, const CGameObject& player, const CGameObject& target, float* out);
    const vantor::core::quaternion& GetAimRotation() const { return m_aimAssist.aimRotation; }
    const THitRecord& GetAimedTarget() const { return m_aimedTarget; }
    // The object of the aimed-target record while it exists.
    CGameObject* GetAimedObject() const { return m_aimedTargetHandle.Get(); }
    const TAimAssistState& GetAimAssistState() const { return m_aimAssist; }
    // Forgets the aim assist (the manager's start) or its blend (a reset).
    void ClearAimAssist() { m_aimAssist = TAimAssistState(); }
    void ResetAimBlend() { m_aimAssist.blend = 0.0f; }

private:
    // The aim-assist record of the current level, or null (level 0 or no data).
    const CContainerAutoAimCoefs* CurrentAimCoefs() const;

    // The aim works on the manager's eye position, aim point and owner (see the trigger's fields).
    uint32_t m_targetClassMask = ~0u;
    THitRecord m_aimedTarget;
    // The record's object as a handle: a record kept from an earlier frame drops an object that went.
    ObjectHandle m_aimedTargetHandle;
    float m_aimDistanceSq = 0.0f;
    TAimAssistState m_aimAssist;
    // ==== End of the aim ==================================================================================

public:
    // --- Grab ----------------------------------------------------------------------------------------------

    // The grab power's event kind that takes (or lets go of) the lift candidate, and the node of the
    // first-person view the candidate is held at.
    static constexpr int32_t kGrabToggle = 1;
    static constexpr const char* kGrabNodeName = "Dummy_Grab";
    // The physics object that scored best for lifting; the physics objects nominate it. Null when none or
    // when it went.
    void SetLiftCandidate(CGameObject* object);
    CGameObject* GetLiftCandidate() const { return m_liftCandidate.Get(); }
    // Kind kGrabToggle: the lift candidate is taken at the grab node below the weapons node, or let go when
    // already held; nothing without a candidate or the node.
    void OnGrabEvent(int32_t kind);

private:
    ObjectHandle m_liftCandidate;

public:
    // --- Trigger and spread ----------------------------------------------------------------------------

    // Presses the trigger of the fire mode (0 primary, 1 secondary with several modes); called every frame
    // while the primary trigger is held. A press the weapon refuses is tried again by the next call.
    void StartFire(int elapsedMs, int mode);
    // Repeats automatic attacks, beam shots, and grows or recovers the spread.
    void UpdateFire(int elapsedMs);
    // Releases the trigger of the fire mode.
    virtual void StopFire(int mode);
    // The trigger's fire mode for the weapon in hand: 0, or another mode the weapon has; a held trigger is
    // released first so that its attack does not go on in the new mode. Mounted guns and mechs select 0.
    void SetFireMode(int mode);
    // The trigger's fire mode back to the one the weapon in hand last attacked with (0 without a weapon).
    void RestoreFireMode();
    bool IsHolding() const { return m_holding; }
    int GetFireMode() const { return m_fireMode; }
    int GetShotTimer() const { return m_shotTimer; }
    int GetRefireTimer() const { return m_refireTimer; }
    // Attacks since the trigger was pressed.
    int GetShotCount() const { return m_shotCount; }

    // --- Switching -------------------------------------------------------------------------------------

    // Asks for the weapon of the index; the weapon in hand is put away first. Direction 0 or less passes
    // an unusable target over along the next chain, above 0 along the previous one.
    void RequestSwitch(int index, int direction);
    // Changes weapons at once; -1 hides arms and weapon, the current index shows them.
    void SwitchTo(int index);
    void SwitchToStartWeapon();
    // Changes at once to the first owned weapon of the inventory; nothing when none is owned.
    void SwitchToFirstOwned();
    // Requests the first qualifying weapon along the previous (next) chain; returns it, or the current index.
    int SelectPrevious(bool autoOnly);
    int SelectNext(bool autoOnly);
    // The entry is usable and no other available entry has ammunition.
    bool IsOnlyUsableWeapon(int index) const;
    // Gives (true) or takes (false) the weapon of the index; nothing outside the inventory.
    void SetWeaponAvailable(int index, bool owned);
    // Writes the template id into a slot of the slot list; the current weapon's slot switches to it.
    void SetSlot(int slot, int32_t templateId);
    // The frame's switching step: the out-of-ammo switch and the pending switch.
    void UpdateSwitching();
    bool IsSwitchPending() const { return m_switchPending; }
    int GetPendingIndex() const { return m_pendingIndex; }
    int GetSwitchDirection() const { return m_switchDirection; }
    int32_t GetSwitchSoundId() const { return m_switchSoundId; }

    // ==== The arms and weapon view (CWeaponManagerView.cpp) ===============================================
    // The arms scene hangs under "WeaponsNode", which follows the eye; the weapon trails the view by a bounded
    // lag, the arms pull back from walls, and the player's body-driven clips play on the weapon in hand.

    // The lag's largest angle from the view, degrees: from the hip and while aiming.
    static constexpr float kLagMaxDegrees = 7.2f;
    static constexpr float kLagMaxAimDegrees = 1.2f;
    // The lag factor's fall per elapsed ms (halved while aiming).
    static constexpr float kLagFactorRate = 0.012f;
    // The bio-armour counter's start and its fall per elapsed ms.
    static constexpr int kBioArmorStart = 30;

    void ShowArms();
    void HideArms();
    // The current weapon shown and drawn; 1.
    int TakeOutWeapon();
    // The current weapon unaimed at once, its trigger released and holstered; 0.
    int PutAwayWeapon();
    // A power or item clip: with putAwayFirst the weapon is holstered and the clip waits until it is put away
    // (a weapon that leaves the putting-away state otherwise drops it); else the clip plays on Main2.
    void PlayWeaponAnimation(const char* stateName, bool putAwayFirst);
    // Landing of height class 0, 1 or 2 (state id 3 only); jumping (state id 3 or 4); an interaction.
    void PlayLandingAnimation(int heightClass);
    void PlayJumpAnimation();
    void PlayInteract();
    // Spider hits: kind 11 from the right, 12 from the left.
    void PlaySpiderHurt(int kind);
    // The weapon's lagged rotation toward the view (restart while the player moves), its tilt as the sway
    // input, and the arms' transforms.
    void UpdateWeaponLag(int elapsedMs, const vantor::core::quaternion& view, bool restart);
    // "dummy_body" pulled back along -y by the deepest of the weapon's two probes inside a wall.
    void UpdateWallPullBack();
    // Multiplayer arms: the team material on the data's nodes, the bio-armour look and the team colour.
    void LoadArmsMaterial();
    void SetBioArmor(bool on);
    void SetArmsColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    const vantor::core::quaternion& GetLagRotation() const { return m_lagCurrent; }
    float GetLagFactor() const { return m_lagFactor; }
    bool IsAnimationQueued() const { return m_queuedAnimationPending; }
    bool IsBioArmorOn() const { return m_bioArmor; }
    int GetBioArmorCounter() const { return m_bioArmorCounter; }
    vantor::Ptr<vantor::video::CMaterial> GetArmsMaterial() const { return m_armsMaterial; }

private:
    // The queued clip, the lag and the bio-armour step of the frame.
    void UpdateQueuedAnimation();
    void UpdateBioArmor(int elapsedMs);
    void ResetView();

    vantor::core::quaternion m_lagCurrent;
    vantor::core::quaternion m_lagStart;
    vantor::core::quaternion m_lagTarget;
    float m_lagFactor = 0.0f;
    bool m_queuedAnimationPending = false;
    std::string m_queuedAnimation;
    bool m_bioArmor = false;
    int m_bioArmorCounter = 0;
    vantor::Ptr<vantor::video::CMaterial> m_armsMaterial;
    // ==== End of the view =================================================================================

private:
    static CWeaponManager* s_instance;
    static const CComponentWeaponManager* s_data;

    bool IsValid(int index) const { return index >= 0 && static_cast<size_t>(index) < m_inventory.size(); }
    // The frame of the weapon objects the manager owns (they are in no zone).
    void UpdateWeaponObjects(int elapsedMs);
    CWeaponComponent* WeaponAt(int index) const;
    // The owned entries whose weapon's data has the ammunition rules of a usable weapon.
    bool EntryHasAmmo(int index) const;
    // A step along a chain: the inventory index of the entry's next (or previous) weapon, or -1.
    int ChainStep(int index, bool next) const;
    int SelectAlongChain(bool next, bool autoOnly);
    // The out-of-ammo switch: a candidate slot's weapon is owned, has ammunition and may be switched to.
    bool IsOutOfAmmoCandidate(int32_t templateId) const;
    void PerformSwitch();
    void ShowWeapon(CWeaponComponent* weapon, bool visible);
    void SetDummyBodyVisible(bool visible);
    void UnaimIfAiming(CWeaponComponent* weapon);
    // The spread step: spread + rate × elapsed / 1000, clamped to 0 .. cap.
    static void StepSpread(CWeaponComponent& weapon, float rate, int elapsedMs, float cap);
    // The spread rates of the weapon's posture.
    static float SpreadFireRate(const CWeaponComponent& weapon);
    static float SpreadMoveRate(const CWeaponComponent& weapon);
    static float SpreadRecoverRate(const CWeaponComponent& weapon);
    void BuildViewNodes();
    static CLevelWeaponHud* Hud();
    // The level hears of the weapon in hand (its camera, controls and weapon buttons follow it).
    static void ReportWeaponInHand(int index);
    void SendCurrentWeapon() const;

    ObjectHandle m_owner;
    std::vector<TWeapon> m_inventory;
    // The weapon objects of the entries.
    std::vector<std::unique_ptr<CGameObject>> m_objects;
    std::vector<int32_t> m_slotList;
    int m_currentIndex = -1;
    int m_previousIndex = -1;
    int m_pendingIndex = -1;
    bool m_switchPending = false;
    int m_switchDirection = 0;
    int32_t m_switchSoundId = -1;

    // Trigger and spread.
    bool m_holding = false;
    int m_fireMode = 0;
    int m_shotTimer = 0;
    int m_refireTimer = 0;
    int m_shotCount = 0;

    // The eye, whether it moved this frame, the aim point and the aimed-at object.
    vantor::core::vector3df m_eyePosition;
    bool m_cameraMoved = false;
    vantor::core::vector3df m_aimPoint;
    bool m_hasAimPoint = false;
    ObjectHandle m_aimTarget;

    vantor::Ptr<vantor::scene::ISceneNode> m_weaponsNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_armsScene;
    vantor::Ptr<vantor::scene::ISceneNode> m_dummyBody;
};
