// The loadout perks of one bullet hit on a player, as the host applies them: extra damage, the attacker's heal,
// the low-health bonus, the damage over time and the timed effect the hit starts, the victim's dodge and the hit
// from behind. Every roll draws from the game's seeded generator, so the same seed gives the same damage.
#include "Multiplayer/GameMpManager.h"

#include "Math/GameRandom.h"
#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Progress/CConsumableInventory.h"

#include <algorithm>

namespace {

// The perks and the loadout parameters (f0..f14, i0..i3) each one reads.
constexpr int32_t kPerkExtraDamage = 1;
constexpr int32_t kPerkHeal = 2;
constexpr int32_t kPerkLowHealth = 4;
constexpr int32_t kPerkDamageOverTime = 10;
constexpr int32_t kPerkBehind = 11;
constexpr int32_t kPerkTimedEffect = 13;
constexpr int32_t kPerkDodge = 14;
constexpr size_t kExtraDamagePercent = 4;
constexpr size_t kExtraDamageChance = 5;
constexpr size_t kHealChance = 6;
constexpr size_t kHealPercent = 7;
constexpr size_t kLowHealthThreshold = 8;
constexpr size_t kLowHealthFactorA = 9;
constexpr size_t kLowHealthFactorB = 10;
constexpr size_t kDamageOverTimeChance = 13;
// This index and kDodgeChance read values2, the integers; the ones above read values1, the floats.
constexpr size_t kTimedEffectChance = 2;
constexpr size_t kDodgeChance = 3;
// The killchains that protect a victim from perks, and its timers that do.
constexpr int kProtectingChain = 3;
constexpr int kArmourChain = 2;

// The loadout's own data comes before the manager's template. The result can be null, and both
// callers stop when it is.
const CComponentMPLoadout* LoadoutRules(const CMPLoadoutComponent& loadout, const IComponentData* managerRules) {
    const CComponentMPLoadout* own = loadout.GetLoadoutData();
    return own != nullptr ? own : ComponentDataCast<CComponentMPLoadout>(managerRules);
}

} // namespace

// The heal is a percentage of the maximum health, not of the present one, and stops at the
// maximum: 190 of 200 with 10 percent would be 210 and is cut to 200.
void GameMpManager::HealByPerk(CGameObject* object) {
    const auto* loadout =
        object != nullptr ? dynamic_cast<const CMPLoadoutComponent*>(object->GetComponent(CMPLoadoutComponent::kTypeId))
                          : nullptr;
    const CComponentMPLoadout* rules =
        loadout != nullptr ? LoadoutRules(*loadout, GetManagerData(kLoadoutTemplate, CComponentMPLoadout::kTypeId))
                           : nullptr;
    if (rules == nullptr) {
        return;
    }
    const float maximum = object->GetMaxHealth();
    object->SetHealth(std::min(maximum, object->GetHealth() + maximum * rules->values1[kHealPercent] / 100.0f));
}

// The mark on the victim needs a player record, but the event is sent either way. The sound comes
// from the component passed in, which is the attacker's at each call below.
void GameMpManager::ShowPerkEffect(CGameObject* victim, CGameObject* attacker, CMPLoadoutComponent& sounding,
                                   int32_t perk, bool sound) {
    if (MpPlayer* shown = GetMpPlayerForObject(victim)) {
        shown->AddVisibleEffect(perk);
    }
    if (sound) {
        sounding.PlayPerkSound(perk);
    }
    SendPerkEvent(victim, attacker, perk);
}

