// The local player's reward and perk icons in two arcs at the top of the screen, and the perks shown above
// the players' heads, in a multiplayer game.
#include "HUD/CInGameInterface.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"
#include "Render/CVeskSceneManager.h"

#include <algorithm>
#include <array>

namespace {

// Collects the local player's active effects into two short icon lists and paints them as mirrored
// arcs, and separately paints perk icons over the players' projected heads. UpdateStatusIcons
// rebuilds the lists in m_state from the player's components and counters; DrawStatusIcons only
// reads them, so the icons are as fresh as the last update. Both painters borrow the same cached
// sheet and change its scale for a while. They must put it back, because each takes the scale it
// finds as its base.
constexpr const char* kIconsSheet = "game_actions_icons.bsprite";
constexpr size_t kMaxStatusIcons = 5;
constexpr int32_t kKillchainFrames[4] = {15, 14, 13, 12};
constexpr int32_t kPerk12Frame = 16;
constexpr int32_t kPerkTimerFrame = 12;
constexpr int32_t kLowHealthFrame = 17;
constexpr int32_t kBonusFrame = 20;
constexpr int32_t kShieldFrame = 19;
constexpr int32_t kRewardFrames[3] = {18, 42, 43};
constexpr int32_t kPerk12 = 12;

// The icon slots of the 480 x 320 design, and the fixed pixels of a 1280-wide second display.
struct SIconSlot {
    int32_t x;
    int32_t y;
};
constexpr std::array<SIconSlot, kMaxStatusIcons> kDesignSlots = {
    {{380, 16}, {346, 25}, {314, 30}, {282, 35}, {255, 40}}};
constexpr std::array<SIconSlot, kMaxStatusIcons> kSecondDisplaySlots = {
    {{930, 46}, {870, 56}, {810, 66}, {750, 75}, {690, 84}}};
constexpr int32_t kSecondDisplayWidth = 1280;

// Perks above the heads: 45 pixels apart, 50 pixels over the head's point.
constexpr int32_t kPerkSpacing = 45;
constexpr int32_t kPerkRowCentre = 22;
constexpr int32_t kPerkLift = 50;

// Without a game this is 0, the same value as for the first display.
int32_t DisplayPass() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetRenderedDisplay() : 0;
}

// The newest icon goes first; a full list or a frame already shown takes nothing.
void AddStatusIcon(std::vector<SStatusIcon>& icons, int32_t frame) {
    if (icons.size() >= kMaxStatusIcons ||
        std::any_of(icons.begin(), icons.end(), [frame](const SStatusIcon& icon) { return icon.frame == frame; })) {
        return;
    }
    icons.insert(icons.begin(), SStatusIcon{frame});
}

// The frame of a perk type above a head; -1 for types without a picture.
int32_t PerkFrame(int32_t type) {
    switch (type) {
    case 1:
        return 29;
    case 2:
        return 31;
    case 10:
        return 18;
    case 11:
        return 30;
    case 13:
        return 19;
    default:
        return -1;
    }
}

} // namespace

// The icon swells and shrinks again within its first 150 ms: ages 50 and 125 both give 1.5.
// Negative ages and those past the pop give 1.
float CInGameInterface::PerkPopScale(int32_t ageMs) {
    const auto t = static_cast<float>(ageMs);
    if (ageMs >= 0 && ageMs <= 99) {
        return 1.0f + t / 100.0f;
    }
    if (ageMs >= 101 && ageMs <= 149) {
        return 2.0f - (t - 100.0f) / 50.0f;
    }
    return 1.0f;
}

void CInGameInterface::UpdateStatusIcons() {
    // Both lists are emptied before the early return, so a dead or missing player leaves no old
    // icons behind.
    m_state.leftIcons.clear();
    m_state.rightIcons.clear();
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    MpPlayer* me = session != nullptr ? session->GetMyMpPlayer() : nullptr;
    CGameObject* object = me != nullptr ? me->gameObject : nullptr;
    if (object == nullptr || object->IsDead()) {
        return;
    }
    std::vector<SStatusIcon>& left = m_state.leftIcons;
    std::vector<SStatusIcon>& right = m_state.rightIcons;
    const auto* killchains =
        static_cast<const CMPKillchainsComponent*>(object->GetComponent(CMPKillchainsComponent::kTypeId));
    // Counted downwards because new icons go to the front: with all four present, the list reads
    // 15, 14, 13, 12, starting with killchain 0.
    for (int32_t index = 3; index >= 0; --index) {
        if ((killchains != nullptr && killchains->IsKillchainActive(index)) || me->killchainStock[index] >= 1) {
            AddStatusIcon(left, kKillchainFrames[index]);
        }
    }
    if (const auto* loadout =
            static_cast<const CMPLoadoutComponent*>(object->GetComponent(CMPLoadoutComponent::kTypeId))) {
        // The left list can have more candidates than its five places, so the order of these
        // checks decides who gets in. With four killchains and perk 12 it is full at 16, 15, 14,
        // 13, 12, and the low-health and reward icons are turned away.
        if (loadout->HasPerk(kPerk12)) {
            AddStatusIcon(left, kPerk12Frame);
        }
        // This frame is also that of killchain 3, so when both apply a single icon stands for
        // them.
        if (loadout->IsPerkTimerRunning()) {
            AddStatusIcon(left, kPerkTimerFrame);
        }
        const float maximum = object->GetMaxHealth();
        // The threshold is a percentage: with a threshold of 25, health 20 of 100 gives 0.2
        // against 0.25 and the icon shows. Testing the maximum first avoids a division by zero.
        if (loadout->HasPerk(CMPLoadoutComponent::kLowHealthPerk) && maximum > 0.0f &&
            object->GetHealth() / maximum < loadout->GetLowHealthThreshold() / 100.0f) {
            AddStatusIcon(left, kLowHealthFrame);
        }
    }
    const auto* player = static_cast<const PlayerComponent*>(object->GetComponent(COMPONENT_PLAYER));
    if (player != nullptr && player->GetBonusCounter() >= 1) {
        AddStatusIcon(right, kBonusFrame);
    }
    if (me->HasShield()) {
        AddStatusIcon(right, kShieldFrame);
    }
    if (me->rewardCounters[0] >= 1) {
        AddStatusIcon(right, kRewardFrames[0]);
    }
    // Counter 0 belongs to the right arc, while 1 and 2 join the left one and compete for its last
    // places.
    for (int counter = 1; counter < 3; ++counter) {
        if (me->rewardCounters[counter] >= 1) {
            AddStatusIcon(left, kRewardFrames[counter]);
        }
    }
}

