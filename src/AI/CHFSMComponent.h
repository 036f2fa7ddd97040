#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CComponentHFSM;
class HFSM;

// The behaviour of component type id 83: an object driven by its template's script state machine. It keeps
// the object's current state and sub-state, takes change requests by name ("HFSM_SetState",
// "HFSM_SetSubState"), performs them at its next update in a fixed order of hook calls (leave the sub-state,
// leave the state, the common reset hook, enter), runs the update hooks every frame and hands the owner's
// death to the template's event hook. The machine itself is the level registry's, shared by the template's
// objects.
class CHFSMComponent : public IComponent {
public:
    static constexpr int kEventDeath = 0;

    explicit CHFSMComponent(CGameObject* owner);
    // Gives its machine back to the registry (the last user destroys it).
    ~CHFSMComponent() override;

    // With a stream the behaviour reads and owns its data; then it takes its machine from the registry.
    void CreateData(CDataStream* stream) override;
    // No state, no requests; the template's init hook runs with the object.
    void Init() override;
    void Update(int elapsedMs) override;
    // The owner's death (message 14) raises the death event at the next update.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_HFSM; }

    // The state of that name becomes the request (-1, no request, when none has it).
    void SetState(std::string_view name);
    // The sub-state of that name in the current state becomes the request (-1 while no state is current).
    void SetSubState(std::string_view name);

    int32_t GetCurrentState() const { return m_currentState; }
    int32_t GetCurrentSubState() const { return m_currentSubState; }
    int32_t GetRequestedState() const { return m_requestedState; }
    int32_t GetRequestedSubState() const { return m_requestedSubState; }
    bool IsDeathPending() const { return m_deathPending; }
    // The machine while the registry keeps it; null before CreateData and after the level's Clear.
    std::shared_ptr<HFSM> GetMachine() const { return m_machine.lock(); }

private:
    const CComponentHFSM* GetHfsmData() const;
    // Leaves the current state and enters the requested one; false when a hook requested yet another
    // state meanwhile, which ends this update.
    bool ApplyStateChange(const HFSM& machine);
    bool ApplySubStateChange(const HFSM& machine);

    std::weak_ptr<HFSM> m_machine;
    // The data the machine was asked for: the registry's key, given back as it was taken.
    const CComponentHFSM* m_machineData = nullptr;
    int32_t m_currentState = -1;
    int32_t m_currentSubState = -1;
    int32_t m_requestedState = -1;
    int32_t m_requestedSubState = -1;
    bool m_deathPending = false;
};
