// Deaths and kills: the host reports every death (29 for players and NPCs, 30 for networked objects, 61 for
// a dead player's mines), and every device replays it on its own copy of the victim, credits the kill, scores
// it and shows it in the kill feed.
#include "Multiplayer/GameMpManager.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Multiplayer/MatchAwardHelpers.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Objects/CGameObject.h"
#include "Physics/CVehicleComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"

#include "vantor/os/Printer.h"

#include <algorithm>

using vantor::core::vector3df;

namespace {

// Serves for victims as well: ReportKill gets this value on whichever side of the death is not a
// player.
constexpr uint8_t kDeathNoKiller = GameMpManager::kNoNetworkId;
constexpr int32_t kDeathHeadBodyPart = 3;
// The weapon id of the deaths of the last players standing, which score nothing.
constexpr int32_t kAllDownWeapon = 1;
// Message 29 carries no amount, so the damage handed to OnDeath gets this one.
constexpr float kDeathDamageAmount = 1000.0f;

// Statistics of the local player.
constexpr int32_t kStatKills = 0;
constexpr int32_t kStatDeaths = 2;
constexpr int32_t kStatFirstBlood = 9;

// XP gain entries and game-action texts of the kill scores.
constexpr size_t kGainHeadShot = 1;
constexpr size_t kGainFirstBlood = 2;
constexpr int32_t kTextHeadShot = 1492;
constexpr int32_t kTextFirstBlood = 1493;
constexpr int32_t kTextHeadShotMode2 = 1510;

using matchawards::CountStat;
using matchawards::XpGain;

CHealthComponent* HealthOf(CGameObject* object) {
    return object != nullptr ? dynamic_cast<CHealthComponent*>(object->GetComponent(COMPONENT_HEALTH)) : nullptr;
}

// Acts on this device only. SendRemoveMines adds the message for the peers, while the handlers of
// received messages call this directly and so send nothing on.
void RemoveMinesOf(int32_t playerId) {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        EvRemoveMinesMp event;
        event.playerIndex = playerId;
        events->SendEvent(event);
    }
}

} // namespace

// Short form for callers that hold no TDamageInfo. Only the head shot bit of flags is read, and
// the other fields of the report keep their defaults.
void GameMpManager::AddDeadMessage(CGameObject* dead, CGameObject* killer, int32_t weaponId, int32_t flags) {
    SDeathReport report;
    report.weaponId = weaponId;
    report.headShot = (flags & kDeathFlagHeadShot) != 0;
    AddDeadMessage(dead, killer, report);
}

