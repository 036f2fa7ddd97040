// The pause screen's cheats page, built only while the developer cheats are on: invulnerability, the
// frame-rate overlay, a restart from the checkpoint, a jump to the level's last checkpoint and winning the
// mission at once.
#include "Screens/CPauseMenuState.h"

#include "Game/CGame.h"
#include "Game/GameSaves.h"
#include "HUD/CButtonSpr.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Menu/CButtonList.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Screens/CGameSettings.h"
#include "Screens/CGameplayState.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMissionCompleteState.h"
#include "Screens/ChatboardDialog.h"

#include <bit>
#include <memory>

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

// The level's last checkpoint: the highest section bit any zone belongs to, and the first spawn point of the
// last zone (in list order) that belongs to it and has one. No spawn point: no such checkpoint.
struct SLastCheckpoint {
    uint32_t sectionBit = 0;
    CSpawnPointObject* spawnPoint = nullptr;
};

SLastCheckpoint FindLastCheckpoint(CZoneManager& zones) {
    uint32_t sections = 0;
    for (const CZone* zone : zones.GetZones()) {
        sections |= static_cast<uint32_t>(zone->GetTemplate().levelSplit.splitMask);
    }
    SLastCheckpoint last;
    if (sections == 0) {
        return last;
    }
    last.sectionBit = std::bit_floor(sections);
    const std::vector<CZone*>& list = zones.GetZones();
    for (auto zone = list.rbegin(); zone != list.rend(); ++zone) {
        const auto mask = static_cast<uint32_t>((*zone)->GetTemplate().levelSplit.splitMask);
        if ((mask & last.sectionBit) != 0 && !(*zone)->GetSpawnPoints().empty()) {
            last.spawnPoint = (*zone)->GetSpawnPoints().front();
            break;
        }
    }
    return last;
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
        m_cheats.lastCheckpoint = addRow(CHEAT_LAST_CHECKPOINT);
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
    } else if (activated(m_cheats.lastCheckpoint)) {
        JumpToLastCheckpoint();
    } else if (activated(m_cheats.completeMission)) {
        CGame* game = GetGameIfCreated();
        if (game != nullptr) {
            // The pause screen goes; nothing of it is touched after.
            CStateStack& stack = game->GetStateStack();
            stack.PopState();
            stack.PushState(new CMissionCompleteState());
        }
    }
}

void CPauseMenuState::JumpToLastCheckpoint() {
    CLevel* level = GetLevel();
    CGame* game = GetGameIfCreated();
    if (level == nullptr || game == nullptr) {
        return;
    }
    const SLastCheckpoint last = FindLastCheckpoint(*level->GetZoneManager());
    if (last.spawnPoint == nullptr || (level->GetLevelSplitMask() & last.sectionBit) != 0) {
        return;
    }
    // The level is read again with that section, the player placed at the spawn point with the weapon in hand.
    const int32_t spawnPointId = last.spawnPoint->GetId();
    auto loading = std::make_unique<CLoadingState>(level->GetLevelName() + ".lvc", last.sectionBit, spawnPointId);
    vantor::core::quaternion rotation;
    last.spawnPoint->GetRotationQuat(rotation);
    const PlayerComponent* player = level->GetPlayerComponent();
    const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    loading->KeepPlayerPlacement(last.spawnPoint->GetPosition(), rotation,
                                 weapons != nullptr ? weapons->GetCurrentIndex() : 0);
    // A resumed game reads the section too, and continues at the spawn point.
    SaveProfileValue(static_cast<int32_t>(last.sectionBit));
    level->SetCheckpointNumber(spawnPointId);
    game->SaveCheckpoint();
    level->SetPostEffectParameter(0.0f);
    // The pause screen and the level's state make way for the loading at the frame's safe point, where the old
    // level is no longer in use.
    game->GetStateStack().RequestReplace(loading.release(), CGameplayState::kTypeId);
}
