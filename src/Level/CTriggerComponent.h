#pragma once

#include "Level/ITriggerVolume.h"
#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Script/ScriptRef.h"

#include "vantor/core/CMatrix4.h"

#include <array>
#include <cstdint>
#include <memory>

class CComponentTrigger;
struct MpPlayer;

// The behaviour of component type id 6: an invisible object watching a volume (its builtin box or
// cylinder) and starting the level-script hooks "Obj<id>_OnEnter", "Obj<id>_OnExit", "Obj<id>_WhileIn"
// and "Obj<id>_WhileOut" as activators come and go. Activators are one target object (the player by
// default) or the players and the AI actors whose type is in a mask. A limited run count switches the
// owner off once used up. In a multiplayer session a synchronised trigger is decided by the host, which
// announces the hook and its firing time (message 78) so that every device runs it at the same session
// time.
//
// The target and the activator under test are handles: a hook may delete or pool them, or delete the
// trigger's owner (deletion is deferred to the end of the frame's object update), and a hook that switches
// the trigger off ends the frame's scan.
class CTriggerComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 6;
    // Hook kinds, which also index the keys.
    enum EHook : int32_t { HOOK_NONE = -1, HOOK_WHILE_IN = 0, HOOK_WHILE_OUT = 1, HOOK_ON_EXIT = 2, HOOK_ON_ENTER = 3 };
    static constexpr int kHookCount = 4;
    // A synchronised hook of a delayed trigger fires this long after the host's decision.
    static constexpr int32_t kSyncDelayMs = 500;
    // The host repeats a pending announcement at most this many more times.
    static constexpr int32_t kMaxResends = 6;
    // The update pass of triggers: after the objects (the player among them) have moved.
    static constexpr int32_t kUpdatePass = 8;
    // Mask bit of the players among the activators of kind 1.
    static constexpr uint32_t kPlayersMaskBit = 0x2;

    explicit CTriggerComponent(CGameObject* owner);
    ~CTriggerComponent() override;

    // With a stream a record of its own, else the template's. Places the owner by the record, runs the
    // script as the chunk "trigger" and looks the four hooks up.
    void CreateData(CDataStream* stream) override;
    // Re-arms the run count, finds the target, makes the volume (once), sets the owner's active flag, the
    // inverse world matrix and the update pass.
    void Init() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // The remaining runs are part of the checkpoint.
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;

    // The remaining runs back to the record's count ("ResetTriggerRunCount" also switches the owner on).
    void ResetRunCount();
    // The pending hook of an announcement: the key of that kind (none for other values).
    void SelectPendingHook(int32_t kind);
    void SetPendingFireTime(int32_t sessionTimeMs) { m_pendingFireTime = sessionTimeMs; }
    void SetPendingArgument(int32_t argument) { m_pendingArgument = argument; }

    // The hook kind the object's movement since the last frame calls for, -1 when that hook does not
    // exist; a pass through the volume in one frame answers OnExit, else OnEnter, when they exist.
    int32_t Classify(CGameObject* object);
    // Runs the hook the object's movement calls for (OnEnter then OnExit for a pass through); true when
    // one ran.
    bool CheckObject(CGameObject* object);
    // Runs (or, on a multiplayer host for a synchronised trigger, defers and announces) the hook of the
    // kind with the object id as its argument, counting the run.
    void FireHook(int32_t kind, int32_t objectId);

    const CComponentTrigger* GetTriggerData() const;
    const ITriggerVolume* GetVolume() const { return m_volume.get(); }
    int32_t GetRemainingRuns() const { return m_remainingRuns; }
    int GetHookKey(int32_t kind) const;
    CGameObject* GetTarget() const { return m_target.Get(); }
    // The object whose movement is being tested (while its hook starts), or null.
    CGameObject* GetCurrentActivator() const { return m_activator.Get(); }
    int32_t GetPendingFireTime() const { return m_pendingFireTime; }
    int32_t GetPendingKind() const { return m_pendingKind; }
    int32_t GetPendingArgument() const { return m_pendingArgument; }
    int32_t GetResendCount() const { return m_resendCount; }
    const vantor::core::matrix4& GetInverseWorldMatrix() const { return m_inverseWorld; }

private:
    // The kind of the object's movement (enter, exit, while in, while out), or -2 for a pass through.
    int32_t ClassifyMovement(CGameObject* object);
    bool TestSegment(const SCapsule& segment, bool local) const;
    bool IsRotated() const;
    void BuildVolume();
    void ResolveTarget();
    bool IsSynchronisedHost() const;
    bool DecidesForPlayers() const;
    bool IsLive() const;
    void ScanActivators();
    void ScanParticipants(bool runHooks);
    void RunPendingHook();
    void StartHook(int key, int32_t argument);

    bool m_initialised = false;
    ObjectHandle m_target;
    ObjectHandle m_activator;
    int32_t m_remainingRuns = 0;
    std::unique_ptr<ITriggerVolume> m_volume;
    std::array<ScriptRef, kHookCount> m_hookRefs;
    vantor::core::matrix4 m_inverseWorld;
    int32_t m_pendingFireTime = 0;
    int m_pendingKey = -1;
    int32_t m_pendingArgument = 0;
    int32_t m_resendCount = 0;
    int32_t m_pendingKind = HOOK_NONE;
    bool m_pendingSwitchOff = false;
};
