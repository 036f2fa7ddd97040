// Knock-downs of game mode 2 and their scores: a fatal hit downs a standing player (message 43 to every device),
// a downed player whose time runs out bleeds out (a death, message 29); the attacker's knock-down streak, the
// host's several knock-downs in one frame, the revive streak and the med-box revive are scored here.
#include "Multiplayer/GameMpManager.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CHealthComponent.h"
#include "Progress/CPlayerStats.h"

#include <algorithm>

namespace {

// XP gain entries and game-action texts.
constexpr size_t kKnockDownOneGain = 18;
// Paid per knock-down: from the second knock-down of a streak on, this entry's XP is multiplied by
// the streak length.
constexpr size_t kKnockDownStreakGainEntry = 20;
constexpr size_t kTwoKnockDownsGain = 21;
constexpr size_t kThreeKnockDownsGain = 22;
// Multiplied by the number of knock-downs, unlike the entries for two and three, which are flat
// sums.
constexpr size_t kManyKnockDownsGain = 23;
constexpr size_t kReviveOneGain = 24;
constexpr size_t kReviveStreakGainEntry = 25;
constexpr size_t kMedBoxReviveGain = 33;
constexpr int32_t kKnockDownOneText = 1509;
constexpr int32_t kKnockDownStreakTextId = 1511;
constexpr int32_t kTwoKnockDownsText = 1512;
constexpr int32_t kThreeKnockDownsText = 1513;
constexpr int32_t kManyKnockDownsText = 1514;
constexpr int32_t kReviveOneText = 1515;
constexpr int32_t kReviveStreakTextId = 1516;
constexpr int32_t kMedBoxReviveText = 382;
// Kinds of message 50.
constexpr int32_t kKindTwoKnockDowns = 5;
constexpr int32_t kKindThreeKnockDowns = 6;
constexpr int32_t kKindManyKnockDowns = 7;
constexpr int32_t kKindMedBoxRevive = 8;
// Announcer lines (sound-file entries).
constexpr int32_t kVoiceTwoKnockDowns = 28;
constexpr int32_t kVoiceThreeKnockDowns = 29;
constexpr int32_t kVoiceManyKnockDowns = 27;
constexpr int32_t kVoiceKnockDownStreakFour = 27;
constexpr int32_t kVoiceStreakFiveLine = 3;
constexpr int32_t kVoiceStreakTenLine = 4;
constexpr int32_t kVoiceReviveStreak = 30;
constexpr int32_t kStatKnockDown = 17;
// A downed player's bleed-out reports weapon 0.
constexpr int32_t kBleedOutWeapon = 0;

// Gives 0 when the cast yields no XP record, so an award still runs its counters and texts, only
// without XP. The entry is not checked against the table's size: pass the constants above.
int32_t KnockDownGain(const IComponentData* data, size_t entry) {
    const auto* gains = ComponentDataCast<CComponentMPXPGain>(data);
    return gains != nullptr ? gains->xp[entry] : 0;
}

// Null when the player has no game object or the object has no health component; callers test
// before use.
CHealthComponent* KnockDownHealthOf(const MpPlayer& player) {
    return player.gameObject != nullptr
               ? dynamic_cast<CHealthComponent*>(player.gameObject->GetComponent(COMPONENT_HEALTH))
               : nullptr;
}

} // namespace

// Takes the victim off its ride first, then sends the down message, then hands over to
// ScoreKnockDown. With scored false no down message goes out and the victim's own count stays, but
// another player as attacker still gains streak, XP and count.
void GameMpManager::MP_KnockDownPlayer(CGameObject* victim, CGameObject* attacker, int32_t /*unused*/, bool scored) {
    MpPlayer* down = GetMpPlayerForObject(victim);
    if (down == nullptr) {
        return;
    }
    const int32_t id = down->playerIndex;
    SendRemoveMines(id);
    // Out of any ride: a vehicle seat, a mounted gun.
    for (size_t index = 0; index < m_vehicles.size(); ++index) {
        const CGameObject* vehicle = m_vehicles[index].Get();
        const auto* car = vehicle != nullptr
                              ? dynamic_cast<const CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR))
                              : nullptr;
        if (car != nullptr && (car->GetDriver() == victim || car->GetGunner() == victim)) {
            // The position in m_vehicles serves as the vehicle's id, and the search ends at the
            // first vehicle that holds the victim.
            MP_ExitVehicle(id, static_cast<int32_t>(index), true, kNoCreditedPlayer);
            break;
        }
    }
    // A remote player who is not on a gun also falls through to the second branch, so that branch
    // must compare the id with the own player's.
    if (auto* remote = dynamic_cast<RemotePlayerComponent*>(victim->GetComponent(COMPONENT_REMOTE_PLAYER));
        remote != nullptr && remote->GetMountedGunId() >= 0) {
        remote->LeaveMountedGun();
        const uint8_t left[] = {kMessageLeftMachineGun, static_cast<uint8_t>(id)};
        AppendToPacket(left, sizeof left);
    } else if (CLevel* level = id == GetMyPlayerId() ? GetLevel() : nullptr) {
        // The local player steps off its gun; the gun's component says so (129) once it has let go.
        if (auto* mount = dynamic_cast<CPlayerMachineGunComponent*>(level->GetPlayerMachineGunComponent());
            mount != nullptr && mount->IsEnabled()) {
            mount->LeaveGun();
        }
    }
    MpPlayer* by = GetMpPlayerForObject(attacker);
    if (scored) {
        // Without an attacking player the victim's own id fills the attacker field; ScoreKnockDown
        // still gets the null pointer and credits nobody.
        MP_SendPlayerDownMessage(id, by != nullptr ? by->playerIndex : id, true, false, false);
    }
    if (CHealthComponent* health = KnockDownHealthOf(*down)) {
        health->SetHurtFlash(true);
    }
    ScoreKnockDown(*down, by, scored);
}