// Works on the caller's values: multiplier is scaled, so perks compound, bonus is overwritten, and
// dodged is only ever set to true. All three need starting values, as the early returns leave them
// untouched. A perk's roll is drawn only when that perk is held, so adding or moving a roll
// changes the numbers the later ones get.
void GameMpManager::ApplyDamagePerks(CGameObject* attacker, CGameObject* victim, float& multiplier, float& bonus,
                                     bool& dodged) {
    MpPlayer* target = GetMpPlayerForObject(victim);
    MpPlayer* shooter = GetMpPlayerForObject(attacker);
    auto* loadout = attacker != nullptr
                        ? dynamic_cast<CMPLoadoutComponent*>(attacker->GetComponent(CMPLoadoutComponent::kTypeId))
                        : nullptr;
    if (target == nullptr || loadout == nullptr) {
        return;
    }
    const auto* chains = dynamic_cast<const CMPKillchainsComponent*>(victim->GetComponent(CMPKillchainsComponent::kTypeId));
    if ((chains != nullptr && (chains->IsKillchainActive(kProtectingChain) || chains->IsKillchainActive(kArmourChain))) ||
        target->consumableTimers[MpPlayer::kPowerUpTimer] > 0 || target->consumableTimers[MpPlayer::kBioArmourTimer] > 0) {
        return;
    }
    // An attacker on a ride or at a mounted gun shoots without its perks.
    const auto* remote = dynamic_cast<const RemotePlayerComponent*>(attacker->GetComponent(COMPONENT_REMOTE_PLAYER));
    if ((shooter != nullptr && shooter->GetLinkedObject() != nullptr) ||
        (remote != nullptr && remote->GetMountedGunId() != 0)) {
        return;
    }
    const CComponentMPLoadout* rules = LoadoutRules(*loadout, GetManagerData(kLoadoutTemplate, CComponentMPLoadout::kTypeId));
    if (rules == nullptr) {
        return;
    }
    const auto& f = rules->values1;
    const auto& i = rules->values2;
    // With a percentage of 50 the factor is 1.5; a hit from behind worth 20 percent would then
    // make it 1.5 * 1.2 = 1.8.
    if (loadout->HasPerk(kPerkExtraDamage) && static_cast<float>(RandomInt(100)) < f[kExtraDamageChance]) {
        multiplier *= 1.0f + f[kExtraDamagePercent] / 100.0f;
        ShowPerkEffect(victim, attacker, *loadout, kPerkExtraDamage, true);
    }
    if (target->consumableTimers[0] >= 1) {
        const CConsumableInventory* consumables = CConsumableInventory::Get();
        // GetHitChance is compared as a fraction of 1, unlike the perks' percentages, hence the
        // division of the roll by 100.
        if (consumables != nullptr && static_cast<float>(RandomInt(100)) / 100.0f < consumables->GetHitChance()) {
            multiplier *= consumables->GetHitFactor();
        }
    }
    if (loadout->HasPerk(kPerkHeal) && static_cast<float>(RandomInt(100)) < f[kHealChance]) {
        HealByPerk(attacker);
        ShowPerkEffect(victim, attacker, *loadout, kPerkHeal, true);
    }
    // Health is read after the heal above, so a heal from this same hit shrinks the bonus. With a
    // threshold of 50 and health at 20 percent, the bonus is 0.3 times both factors. A maximum of
    // zero or less counts as full health and avoids the division.
    const float maximum = attacker->GetMaxHealth();
    const float healthPercent = maximum > 0.0f ? attacker->GetHealth() / maximum * 100.0f : 100.0f;
    if (loadout->HasPerk(kPerkLowHealth) && healthPercent < f[kLowHealthThreshold]) {
        bonus = (f[kLowHealthThreshold] - healthPercent) / 100.0f * f[kLowHealthFactorA] * f[kLowHealthFactorB];
    }
    if (loadout->HasPerk(kPerkDamageOverTime) && static_cast<float>(RandomInt(100)) < f[kDamageOverTimeChance]) {
        target->StartDamageOverTime(attacker);
        ShowPerkEffect(victim, attacker, *loadout, kPerkDamageOverTime, true);
    }
    if (loadout->HasPerk(kPerkTimedEffect) && RandomInt(100) < i[kTimedEffectChance]) {
        target->StartTimedEffect();
        ShowPerkEffect(victim, attacker, *loadout, kPerkTimedEffect, true);
    }
    // A dodge ends the method before the hit from behind is tested, but takes nothing back: a
    // heal, damage over time or timed effect from above has already started, and multiplier and
    // bonus keep their values. Acting on dodged is left to the caller.
    if (auto* guard = dynamic_cast<CMPLoadoutComponent*>(victim->GetComponent(CMPLoadoutComponent::kTypeId));
        guard != nullptr && guard->HasPerk(kPerkDodge) && RandomInt(100) < i[kDodgeChance]) {
        guard->PlayPerkSound(kPerkDodge);
        dodged = true;
        return;
    }
    // The vector runs from attacker to victim, so a positive product with the victim's forward
    // axis means the attacker is behind it: a victim at (10, 0, 0) facing +x, hit from the origin,
    // gives 10. Only the sign matters, so nothing is normalised.
    if (loadout->HasPerk(kPerkBehind) &&
        (victim->GetPosition() - attacker->GetPosition()).dotProduct(victim->GetForwardAxis()) > 0.0f) {
        multiplier *= 1.0f + static_cast<float>(rules->behindBonusPercent) / 100.0f;
        ShowPerkEffect(victim, attacker, *loadout, kPerkBehind, false);
    }
}