void CInGameInterface::DrawStatusIcons() {
    CSprite* sheet = CSpriteManager::GetCachedSprite(kIconsSheet);
    const int32_t pass = DisplayPass();
    // With a second display attached the icons show there only.
    if (sheet == nullptr || (GetVideoDriverTier() >= 2 && pass == 0)) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    // The fixed slots hold for a second display of exactly this width; any other size uses the
    // scaled design slots.
    const bool secondDisplay = width == kSecondDisplayWidth && pass != 0;
    const float base = sheet->GetUniformScale();
    // The fixed slots are in real pixels, so the pictures are drawn unscaled to match their
    // spacing.
    if (secondDisplay) {
        sheet->SetScale(1.0f, 1.0f);
    }
    const auto place = [&](size_t slot) {
        if (secondDisplay) {
            return kSecondDisplaySlots[slot];
        }
        return SIconSlot{LayoutToScreenX(kDesignSlots[slot].x),
                         static_cast<int32_t>(GetLayoutScaleY() * static_cast<float>(kDesignSlots[slot].y))};
    };
    constexpr int kOpaque = 255;
    for (size_t slot = 0; slot < m_state.leftIcons.size() && slot < kMaxStatusIcons; ++slot) {
        const SIconSlot at = place(slot);
        // Measuring from the right edge mirrors the slot: at a width of 480, slot 0 lands at 100
        // on the left and at 380 on the right. Later slots move towards the middle and downwards.
        sheet->PaintFrame(m_state.leftIcons[slot].frame, static_cast<float>(width - at.x), static_cast<float>(at.y), 0,
                          kOpaque);
    }
    for (size_t slot = 0; slot < m_state.rightIcons.size() && slot < kMaxStatusIcons; ++slot) {
        const SIconSlot at = place(slot);
        sheet->PaintFrame(m_state.rightIcons[slot].frame, static_cast<float>(at.x), static_cast<float>(at.y), 0,
                          kOpaque);
    }
    if (secondDisplay) {
        sheet->SetScale(base, base);
    }
}

void CInGameInterface::DrawPlayerPerkIcons() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CSprite* sheet = CSpriteManager::GetCachedSprite(kIconsSheet);
    const auto* scene = dynamic_cast<const CVeskSceneManager*>(GetSceneManager());
    if (session == nullptr || sheet == nullptr || scene == nullptr) {
        return;
    }
    const float base = sheet->GetUniformScale();
    const std::vector<MpPlayer>& players = session->GetPlayers();
    for (size_t slot = 0; slot < players.size(); ++slot) {
        const MpPlayer& player = players[slot];
        if (!session->IsPlayerActive(static_cast<int32_t>(slot)) || player.visiblePerks.empty() ||
            player.gameObject == nullptr) {
            continue;
        }
        vantor::core::vector3df head = player.gameObject->GetPosition();
        // The object's position is raised by its collision height to reach the head before
        // projection.
        head.Z += player.gameObject->GetCollisionHeight();
        int32_t x = 0;
        int32_t y = 0;
        if (!scene->ProjectToScreen(head, x, y)) {
            continue;
        }
        // Centres the row on the head: one perk starts at 0, two at -23 and 22, three at -45, 0
        // and 45.
        int32_t offset = kPerkRowCentre - static_cast<int32_t>(player.visiblePerks.size()) * kPerkSpacing / 2;
        for (const MpPlayer::PerkVisible& perk : player.visiblePerks) {
            const int32_t frame = PerkFrame(perk.type);
            if (frame >= 0) {
                // The age is the time already elapsed, so the pop plays when the perk appears.
                const float pop = PerkPopScale(perk.totalMs - perk.remainingMs);
                sheet->SetScale(base * pop, base * pop);
                sheet->PaintFrame(frame, static_cast<float>(x + offset), static_cast<float>(y - kPerkLift), 0, 255);
                // Restored after each icon, so the next one and other users of the sheet start
                // from the normal scale.
                sheet->SetScale(base, base);
            }
            // Advances for types without a picture too; they were counted in the row's width and
            // leave a gap.
            offset += kPerkSpacing;
        }
    }
}
