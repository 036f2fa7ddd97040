/*
 * Recognises a double tap by game-clock times while posting the stick's moves and releases.
 * OnPress stores the times, OnRelease judges and clears a complete pair, and zero marks a tap as
 * not recorded.
 */
#include "HUD/CDoubleTapStick.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Game/CGame.h"
#include "HUD/ControlEvents.h"

namespace {

int32_t GameClock() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetGameTime() : 0;
}

} // namespace

CDoubleTapStick::CDoubleTapStick(int32_t x, int32_t y) : CVirtualStick(x, y) {}

void CDoubleTapStick::OnPress() {
    const int32_t now = GameClock();
    if (m_firstTapTime != 0) {
        // The second press keeps both times even when late: the release decides.
        m_secondTapTime = now;
        if (now - m_firstTapTime <= kDoubleTapMs) {
            return;
        }
    }
    // A press more than 200 ms after the first starts a new pair: presses at 1000 and 1300 leave
    // 1300 as the first and no second.
    m_firstTapTime = now;
    m_secondTapTime = 0;
}

void CDoubleTapStick::OnDrag() {
    PostStickMove(EVENT_STICK_MOVE_4);
    m_flick.OnDrag(m_drag.y);
}

void CDoubleTapStick::OnRelease() {
    PostControlEvent(EvStickReleased(EVENT_STICK_RELEASED_2));
    if (m_firstTapTime != 0 && m_secondTapTime != 0) {
        if (GameClock() - m_secondTapTime < kDoubleTapMs && m_secondTapTime - m_firstTapTime < kDoubleTapMs) {
            PostControlEvent(EvDoubleTap());
        }
        m_firstTapTime = 0;
        m_secondTapTime = 0;
    }
    m_flick.OnRelease();
}
