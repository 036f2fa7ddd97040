#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class gxGameState;

// The stack of screens and game states (at most 12), a plain member of the application object. It
// owns its states: a state leaves it by its Exit followed by its destruction. Only the top state is
// updated, painted and sent commands. Every change stores the change stamp ((frame counter + 1) mod
// 512) and drops the touches that were queued for the old screen. Game thread only.
class CStateStack {
public:
    static constexpr int kCapacity = 12;

    CStateStack() = default;
    CStateStack(const CStateStack&) = delete;
    CStateStack& operator=(const CStateStack&) = delete;
    ~CStateStack();

    // Suspends the current top, links the new state to it and enters the new state; a negative Enter
    // clears the whole stack.
    void PushState(gxGameState* state);
    // Exits and deletes the top, then resumes the new top. Nothing on an empty stack.
    void PopState();
    // Exits the top and puts the new state in its place without Suspend or previous-state link; with
    // deleteNow false the old state stays, undestroyed, as the replaced state.
    void ChangeState(gxGameState* state, bool deleteNow);
    // Exits and deletes every state from the top down.
    void Clear();

    gxGameState* GetTop() const { return m_top >= 0 ? m_states[m_top] : nullptr; }
    int GetTopIndex() const { return m_top; }
    gxGameState* GetReplacedState() const { return m_replaced; }
    // 1 when a state on the stack, from the bottom up, is of that type.
    int ContainsKind(int kind) const;
    // Exits and deletes states from the top until the top is of that type.
    void PopToKind(int kind);

    // Changes asked for while a state runs (a level script that restarts its level from inside the level's
    // update): kept, owned, until ApplyRequested carries them out in order at the frame's safe point. A push
    // pushes the state; a replacement pops down to the first state of the kind and puts the new state in its
    // place, deleting the old one (with no such state the new one is pushed on what remains).
    void RequestPush(gxGameState* state);
    void RequestReplace(gxGameState* state, int kind);
    void ApplyRequested();
    bool HasRequests() const { return !m_requests.empty(); }

    // Stores the change stamp without changing the stack.
    void MarkChanged();
    int32_t GetChangeStamp() const { return m_changeStamp; }
    // Grows with every change of the stack (and every MarkChanged): a touch handed to the top state's
    // controls stops being handed out once it moved.
    uint32_t GetChangeCount() const { return m_changeCount; }
    void SetChangeStamp(int32_t stamp) { m_changeStamp = stamp; }
    // Drops every touch queued and not yet dispatched.
    void DiscardPendingTouches();

private:
    void EnterTop();

    struct SRequest {
        std::unique_ptr<gxGameState> state;
        int replaceKind = -1; // -1: a push
    };

    gxGameState* m_states[kCapacity] = {};
    std::vector<SRequest> m_requests;
    gxGameState* m_replaced = nullptr;
    int m_top = -1;
    int32_t m_changeStamp = 0;
    uint32_t m_changeCount = 0;
};