// Queues the death for the peers and does on this device what they do on receipt: the kill feed
// entry, the mines, the armour and the bonuses. The kill itself is not credited here;
// MP_ServerObjectKilled calls CreditKill before it comes to this method.
void GameMpManager::AddDeadMessage(CGameObject* victim, CGameObject* killer, const SDeathReport& report) {
    // A death the health component already reported this frame is not reported again by the script or the
    // damage zone that dealt it: the peers would count it twice.
    if (victim != nullptr) {
        // The comparison is by the object behind each handle. A null victim skips the test and is
        // not remembered, so it can be reported repeatedly.
        const auto reported = [victim](const ObjectHandle& handle) { return handle.Get() == victim; };
        if (std::any_of(m_frameDeaths.begin(), m_frameDeaths.end(), reported)) {
            return;
        }
        m_frameDeaths.push_back(victim->GetHandle());
    }
    int32_t victimId = 0;
    int32_t victimType = NET_NOT_FOUND;
    int32_t killerId = kDeathNoKiller;
    int32_t killerType = NET_NOT_FOUND;
    GetIdAndTypeForObject(victim, victimId, victimType);
    if (killer != nullptr) {
        GetIdAndTypeForObject(killer, killerId, killerType);
        // Whatever the lookup left in killerId, a killer without a network type has to travel as
        // no killer at all.
        if (killerType == NET_NOT_FOUND) {
            killerId = kDeathNoKiller;
        }
    }
    const uint8_t victimByte = victimType == NET_NOT_FOUND ? kNoNetworkId : static_cast<uint8_t>(victimId);
    // A networked object is announced by its id alone, without killer, weapon or kill feed entry.
    if (victimType == NET_OBJECT) {
        const uint8_t message[] = {kMessageObjectDestroyed, victimByte};
        AppendToPacket(message, sizeof message);
    } else {
        uint8_t flags = report.headShot ? kDeathFlagHeadShot : 0;
        flags |= report.recordFlag ? kDeathFlagRecord : 0;
        flags |= report.kind8 ? kDeathFlagKind8 : 0;
        flags |= report.kind14 ? kDeathFlagKind14 : 0;
        const uint8_t part = report.bodyPart >= 0 ? static_cast<uint8_t>((report.bodyPart & 0xF) << 4) : 0;
        uint8_t message[kDeathMessageSize] = {kMessageDeath, victimByte, static_cast<uint8_t>(killerId)};
        // HandleDeathMessage reads these 16 bits as a signed number: -1 goes out as 0xFFFF and
        // comes back as -1, while an id above 32767 would come back negative.
        message_words::PutHalf(message + 3, static_cast<uint16_t>(report.weaponId));
        message[5] = flags;
        message[6] = static_cast<uint8_t>(report.sourceKind);
        // Body part 3 and sector 12 give 0x3C, which the receiver splits again with >> 4 and &
        // 0xF. A negative body part is sent as 0.
        message[7] = static_cast<uint8_t>(part | (report.directionSector & 0xF));
        AppendToPacket(message, sizeof message);
        // This device gets its feed entry and statistics here, while the peers reach ReportKill
        // through HandleDeathMessage. An NPC on either side is passed as kDeathNoKiller.
        ReportKill(killerType == NET_PLAYER ? killerId : kDeathNoKiller,
                   victimType == NET_PLAYER ? victimId : kDeathNoKiller, report.weaponId, report.headShot,
                   report.recordFlag, report.sourceKind);
    }
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Add Dead msg vIdx %d, vType %d, kIdx %d, kType %d\n", victimId,
                              victimType, killerId, killerType);
    // What follows is for player victims only; NPCs and networked objects leave no mines here and
    // earn no first blood or head shot bonus on this path.
    if (victimType != NET_PLAYER) {
        return;
    }
    SendRemoveMines(victimId);
    if (MpPlayer* player = FindPlayer(victimId)) {
        player->armour = 0.0f;
    }
    if (m_matchRunning && killerType == NET_PLAYER) {
        if (MpPlayer* credited = FindPlayer(killerId)) {
            // Killing oneself does not use up the first blood. The head shot bonus below has no
            // such condition, and MP_HandleDeath also pays it for a suicide.
            if (!m_firstBlood && killerId != victimId) {
                AwardFirstBlood(killerId);
                AwardKillBonus(*credited, kGainFirstBlood, kTextFirstBlood);
            }
            if (report.headShot) {
                AwardKillBonus(*credited, kGainHeadShot, IsGameMode2() ? kTextHeadShotMode2 : kTextHeadShot);
            }
        }
    }
}

// The cast drops the fraction: a base of 25 at a multiplier of 1.5 is 37.5 and gives 37 points.
// The plain base is handed on beside the points, to the level's action list and to the player.
void GameMpManager::AwardKillBonus(MpPlayer& killer, size_t gainEntry, int32_t textId) {
    const int32_t base = XpGain(GetExperienceGainData(), gainEntry);
    const auto points = static_cast<int32_t>(static_cast<float>(base) * GetXpMultiplier(killer.playerIndex));
    if (CLevel* level = GetLevel()) {
        level->AddLocalGameAction(textId, points, base, 0, killer.playerIndex);
    }
    killer.AddPoints(points, base);
}

// Sets m_firstBlood without testing it, so callers check it first, and they pay the bonus
// separately through AwardKillBonus. The statistic goes up only on the killer's own device.
void GameMpManager::AwardFirstBlood(int32_t killerId) {
    m_firstBlood = true;
    MpEventLine("first blood %d", killerId);
    if (killerId == GetMyPlayerId()) {
        CountStat(kStatFirstBlood);
    }
}

