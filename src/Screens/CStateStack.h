#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class gxGameState;

// The stack of screens and game states (at most 12), a plain member of the application object. It
// owns its states: a state leaves it by its Exit followed by its destruction. Only the top state is
// updated, painted and sent commands. Every change stores the change stamp ((frame counter + 1) mod
// 512) and drops the touches that were queued for the old screen. A null state, a pop or change on an
// empty stack and a pop toward a kind the stack lacks are logged and change nothing. Game thread only.
class CStateStack {
public:
    static constexpr int kCapacity = 12;

    CStateStack() = default;
    CStateStack(const CStateStack&) = delete;
    CStateStack& operator=(const CStateStack&) = delete;
    ~CStateStack();

    // Resets the touch controls of the current top and suspends it, links the new state to it and enters
    // the new state; a negative Enter clears the whole stack. A state pushed on a full stack is deleted.
    void PushState(gxGameState* state);
    // Exits and deletes the top, resumes the new top, drops the queued touches, then resets the new top's
    // touch controls.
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
    // Exits and deletes states from the top until the top is of that type; the uncovered states are
    // neither resumed nor reset.
    void PopToKind(int kind);

    // Runs the top state's Update (the application's call each frame) and answers the state updated, or
    // null on an empty stack. A state that leaves the stack meanwhile is exited at once and destroyed when
    // the update has returned, so the updating state and those below it outlive their own calls.
    gxGameState* UpdateTop();
    // One more update of the top state: at once, or, asked while an update runs, once it has returned.
    void UpdateTopAgain();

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
    // "[states] top N" with the first type id the new top answers.
    void LogNewTop() const;
    // Deletes a state that left the stack, or keeps it for the end of the running update.
    void Destroy(gxGameState* state);
    void DestroyDeferred();

    struct SRequest {
        std::unique_ptr<gxGameState> state;
        int replaceKind = -1; // -1: a push
    };

    gxGameState* m_states[kCapacity] = {};
    std::vector<SRequest> m_requests;
    std::vector<gxGameState*> m_deferred;
    int m_updateDepth = 0;
    int m_extraUpdates = 0;
    gxGameState* m_replaced = nullptr;
    int m_top = -1;
    int32_t m_changeStamp = 0;
    uint32_t m_changeCount = 0;
};
