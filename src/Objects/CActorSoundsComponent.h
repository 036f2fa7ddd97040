#pragma once

#include "Events/IEventRecv.h"
#include "Objects/IComponent.h"

#include <array>
#include <cstdint>
#include <vector>

class CComponentActorSounds;

// The behaviour of component type 90: an actor's movement sounds by the ground it stands on. Track events of
// the actor's state set (message 9 {event id, value}) and the start of a collision each play one sound,
// drawn at random from the list of the current ground surface; two footsteps in a row never repeat a sound.
class CActorSoundsComponent : public IComponent, public IEventRecv {
public:
    static constexpr int32_t kTypeId = 90;
    static constexpr int kMessageTrackEvent = 9;
    // Track events: a footstep (value below 1 walking, else running), a jump (value not 0) or landing
    // (value 0), a roll and a rush.
    static constexpr int32_t kEventStep = 37;
    static constexpr int32_t kEventRoll = 43;
    static constexpr int32_t kEventJump = 44;
    static constexpr int32_t kEventRush = 71;

    // The lists of one entry, in the data's order.
    enum EList : int { LIST_WALK, LIST_RUN, LIST_JUMP, LIST_LAND, LIST_ROLL, LIST_FALL, LIST_RUSH, LIST_COUNT };

    // One data entry with its names turned into sound ids.
    struct StepsSounds {
        int32_t surface = 0;
        std::array<std::vector<int32_t>, LIST_COUNT> sounds;
    };

    explicit CActorSoundsComponent(CGameObject* owner);
    ~CActorSoundsComponent() override;

    // Listens to the state set's track events and turns the names into sound ids; names the sound packs do
    // not know are dropped.
    void Init() override;
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // A fall sound whenever the actor starts touching another object.
    void OnCollisionBegin(CGameObject* other) override;
    void OnEvent(const EventRecord* /*event*/, EventManager* /*sender*/) override {}

    // The stream the sounds are drawn from, shared by every actor; tests seed it.
    static void SeedRandomStream(uint32_t seed);

    const std::vector<StepsSounds>& GetStepsSounds() const { return m_stepsSounds; }
    int GetDefaultEntry() const { return m_defaultEntry; }
    int GetCurrentSurface() const { return m_currentSurface; }

private:
    void Play(EList list);

    std::vector<StepsSounds> m_stepsSounds;
    // The entry of surface 1, else 0: the entry of a surface without one of its own.
    int m_defaultEntry = 0;
    int m_lastStepIndex = -1;
    int m_currentSurface = -1;
};