// Called by the host from MP_ServerObjectKilled and on a device that hears of the death from
// MP_HandleDeath, so each keeps its own tally of kills and team scores. Nothing here notices a
// repeat, so one death must lead to one call.
void GameMpManager::CreditKill(MpPlayer& killer, CGameObject* victim) {
    killer.AddKill();
    if (killer.playerIndex == GetMyPlayerId()) {
        CountStat(kStatKills);
    }
    // Teams count from 1 and the scores from 0, so the test for team 1 or 2 also keeps the index
    // within 0 and 1.
    if ((m_gameMode == 1 || m_gameMode == 6) && (killer.team == 1 || killer.team == 2)) {
        ++m_teamScores[killer.team - 1];
    }
    killer.AddStreakKill();
    AwardKillScore(killer, victim);
}

void GameMpManager::ReportKill(int32_t killerId, int32_t victimId, int32_t weaponId, bool headShot, bool recordFlag,
                               int32_t sourceKind) {
    if (killerId != kDeathNoKiller && victimId != kDeathNoKiller) {
        MpEventLine("kill %d->%d weapon %d", killerId, victimId, weaponId);
    } else if (victimId != kDeathNoKiller) {
        MpEventLine("death %d", victimId);
    }
    if (CLevel* level = GetLevel()) {
        if (ILevelUi* ui = level->GetUi()) {
            ui->AddKillFeedEntry(killerId, victimId, weaponId, sourceKind, headShot);
        }
    }
    const int32_t me = GetMyPlayerId();
    const bool ownKill = killerId == me && killerId != kDeathNoKiller;
    // Written at each report, so a kill by somebody else clears what an own kill had set.
    if (CPlayerStats* stats = CPlayerStats::Get()) {
        stats->SetKilledInMatch(ownKill);
    }
    if (!ownKill || !MpManager::IsPlayerActive(victimId)) {
        return;
    }
    CountKillStatistics(weaponId, headShot, recordFlag);
}

// Brings the victim's record up to date on the host and on replaying devices alike. The death
// count rises with each call and dead is not tested here, which is why MP_ServerObjectKilled tests
// it beforehand. powerKill counts only when the local player is the source and the victim is on
// another team.
void GameMpManager::ApplyPlayerDeath(int32_t victimPlayer, const TDamageInfo& damage, bool powerKill) {
    MpPlayer* victim = FindPlayer(victimPlayer);
    if (victim == nullptr) {
        return;
    }
    const MpPlayer* me = FindPlayer(GetMyPlayerId());
    if (powerKill && me != nullptr && damage.source != nullptr && damage.source == me->gameObject && victim != me &&
        victim->team != me->team) {
        ++m_matchKillCounters[0];
    }
    victim->dead = true;
    victim->downed = false;
    ++victim->deaths;
    victim->armour = 0.0f;
    // The best streak has to be taken before the reset: with a best of 4 and a running streak of 6
    // it becomes 6, and only then does the streak go back to 0.
    victim->bestKillStreak = std::max(victim->bestKillStreak, victim->killStreak);
    victim->killStreak = 0;
    if (victimPlayer == GetMyPlayerId()) {
        CountStat(kStatDeaths);
    }
    // The host's own components already die of the damage that killed them; a device that hears of the
    // death lets its copy die here.
    CHealthComponent* health = HealthOf(victim->gameObject);
    if (health == nullptr || health->IsDead()) {
        return;
    }
    // Only the amount is replaced; source, hit point and body part stay as reported, so OnDeath
    // receives them.
    TDamageInfo death = damage;
    death.amount = kDeathDamageAmount;
    health->OnDeath(death);
}

