// The pause screen's cheats page, built only while the developer cheats are on: invulnerability, the
// frame-rate overlay, a restart from the checkpoint and winning the mission at once.
#include "Screens/CPauseMenuState.h"

#include "Game/CGame.h"
#include "HUD/CButtonSpr.h"
#include "Level/CLevel.h"
#include "Menu/CButtonList.h"
#include "Screens/CGameSettings.h"
#include "Screens/CMissionCompleteState.h"
#include "Screens/ChatboardDialog.h"

namespace {

constexpr int32_t kCheatFrame = 29;
constexpr int32_t kCheatSoundKind = 6;
constexpr int32_t kInvulnerableOnLabel = 337;
constexpr int32_t kInvulnerableOffLabel = 338;
constexpr int32_t kOverlayOnLabel = 349;
constexpr int32_t kOverlayOffLabel = 350;

int32_t InvulnerableLabel(bool on) {
    return on ? kInvulnerableOnLabel : kInvulnerableOffLabel;
}

int32_t OverlayLabel(bool on) {
    return on ? kOverlayOnLabel : kOverlayOffLabel;
}

} // namespace

void CPauseMenuState::BuildCheatsPage() {
    CButtonList* list = MakePageList(PAGE_CHEATS, m_layout.pageClip);
    int32_t y = m_layout.listY;
    const auto addRow = [&](int32_t label) {
        CButtonSpr* button = AddCommandButton(*list, m_layout.listX, y, label, kCheatFrame, kCheatSoundKind);
        y += m_layout.rowStep;
        return button;
    };
    const CGameSettings* settings = CGameSettings::Get();
    if (!IsSession() && settings != nullptr) {
        m_cheats.invulnerable = addRow(InvulnerableLabel(settings->invulnerable));
    }
    m_cheats.frameRate = addRow(OverlayLabel(g_showFrameRate));
    if (!IsSession()) {
        m_cheats.restartCheckpoint = addRow(CHEAT_RESTART_CHECKPOINT);
        m_cheats.completeMission = addRow(CHEAT_COMPLETE_MISSION);
    }
}

void CPauseMenuState::UpdateCheatsPage() {
    GetPageList(PAGE_CHEATS)->Update();
    const auto activated = [](const CButton* button) { return button != nullptr && button->IsActivated(); };
    if (activated(m_cheats.frameRate)) {
        g_showFrameRate = !g_showFrameRate;
        m_cheats.frameRate->SetTextId(OverlayLabel(g_showFrameRate));
        return;
    }
    if (IsSession()) {
        return;
    }
    if (activated(m_cheats.invulnerable)) {
        if (CGameSettings* settings = CGameSettings::Get()) {
            settings->invulnerable = !settings->invulnerable;
            m_cheats.invulnerable->SetTextId(InvulnerableLabel(settings->invulnerable));
        }
    } else if (activated(m_cheats.restartCheckpoint)) {
        if (CLevel* level = GetLevel()) {
            level->RestartLevel(true);
        }
    } else if (activated(m_cheats.completeMission)) {
        CGame* game = GetGameIfCreated();
        if (game != nullptr) {
            // The pause screen goes; nothing of it is touched after.
            CStateStack& stack = game->GetStateStack();
            stack.PopState();
            stack.PushState(new CMissionCompleteState(""));
        }
    }
}
