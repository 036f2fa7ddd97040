// The host's killchain awards: once a frame every player whose kill streak (with perk 15's head start) reaches a
// selected killchain's requirement gets it, and every player hears of it (message 162, kind 10 + killchain).
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPLoadout.h"

namespace {

constexpr int32_t kPerkStreakStart = 15;
// i7: the streak perk 15 starts with.
constexpr size_t kStreakStartValue = 3;
// The killchain's index is added to this base, so killchain 2 is announced as kind 12.
constexpr int32_t kKillchainAwardKind = 10;

} // namespace

// Checks the requirements afresh on each call instead of reacting to single kills, so the active
// flag is what keeps an award from repeating. Co-op (mode 7) and matches with killchains off give
// none.
void GameMpManager::MP_ServerUpdateKillchains() {
    if (!IsServer() || IsGameMode7() || !m_killchainsOn) {
        return;
    }
    for (MpPlayer& player : m_players) {
        if (!player.active || player.gameObject == nullptr) {
            continue;
        }
        auto* chains = dynamic_cast<CMPKillchainsComponent*>(player.gameObject->GetComponent(CMPKillchainsComponent::kTypeId));
        // The exact size is required because the loop below indexes this data up to
        // kKillchainCount.
        if (chains == nullptr || chains->GetKillchainsData().size() != CMPKillchainsComponent::kKillchainCount) {
            continue;
        }
        const auto* loadout =
            dynamic_cast<const CMPLoadoutComponent*>(player.gameObject->GetComponent(CMPLoadoutComponent::kTypeId));
        // The loadout's own data comes first, then the shared template; if neither is there, the
        // head start is 0.
        const CComponentMPLoadout* rules =
            loadout == nullptr ? nullptr
            : loadout->GetLoadoutData() != nullptr
                ? loadout->GetLoadoutData()
                : ComponentDataCast<CComponentMPLoadout>(GetManagerData(kLoadoutTemplate, CComponentMPLoadout::kTypeId));
        const int32_t headStart =
            loadout != nullptr && rules != nullptr && loadout->HasPerk(kPerkStreakStart) ? rules->values3[kStreakStartValue] : 0;
        for (int chain = 0; chain < CMPKillchainsComponent::kKillchainCount; ++chain) {
            // With a head start of 2 and a streak of 3, a requirement of 5 is met. A requirement
            // of 0 or less is skipped, as any streak would reach it.
            const int32_t required = chains->GetKillchainsData()[static_cast<size_t>(chain)].killCount;
            if (!player.HasEffectBit(chain) || chains->IsKillchainActive(chain) || required <= 0 ||
                headStart + player.killStreak < required) {
                continue;
            }
            // Set before the message goes out; the loop then continues, so one player can earn
            // several killchains in the same pass.
            chains->SetKillchainActive(chain, true);
            MP_ServerSendConsumableUse(player.playerIndex, kKillchainAwardKind + chain);
        }
    }
}
