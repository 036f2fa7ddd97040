#pragma once

#include "Script/ScriptRef.h"

#include <cstdint>
#include <memory>
#include <vector>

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
// level's Clear) is gone for every user rather than left dangling. Machines are kept and destroyed in the
// order they were built, never in the order of their records' addresses, so teardown runs the same way
// on every run. One registry per level; Get names the current one. Game thread only.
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
    void ResetState(CGameObject* object) const;
    void ResetSubState(CGameObject* object) const;
    // Destroys every machine whatever its users, empties the registry and stops being the current one.
    void Clear();

    size_t GetMachineCount() const { return m_registry.size(); }
    int32_t GetUserCount(const CComponentHFSM* data) const;

private:
    struct TEntry {
        const CComponentHFSM* data = nullptr;
        THFSMPtr machine;
    };

    // The entry of the data record, or null.
    TEntry* Find(const CComponentHFSM* data);
    const TEntry* Find(const CComponentHFSM* data) const;
    // Destroys the machines first to last, then empties the registry.
    void DestroyMachines();

    // In creation order; a level holds a handful of machines, so a linear search finds a record.
    std::vector<TEntry> m_registry;
    const CComponentHFSMController* m_controller = nullptr;
    ScriptRef m_resetStateRef;
    ScriptRef m_resetSubStateRef;
};