// The host's entry for a death. A victim that is not a player is reported, taken off its list and
// takes its pilot or crew along. For a player the record, the kill credit and the seat are settled
// first and the report goes out last. A claimed NPC death that ReportClaimedNpcDeath accepts ends
// here at once.
void GameMpManager::MP_ServerObjectKilled(CGameObject* victim, const TDamageInfo& damage) {
    if (!IsServer() || victim == nullptr || ReportClaimedNpcDeath(victim)) {
        return;
    }
    const int32_t victimPlayer = GetPlayerIndexForObject(victim);
    const int32_t killerPlayer = GetPlayerIndexForObject(damage.source);
    MpPlayer* killer = killerPlayer >= 0 ? FindPlayer(killerPlayer) : nullptr;
    SDeathReport report;
    report.weaponId = damage.weaponId;
    report.headShot = damage.hit.bodyIndex == kDeathHeadBodyPart;
    report.sourceKind = damage.subKind;
    if (victimPlayer < 0) {
        int32_t id = 0;
        int32_t type = NET_NOT_FOUND;
        GetIdAndTypeForObject(victim, id, type);
        if (killer != nullptr && type == NET_NPC) {
            CreditKill(*killer, victim);
        }
        // A destroyed mech throws its pilot out dead; its respawn timer starts as the mech dies.
        if (const auto* seat = dynamic_cast<const CRemoteMechComponent*>(victim->GetComponent(COMPONENT_REMOTE_MECH));
            seat != nullptr && seat->GetControllingPlayer() >= 0 && GetMechIndex(victim) >= 0) {
            // The pilot leaves the mech before its own death is handled by a second call of this
            // method, which takes the player path and so goes no deeper. The copied damage keeps
            // its source, so whoever destroyed the mech also counts as the pilot's attacker.
            const int32_t pilot = seat->GetControllingPlayer();
            MP_ExitMech(pilot, GetMechIndex(victim), true);
            // The pilot's death is a player's death like any other, so every device hears of it.
            if (const MpPlayer* record = FindPlayer(pilot); record != nullptr && record->gameObject != nullptr) {
                TDamageInfo death = damage;
                death.amount = kDeathDamageAmount;
                death.kind = TDamageInfo::kKindCounted;
                MP_ServerObjectKilled(record->gameObject, death);
            }
        }
        // Has to come before the removals below, because AddDeadMessage still looks up the
        // victim's network id.
        AddDeadMessage(victim, damage.source, report);
        if (type == NET_OBJECT) {
            RemoveNetObjectFromList(victim);
        } else if (type == NET_NPC) {
            removeNPCFromList(victim);
        }
        // A destroyed vehicle kills whoever sits in it, the driver first.
        if (const CVehicleComponent* seats = GetVehicleIndex(victim) >= 0 ? CVehicleComponent::FindOn(victim)
                                                                         : nullptr) {
            MpEventLine("vehicle %d wrecked", GetVehicleIndex(victim));
            KillVehicleOccupant(victim, seats->GetDriver(), damage.source);
            KillVehicleOccupant(victim, seats->GetGunner(), damage.source);
        }
        return;
    }
    MpPlayer* dying = FindPlayer(victimPlayer);
    // A player already dead is left alone; otherwise its deaths and the killer's kills would go up
    // twice.
    if (dying == nullptr || dying->dead) {
        return;
    }
    // The last-standing mode downs a standing player rather than killing it.
    if (IsGameMode2() && !dying->downed) {
        MP_KnockDownPlayer(victim, damage.source, 0, true);
        return;
    }
    ApplyPlayerDeath(victimPlayer, damage, damage.subKind == kPowerSourceKind);
    // A player who kills itself is counted as dead but earns no kill.
    if (killer != nullptr && killerPlayer != victimPlayer) {
        CreditKill(*killer, victim);
    }
    // A player killed in a seat leaves the vehicle.
    for (size_t index = 0; index < m_vehicles.size(); ++index) {
        const CVehicleComponent* seats = CVehicleComponent::FindOn(m_vehicles[index].Get());
        if (seats != nullptr && (seats->GetDriver() == victim || seats->GetGunner() == victim)) {
            MP_ExitVehicle(victimPlayer, static_cast<int32_t>(index), true, kNoCreditedPlayer);
        }
    }
    report.recordFlag = damage.shotFlag != 0;
    report.kind8 = damage.kind == 8;
    report.kind14 = damage.kind == TDamageInfo::kKindNotReported;
    report.bodyPart = damage.hit.bodyIndex;
    // EncodeDirectionSector normalises its argument and damage is const, so it works on a copy.
    // Its -1 for a direction without a finite angle becomes sector 0.
    vector3df direction = damage.shotDirection;
    const int32_t sector = EncodeDirectionSector(direction);
    report.directionSector = sector < 0 ? 0 : sector;
    // Coming after CreditKill, this pays the first blood and head shot bonuses after the kill
    // itself, the same order MP_HandleDeath follows.
    AddDeadMessage(victim, damage.source, report);
}

