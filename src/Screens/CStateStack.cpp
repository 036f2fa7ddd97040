#include "Screens/CStateStack.h"

#include "Game/CGame.h"
#include "HUD/TouchEventRing.h"
#include "Screens/gxGameState.h"

CStateStack::~CStateStack() {
    while (m_top >= 0) {
        delete m_states[m_top];
        m_states[m_top--] = nullptr;
    }
    delete m_replaced;
}

void CStateStack::PushState(gxGameState* state) {
    if (state == nullptr || m_top + 1 >= kCapacity) {
        return;
    }
    gxGameState* covered = GetTop();
    if (covered != nullptr) {
        covered->Suspend();
    }
    state->SetPreviousState(covered);
    m_states[++m_top] = state;
    EnterTop();
}

void CStateStack::PopState() {
    if (m_top < 0) {
        return;
    }
    gxGameState* state = m_states[m_top];
    state->Exit();
    m_states[m_top--] = nullptr;
    delete state;
    MarkChanged();
    if (gxGameState* top = GetTop()) {
        top->Resume();
    }
    DiscardPendingTouches();
}

void CStateStack::ChangeState(gxGameState* state, bool deleteNow) {
    if (state == nullptr) {
        return;
    }
    if (m_top >= 0) {
        gxGameState* old = m_states[m_top];
        delete m_replaced;
        m_replaced = old;
        old->Exit();
        m_states[m_top--] = nullptr;
        if (deleteNow) {
            delete old;
            m_replaced = nullptr;
        }
    }
    m_states[++m_top] = state;
    EnterTop();
}

void CStateStack::EnterTop() {
    MarkChanged();
    if (m_states[m_top]->Enter() < 0) {
        Clear();
        return;
    }
    DiscardPendingTouches();
}

void CStateStack::Clear() {
    while (m_top >= 0) {
        gxGameState* state = m_states[m_top];
        state->Exit();
        delete state;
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
    while (m_top >= 0 && !m_states[m_top]->IsType(kind)) {
        gxGameState* state = m_states[m_top];
        state->Exit();
        delete state;
        m_states[m_top--] = nullptr;
    }
    MarkChanged();
    DiscardPendingTouches();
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
