#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>
#include <vector>

class CAnimationComponent;
class CComponentStateSet;
struct CContainerState;

// The behaviour of component type id 14: the state machine through which game code animates an
// object. Its data lists named states; a state plays a clip variant on a layer, counts its repeats when
// the clip ends, then tells its state-end listeners (message 17 with {layer}) and moves on to its next
// state. So far it runs layer 0 of the object's animation player and hands game track events to its
// track-event listeners (message 9 with {event, parameter}); blenders, sounds, effects and the timing
// of track events come with the character animation.
class CStatesSetComponent : public IComponent {
public:
    // Message 17's parameter block.
    struct SStateEnd {
        int32_t layer;
    };
    // Message 9's parameter block: a game track event of a playing state.
    struct STrackEvent {
        int32_t event;
        int32_t parameter;
    };
    static constexpr int kMessageClipEnd = 0;
    static constexpr int kMessageTrackEvent = 9;
    static constexpr int kMessageStateEnd = 17;
    static constexpr int kLayerCount = 1;

    explicit CStatesSetComponent(CGameObject* owner);
    ~CStatesSetComponent() override;
    static IComponent* Create(CGameObject* owner) { return new CStatesSetComponent(owner); }

    void Init() override;
    // Back to the default state on layer 0.
    void OnNodesChanged() override;
    void Update(int /*elapsedMs*/) override {}
    // 0: a layer's clip ended ({clip, layer}); 18: the script commands "open" and "close".
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_STATE_SET; }

    // Switches a layer to a state row; nothing for a row or layer out of range. Flags 0 or 1 restart the
    // clip; with flag 2 a same-named clip still playing continues. A variant below 0 lets the state choose.
    void SetState(int layer, int row, uint32_t flags, int variant);
    // The first row whose name matches without regard to case and, with a filter, whose state id equals
    // filter[0] and value filter[1] (-1 matches anything); -1 when none.
    int FindState(const char* name, const int32_t* filter = nullptr) const;
    int GetCurrentState(int layer) const;
    int GetPreviousState(int layer) const;
    // The state id (the designer's index) of the current or previous state; -1 without one.
    int GetCurrentStateId(int layer) const;
    int GetPreviousStateId(int layer) const;
    // The next-state row of the current state; -1 without one.
    int GetCurrentStateNext(int layer) const;
    const CContainerState* GetState(int row) const;
    int GetStateCount() const;

    // The state of a layer has come to the end of its clip (what the animation player reports).
    void OnClipEnd(int layer);
    // Hands a game track event of the playing state to the enabled track-event listeners.
    void FireTrackEvent(int32_t event, int32_t parameter);

    CListenerSet& GetTrackEventListeners() { return m_trackEventListeners; }
    CListenerSet& GetStateEndListeners() { return m_stateEndListeners; }

private:
    struct TLayerState {
        int32_t current = -1;
        int32_t previous = -1;
        int32_t variant = -1;
        int32_t clip = -1;
        int32_t repeatsLeft = 0;
        bool changed = false;
    };

    const CComponentStateSet* GetStateData() const;
    static int StateId(const CComponentStateSet* data, int row);

    CListenerSet m_trackEventListeners;
    CListenerSet m_stateEndListeners;
    TLayerState m_layers[kLayerCount];
    std::vector<int32_t> m_cycleCounters;
};