void GameMpManager::ScoreKnockDown(MpPlayer& down, MpPlayer* attacker, bool counted) {
    // The bleed-out counts from here.
    if (!down.downed) {
        // Only the change from standing to downed stamps the time. A second hit on a player
        // already down keeps the earlier start and does not lengthen the bleed-out.
        down.downTimeMs = GetTimeMs();
    }
    // Must follow the test above, which would otherwise find the player already down and leave the
    // old time in place.
    down.downed = true;
    if (CHealthComponent* health = KnockDownHealthOf(down)) {
        health->SetHurtFlash(true);
    }
    // Downing oneself, or being downed by something that is no player, earns nothing; the victim's
    // part below runs all the same.
    if (attacker != nullptr && attacker != &down) {
        // A streak of 0 means this knock-down opens a new one, so the test has to come before the
        // increment.
        if (attacker->knockDownStreak == 0) {
            ++attacker->knockDownStreaksBegun;
        }
        ++attacker->knockDownStreak;
        attacker->bestKnockDownStreak = std::max(attacker->bestKnockDownStreak, attacker->knockDownStreak);
        // Reads the streak just raised; called before the increment, the first knock-down would
        // find 0 and pay nothing.
        AwardKnockDownStreak(attacker->playerIndex);
        // UpdateMultiKnockDowns compares this count from frame to frame, and GetMatchWinner breaks
        // a tied score with it in game mode 2.
        ++attacker->mode2Counters[0];
        if (attacker->playerIndex == GetMyPlayerId()) {
            if (CPlayerStats* stats = CPlayerStats::Get()) {
                stats->IncrementStat(kStatKnockDown);
            }
        }
    }
    // Being downed ends both of the victim's streaks; the best streak and the number of streaks
    // begun stay.
    down.knockDownStreak = 0;
    down.reviveStreak = 0;
    down.knockedDownThisRound = true;
    if (counted) {
        ++down.mode2Counters[1];
    }
}

// The dead flag makes a repeated call harmless: the second one returns before another death is
// reported. Neither the downed flag nor the elapsed time is tested here, so the caller must have
// decided that the time is up.
void GameMpManager::MP_BleedOut(int32_t playerIndex, CGameObject* killer) {
    MpPlayer* player = FindPlayer(playerIndex);
    if (player == nullptr || player->dead) {
        return;
    }
    player->downed = false;
    player->dead = true;
    AddDeadMessage(player->gameObject, killer, kBleedOutWeapon, 0);
}

// Pays for the streak as it stands after the latest knock-down. If the streak entry held 50, a
// third knock-down in a row would give 3 * 50 = 150; the first one takes its own flat entry and
// shows no streak number.
void GameMpManager::AwardKnockDownStreak(int32_t playerIndex) {
    MpPlayer* player = FindPlayer(playerIndex);
    if (player == nullptr || player->knockDownStreak <= 0) {
        return;
    }
    const int32_t streak = player->knockDownStreak;
    const IComponentData* gains = GetExperienceGainData();
    const int32_t gain = streak == 1 ? KnockDownGain(gains, kKnockDownOneGain)
                                     : streak * KnockDownGain(gains, kKnockDownStreakGainEntry);
    // The pop-up shows on the attacker's own device only (AwardScore leaves it to the level).
    AwardScore(*player, gain, streak == 1 ? kKnockDownOneText : kKnockDownStreakTextId, streak == 1 ? 0 : streak);
    if (playerIndex != GetMyPlayerId()) {
        return;
    }
    // Only lengths 4, 5 and 10 have a line. The streak grows by one at a time, so each is said
    // once per streak; other lengths leave -1 and stay silent.
    const int32_t line = streak == 4    ? kVoiceKnockDownStreakFour
                         : streak == 5  ? kVoiceStreakFiveLine
                         : streak == 10 ? kVoiceStreakTenLine
                                        : -1;
    if (line >= 0) {
        AddVoiceQueueEntry(line, 0);
    }
}

