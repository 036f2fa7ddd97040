#include "Screens/CStateStack.h"

#include "Game/CGame.h"
#include "HUD/TouchEventRing.h"
#include "Screens/gxGameState.h"

#include "bkf/DebugOutput.h"

namespace {

// The type ids are small integers; a state answering none logs 0.
constexpr int kHighestTypeId = 127;

int FirstTypeId(const gxGameState& state) {
    for (int typeId = 1; typeId <= kHighestTypeId; ++typeId) {
        if (state.IsType(typeId)) {
            return typeId;
        }
    }
    return 0;
}

} // namespace

void CStateStack::LogNewTop() const {
    if (const gxGameState* top = GetTop()) {
        bkf::Printf("[states] top %d", FirstTypeId(*top));
    }
}

CStateStack::~CStateStack() {
    while (m_top >= 0) {
        delete m_states[m_top];
        m_states[m_top--] = nullptr;
    }
    delete m_replaced;
    DestroyDeferred();
}

void CStateStack::PushState(gxGameState* state) {
    if (state == nullptr) {
        bkf::Printf("[screens] push of no state ignored");
        return;
    }
    if (m_top + 1 >= kCapacity) {
        // The stack owns what it is handed: a state it cannot take is not left to leak.
        bkf::Printf("[screens] stack full (%d states): pushed state dropped", kCapacity);
        delete state;
        return;
    }
    gxGameState* covered = GetTop();
    if (covered != nullptr) {
        covered->ResetTouchListeners();
        covered->Suspend();
    }
    state->SetPreviousState(covered);
    m_states[++m_top] = state;
    EnterTop();
}

void CStateStack::PopState() {
    if (m_top < 0) {
        bkf::Printf("[screens] pop on an empty stack ignored");
        return;
    }
    gxGameState* state = m_states[m_top];
    state->Exit();
    m_states[m_top--] = nullptr;
    Destroy(state);
    MarkChanged();
    gxGameState* top = GetTop();
    LogNewTop();
    if (top != nullptr) {
        top->Resume();
    }
    DiscardPendingTouches();
    if (top != nullptr) {
        top->ResetTouchListeners();
    }
}

void CStateStack::ChangeState(gxGameState* state, bool deleteNow) {
    if (state == nullptr || m_top < 0) {
        bkf::Printf("[screens] change %s ignored", state == nullptr ? "to no state" : "on an empty stack");
        delete state;
        return;
    }
    gxGameState* old = m_states[m_top];
    if (m_replaced != nullptr) {
        Destroy(m_replaced);
    }
    m_replaced = old;
    old->Exit();
    m_states[m_top--] = nullptr;
    if (deleteNow) {
        Destroy(old);
        m_replaced = nullptr;
    }
    m_states[++m_top] = state;
    EnterTop();
}

void CStateStack::EnterTop() {
    MarkChanged();
    LogNewTop();
    if (m_states[m_top]->Enter() < 0) {
        Clear();
    }
    DiscardPendingTouches();
}

void CStateStack::Clear() {
    while (m_top >= 0) {
        gxGameState* state = m_states[m_top];
        state->Exit();
        Destroy(state);
        m_states[m_top--] = nullptr;
    }
    MarkChanged();
    DiscardPendingTouches();
}

int CStateStack::ContainsKind(int kind) const {
    for (int index = 0; index <= m_top; ++index) {
        if (m_states[index]->IsType(kind)) {
            return 1;
        }
    }
    return 0;
}

void CStateStack::PopToKind(int kind) {
    // Popping toward a kind that is not there would empty the whole stack.
    if (ContainsKind(kind) == 0) {
        bkf::Printf("[screens] no state of kind %d to pop to: stack left as it is", kind);
        return;
    }
    while (!m_states[m_top]->IsType(kind)) {
        gxGameState* state = m_states[m_top];
        state->Exit();
        m_states[m_top--] = nullptr;
        Destroy(state);
    }
    MarkChanged();
    LogNewTop();
    DiscardPendingTouches();
}

gxGameState* CStateStack::UpdateTop() {
    gxGameState* top = GetTop();
    if (top == nullptr) {
        return nullptr;
    }
    ++m_updateDepth;
    top->Update();
    // Extra updates asked meanwhile run now, each on the top of the moment; those they ask for in turn wait
    // for the next frame's update, so that a script asking on every update cannot hold the frame.
    if (m_updateDepth == 1 && m_extraUpdates > 0) {
        const int extra = m_extraUpdates;
        m_extraUpdates = 0;
        for (int i = 0; i < extra; ++i) {
            if (gxGameState* current = GetTop()) {
                current->Update();
            }
        }
    }
    if (--m_updateDepth == 0) {
        DestroyDeferred();
    }
    return top;
}

void CStateStack::UpdateTopAgain() {
    if (m_updateDepth > 0) {
        ++m_extraUpdates;
        return;
    }
    UpdateTop();
}

void CStateStack::Destroy(gxGameState* state) {
    // A state that leaves while an update runs may be the one running (or below it): it is exited now and
    // destroyed once the update has returned.
    if (m_updateDepth > 0) {
        m_deferred.push_back(state);
        return;
    }
    delete state;
}

void CStateStack::DestroyDeferred() {
    std::vector<gxGameState*> states;
    states.swap(m_deferred);
    for (gxGameState* state : states) {
        delete state;
    }
}

void CStateStack::RequestPush(gxGameState* state) {
    if (state != nullptr) {
        m_requests.push_back({std::unique_ptr<gxGameState>(state), -1});
    }
}

void CStateStack::RequestReplace(gxGameState* state, int kind) {
    if (state != nullptr) {
        m_requests.push_back({std::unique_ptr<gxGameState>(state), kind});
    }
}

void CStateStack::ApplyRequested() {
    // A state entered here may ask again; those requests wait for the next safe point.
    std::vector<SRequest> requests;
    requests.swap(m_requests);
    for (SRequest& request : requests) {
        if (request.replaceKind < 0 || ContainsKind(request.replaceKind) == 0) {
            PushState(request.state.release());
            continue;
        }
        PopToKind(request.replaceKind);
        ChangeState(request.state.release(), true);
    }
}

void CStateStack::MarkChanged() {
    ++m_changeCount;
    const CGame* game = GetGameIfCreated();
    m_changeStamp = ((game != nullptr ? game->GetFrameCounter() : 0) + 1) % 512;
}

void CStateStack::DiscardPendingTouches() {
    FlushTouchEvents();
}
