#pragma once

#include "Script/ScriptRef.h"

#include <cstdint>
#include <map>
#include <memory>

class CComponentHFSM;
class CComponentHFSMController;
class CGameObject;
class HFSM;

// The level's registry of script state machines: every object whose HFSM behaviour uses the same data
// record shares one machine, built on the first request and destroyed with its last user. It also holds
// the two common hooks "HFSM_ResetState" and "HFSM_ResetSubState" that the behaviours run whenever an
// object enters a state or sub-state, defined by the level's state-machine chunk (template 1047).
//
// The registry owns the machines; users hold weak references, so a machine the registry destroyed (the
// level's Clear) is gone for every user rather than left dangling. One registry per level; Get names the
// current one. Game thread only.
class HFSMManager {
public:
    struct THFSMPtr {
        std::shared_ptr<HFSM> hfsm;
        int32_t refCount = 0;
    };

    static HFSMManager* Get();

    HFSMManager() = default;
    HFSMManager(const HFSMManager&) = delete;
    HFSMManager& operator=(const HFSMManager&) = delete;
    // Clears when it is still the current registry.
    ~HFSMManager();

    // Empties the registry, becomes the current one and runs the controller's chunk (none without data or
    // a script host), keeping the keys of the two reset hooks.
    void Init(const CComponentHFSMController* controller);
    // The data's machine, built with the template id on the first request; each call adds a user. Null
    // without data.
    std::weak_ptr<HFSM> GetHFSM(int32_t templateId, const CComponentHFSM* data);
    // One user less; the last one destroys the machine. Unknown data: nothing.
    void ReleaseHFSM(const CComponentHFSM* data);
    // Start "HFSM_ResetState" / "HFSM_ResetSubState" with the object's handle (dropped while that hook
    // still runs).
    void CallResetState(CGameObject* object) const;
    void CallResetSubState(CGameObject* object) const;
    // Destroys every machine whatever its users, empties the registry and stops being the current one.
    void Clear();

    size_t GetMachineCount() const { return m_registry.size(); }
    int32_t GetUserCount(const CComponentHFSM* data) const;

private:
    std::map<const CComponentHFSM*, THFSMPtr> m_registry;
    const CComponentHFSMController* m_controller = nullptr;
    ScriptRef m_resetStateRef;
    ScriptRef m_resetSubStateRef;
};