// A bonus on top of what AwardKnockDownStreak already paid for each single knock-down. Two and
// three take flat entries, while five pay 5 times the entry for many. Only the host awards it and
// tells the others by message.
void GameMpManager::AwardMultiKnockDown(int32_t knockDowns, int32_t playerIndex) {
    MpPlayer* player = FindPlayer(playerIndex);
    if (!IsServer() || knockDowns < 2 || player == nullptr) {
        return;
    }
    const IComponentData* gains = GetExperienceGainData();
    // The values for two knock-downs are the starting case; the branches below replace all four
    // together, so that XP, text, message kind and voice match.
    int32_t gain = KnockDownGain(gains, kTwoKnockDownsGain);
    int32_t text = kTwoKnockDownsText;
    int32_t kind = kKindTwoKnockDowns;
    int32_t voice = kVoiceTwoKnockDowns;
    if (knockDowns == 3) {
        gain = KnockDownGain(gains, kThreeKnockDownsGain);
        text = kThreeKnockDownsText;
        kind = kKindThreeKnockDowns;
        voice = kVoiceThreeKnockDowns;
    } else if (knockDowns >= 4) {
        gain = knockDowns * KnockDownGain(gains, kManyKnockDownsGain);
        text = kManyKnockDownsText;
        kind = kKindManyKnockDowns;
        voice = kVoiceManyKnockDowns;
    }
    const int32_t points = AwardScore(*player, gain, text, 0);
    MP_SendScoreMessage(playerIndex, points, gain, kind, text);
    if (playerIndex == GetMyPlayerId()) {
        AddVoiceQueueEntry(voice, 0);
    }
}

// Finds several knock-downs in one frame by the growth of each player's count. From 4 to 6 is a
// double and gets the bonus; from 6 to 7 is a single, which AwardMultiKnockDown turns away.
void GameMpManager::UpdateMultiKnockDowns() {
    if (!IsServer()) {
        return;
    }
    for (int32_t id = 0; id < kParticipantSlots; ++id) {
        const MpPlayer* player = FindPlayer(id);
        // A reference, so the assignments below write the stored count itself.
        int32_t& before = m_knockDownsAtFrameStart[static_cast<size_t>(id)];
        if (player == nullptr || !player->active) {
            // An empty slot starts again from 0, so its next player is not measured against the
            // count of the one before.
            before = 0;
            continue;
        }
        const int32_t now = player->mode2Counters[0];
        if (now > before) {
            AwardMultiKnockDown(now - before, id);
        }
        // Stored on every pass, also when the count fell after a reset; otherwise the same
        // knock-downs would be paid again next frame.
        before = now;
    }
}

// Expects reviveStreak to include the revive being paid for. The first takes its flat entry
// without a voice; from the second on the streak entry is multiplied, so a third revive pays 3
// times that entry.
void GameMpManager::AwardReviveStreak(int32_t playerIndex) {
    MpPlayer* player = FindPlayer(playerIndex);
    if (player == nullptr || player->reviveStreak < 1) {
        return;
    }
    const int32_t streak = player->reviveStreak;
    const IComponentData* gains = GetExperienceGainData();
    if (streak == 1) {
        AwardScore(*player, KnockDownGain(gains, kReviveOneGain), kReviveOneText, 0);
        return;
    }
    AwardScore(*player, streak * KnockDownGain(gains, kReviveStreakGainEntry), kReviveStreakTextId, streak);
    if (playerIndex == GetMyPlayerId()) {
        AddVoiceQueueEntry(kVoiceReviveStreak, 0);
    }
}

// Goes around AwardScore, so the pop-up and the score message are done here: the pop-up on the
// reviver's own device, the message from the host.
void GameMpManager::AwardMedBoxRevive(int32_t playerIndex) {
    MpPlayer* player = FindPlayer(playerIndex);
    if (player == nullptr) {
        return;
    }
    const int32_t gain = KnockDownGain(GetExperienceGainData(), kMedBoxReviveGain);
    if (playerIndex == GetMyPlayerId()) {
        if (CLevel* level = GetLevel()) {
            level->AddLocalGameAction(kMedBoxReviveText, gain, gain, 0, playerIndex);
        }
    }
    // Without the multiplier.
    player->AddPoints(gain, gain);
    ++player->mode7Revives;
    if (IsServer()) {
        MP_SendScoreMessage(playerIndex, gain, gain, kKindMedBoxRevive, kMedBoxReviveText);
    }
}