// Each death is reported without a killer, so nobody is credited. A player without a game object
// is only marked dead, and no message goes out for it.
void GameMpManager::KillAllStandingPlayers(int32_t reason) {
    for (MpPlayer& player : m_players) {
        if (player.active && !player.dead) {
            player.dead = true;
            player.downed = false;
            if (player.gameObject != nullptr) {
                AddDeadMessage(player.gameObject, nullptr, reason == 1 ? kAllDownWeapon : 0, 0);
            }
        }
    }
}

// Makes the feed entry through ReportKill first and then replays the death through MP_HandleDeath.
// If the id finds no object here, the second step returns at once and credits no kill, yet the
// message still counts as handled.
bool GameMpManager::HandleDeathMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kDeathMessageSize) {
        vantor::os::Printer::log("recv DEAD: message cut short, refused\n", vantor::ELL_WARNING);
        return false;
    }
    vantor::os::Printer::log("recv DEAD\n", vantor::ELL_INFORMATION);
    const int32_t victimId = message[1];
    const int32_t killerId = message[2];
    // The weapon id travels as its low 16 bits: -1 (none) comes back as 65535.
    const auto weaponId = static_cast<int32_t>(static_cast<int16_t>(message_words::GetHalf(message + 3)));
    const bool headShot = (message[5] & kDeathFlagHeadShot) != 0;
    const int32_t sourceKind = message[6];
    const int32_t bodyPart = message[7] >> 4;
    CGameObject* victim = GetObjectForNetworkId(victimId);
    const vector3df deathPoint =
        (victim != nullptr ? victim->GetPosition() : vector3df()) + DecodeDirectionSector(message[7] & 0xF);
    const bool playerVictim = victim != nullptr && GetPlayerIndexForObject(victim) == victimId;
    const bool playerKiller = FindPlayer(killerId) != nullptr && killerId < kParticipantSlots;
    ReportKill(playerKiller ? killerId : kDeathNoKiller, playerVictim ? victimId : kDeathNoKiller, weaponId, headShot,
               (message[5] & kDeathFlagRecord) != 0, sourceKind);
    MP_HandleDeath(victimId, killerId, weaponId, headShot, sourceKind, bodyPart, deathPoint);
    return true;
}

// The victim's copy dies first, then the kill is credited, then the bonuses follow. An id from
// kParticipantSlots upwards names no player, so such a killer is left null and earns nothing.
void GameMpManager::MP_HandleDeath(int32_t victimId, int32_t killerId, int32_t weaponId, bool headShot,
                                   int32_t sourceKind, int32_t bodyPart, const vector3df& deathPoint) {
    CGameObject* victim = GetObjectForNetworkId(victimId);
    if (victim == nullptr) {
        return;
    }
    const int32_t victimPlayer = GetPlayerIndexForObject(victim);
    MpPlayer* killer = killerId < kParticipantSlots ? FindPlayer(killerId) : nullptr;
    if (victimPlayer < 0) {
        // The copy may have died on this device already. OnDeath is then not run again, but an NPC
        // still leaves its list below.
        if (CHealthComponent* health = HealthOf(victim); health != nullptr && !health->IsDead()) {
            TDamageInfo death;
            death.amount = kDeathDamageAmount;
            death.source = killer != nullptr ? killer->gameObject : nullptr;
            health->OnDeath(death);
        }
        int32_t id = 0;
        int32_t type = NET_NOT_FOUND;
        GetIdAndTypeForObject(victim, id, type);
        if (type == NET_NPC) {
            removeNPCFromList(victim);
        }
    } else {
        TDamageInfo damage;
        damage.weaponId = weaponId;
        damage.source = killer != nullptr ? killer->gameObject : nullptr;
        damage.hitPoint = deathPoint;
        damage.hit.bodyIndex = bodyPart;
        ApplyPlayerDeath(victimPlayer, damage, sourceKind == kPowerSourceKind);
        RemoveMinesOf(victimPlayer);
    }
    // A victim that is not a player has a negative victimPlayer, so its killer's id can never
    // equal it and be taken for a suicide.
    if (killer == nullptr || killerId == victimPlayer) {
        // A suicide earns its head shot all the same; no kill and no first blood.
        if (killer != nullptr && headShot && m_matchRunning && weaponId != kAllDownWeapon && !IsGameMode7()) {
            AwardKillBonus(*killer, kGainHeadShot, IsGameMode2() ? kTextHeadShotMode2 : kTextHeadShot);
        }
        return;
    }
    CreditKill(*killer, victim);
    // The kill above counts regardless. The bonuses from here on need a running match, a mode
    // other than 7 and a weapon other than kAllDownWeapon.
    if (weaponId == kAllDownWeapon || IsGameMode7() || !m_matchRunning) {
        return;
    }
    if (!m_firstBlood) {
        AwardFirstBlood(killerId);
        AwardKillBonus(*killer, kGainFirstBlood, kTextFirstBlood);
    }
    if (headShot) {
        AwardKillBonus(*killer, kGainHeadShot, IsGameMode2() ? kTextHeadShotMode2 : kTextHeadShot);
    }
}

bool GameMpManager::HandleObjectDestroyedMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < 2) {
        return false;
    }
    CGameObject* object = GetObjectForNetworkId(message[1]);
    // An unknown id is still reported as handled, as there is nothing here to destroy.
    if (object == nullptr) {
        return true;
    }
    if (const int32_t vehicle = GetVehicleIndex(object); vehicle >= 0) {
        MpEventLine("vehicle %d wrecked", vehicle);
    }
    if (CHealthComponent* health = HealthOf(object); health != nullptr && !health->IsDead()) {
        TDamageInfo death;
        death.amount = 100.0f;
        health->OnDeath(death);
    }
    // Taken off the list even when it has no health component or was dead already.
    RemoveNetObjectFromList(object);
    return true;
}

// The peers clear the mines on receipt; this device does it at once with the same event.
void GameMpManager::SendRemoveMines(int32_t playerId) {
    const uint8_t mines[] = {kMessageRemoveMines, static_cast<uint8_t>(playerId)};
    AppendToPacket(mines, sizeof mines);
    RemoveMinesOf(playerId);
}

bool GameMpManager::HandleRemoveMinesMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < 2) {
        return false;
    }
    RemoveMinesOf(message[1]);
    return true;
}

// This device marks the player itself, and the peers do the same through
// HandlePlayerDownedMessage.
void GameMpManager::MP_SendPlayerDowned(int32_t playerIndex) {
    const uint8_t message[] = {kMessagePlayerDowned, static_cast<uint8_t>(playerIndex)};
    AppendToPacket(message, sizeof message);
    MarkPlayerDowned(playerIndex);
}

bool GameMpManager::HandlePlayerDownedMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size < 2) {
        return false;
    }
    // A client downs its own player only; the host takes no other's word for anybody else.
    if (IsServer() && !IsPlausibleDownedClaim(PlayerOfDevice(device), message[1])) {
        return false;
    }
    MarkPlayerDowned(message[1]);
    return true;
}

void GameMpManager::MarkPlayerDowned(int32_t playerIndex) {
    MpPlayer* player = FindPlayer(playerIndex);
    if (player == nullptr) {
        return;
    }
    // The time is taken only on the change into the downed state, so a repeated message does not
    // restart it.
    if (!player->downed) {
        player->downTimeMs = GetTimeMs();
    }
    player->downed = true;
    if (CHealthComponent* health = HealthOf(player->gameObject)) {
        health->SetHurtFlash(true);
    }
    // Controls are suspended only on the device whose own player went down; the others change just
    // the record and the hurt flash.
    if (playerIndex == GetMyPlayerId() && player->gameObject != nullptr) {
        if (auto* own = dynamic_cast<PlayerComponent*>(player->gameObject->GetComponent(COMPONENT_PLAYER))) {
            own->SuspendControls(true);
        }
    }
}
