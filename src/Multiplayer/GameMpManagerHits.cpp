// Bullet hits in a session: the host decides every hit on a player; a client reports its own bullet on the host's
// player over a local connection (message 109), which the host applies as its own hit once it finds it plausible.
#include "GameThread/GameTime.h"
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Objects/CGameObject.h"
#include "Player/TDamageInfo.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t SaturatedAmount(float amount) {
    return std::isfinite(amount) && amount > 0.0f ? static_cast<uint8_t>(std::fmin(amount, 255.0f)) : 0;
}

} // namespace

void GameMpManager::MP_BulletHit(CGameObject* target, const TDamageInfo& damage) {
    if (target == nullptr) {
        return;
    }
    const int32_t targetPlayer = GetPlayerIndexForObject(target);
    if (targetPlayer < 0) {
        if (GetNpcNetId(target) == kNoNetworkId) {
            target->ApplyDamage(&damage, false, false);
        } else if (!IsGameMode7()) {
            // Outside co-op the host's copy of every shot decides a networked NPC's hits; a client's does nothing.
            MP_ServerApplyHit(target, damage);
        } else if (IsOwnShot(damage.source)) {
            // In co-op the shooting device reports its hit; another device's copy of the shot leaves the NPC alone.
            MP_BulletHitNPCLocal(target, damage);
        }
        return;
    }
    const int32_t shooterPlayer = GetPlayerIndexForObject(damage.source);
    // The host's player over a local connection: the shooting client's report (109) decides, not the copy here.
    const bool hostsPlayer = GetDeviceIndexForPlayer(targetPlayer) == 0;
    if (IsServer()) {
        if (IsLocalConnection() && hostsPlayer && shooterPlayer >= 0 && shooterPlayer != GetMyPlayerId()) {
            return;
        }
        MP_ServerApplyHit(target, damage);
        return;
    }
    if (IsLocalConnection() && hostsPlayer && shooterPlayer >= 0 && shooterPlayer == GetMyPlayerId() &&
        !target->IsDead()) {
        MP_SendPlayerHitMessage(target, damage, damage.hit.bodyIndex, damage.weaponId);
    }
}

void GameMpManager::MP_ServerApplyHit(CGameObject* target, const TDamageInfo& damage) {
    if (!IsServer() || target == nullptr) {
        return;
    }
    const int32_t targetPlayer = GetPlayerIndexForObject(target);
    float multiplier = 1.0f;
    float bonus = 0.0f;
    bool dodged = false;
    ApplyDamagePerks(damage.source, target, multiplier, bonus, dodged);
    if (dodged) {
        return;
    }
    TDamageInfo record = damage;
    if (targetPlayer >= 0) {
        // One hit kills.
        if (IsGameMode5() || IsGameMode6()) {
            record.amount = target->GetHealth();
        }
        const MpPlayer* player = FindPlayer(targetPlayer);
        if (IsGameMode2() && targetPlayer == GetMyPlayerId() && player != nullptr && player->downed) {
            return;
        }
    }
    record.amount *= (1.0f + bonus / 100.0f) * multiplier;
    const int32_t shooterPlayer = GetPlayerIndexForObject(damage.source);
    // Said before the damage lands, so that a hit comes before the kill it causes: the health the hit leaves.
    if (shooterPlayer >= 0 && targetPlayer >= 0 && !target->IsDead()) {
        const float left = std::max(0.0f, target->GetHealth() - record.amount);
        MpEventLine("hit %d->%d amount %g health %g", shooterPlayer, targetPlayer, static_cast<double>(record.amount),
                    static_cast<double>(left));
    }
    target->ApplyDamage(&record, false, false);
    if (damage.weaponId == kBeamWeaponId && shooterPlayer >= 0 && targetPlayer >= 0) {
        const uint8_t lockOn[kLockOnMessageSize] = {kMessageLockOn, static_cast<uint8_t>(shooterPlayer),
                                                    static_cast<uint8_t>(targetPlayer)};
        AppendToPacket(lockOn, sizeof lockOn);
    }
}

void GameMpManager::MP_SendPlayerHitMessage(const CGameObject* target, const TDamageInfo& damage, int32_t bodyPart,
                                            int32_t weaponId) {
    int32_t targetId = 0;
    int32_t targetType = NET_NOT_FOUND;
    GetIdAndTypeForObject(target, targetId, targetType);
    if (targetType == NET_NOT_FOUND) {
        return;
    }
    vantor::core::vector3df direction = damage.shotDirection;
    const int32_t sector = EncodeDirectionSector(direction);
    uint8_t message[kPlayerHitMessageSize] = {
        kMessagePlayerHit, static_cast<uint8_t>(targetId), SaturatedAmount(damage.amount),
        static_cast<uint8_t>((damage.kind & 0xF) << 4 | (sector < 0 ? 0 : sector))};
    message_words::PutWord(message + 4, static_cast<uint32_t>(bodyPart));
    message_words::PutWord(message + 8, static_cast<uint32_t>(weaponId));
    AppendToPacket(message, sizeof message);
    // The host decides the damage and sends the shooter no amount back: the shooter's log tells the amount it
    // reported, for a player target.
    if (targetType == NET_PLAYER) {
        MpEventLine("hit %d->%d amount %d reported", static_cast<int>(GetMyPlayerId()), static_cast<int>(targetId),
                    static_cast<int>(message[2]));
    }
}

bool GameMpManager::HandlePlayerHitMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size < kPlayerHitMessageSize || message[0] != kMessagePlayerHit || !IsServer()) {
        vantor::os::Printer::log(
            "MP_ReceivePlayerHit: message refused, cut short, of another type or not on the host\n",
            vantor::ELL_WARNING);
        return false;
    }
    const int32_t sender = PlayerOfDevice(device);
    const MpPlayer* attacker = sender >= 0 ? FindPlayer(sender) : nullptr;
    CGameObject* target = GetObjectForNetworkId(message[1]);
    if (target == nullptr || target->IsDead()) {
        return false;
    }
    const auto weaponId = static_cast<int32_t>(message_words::GetWord(message + 8));
    if (!IsPlausibleHitClaim(sender, *target, weaponId, message[2])) {
        return false;
    }
    const int32_t targetPlayer = GetPlayerIndexForObject(target);
    if (IsGameMode2() && targetPlayer >= 0) {
        const MpPlayer* player = FindPlayer(targetPlayer);
        const int32_t sinceSpawn = GetTimeMs() - GetMatchStartTime() - (player != nullptr ? player->spawnTimeMs : 0);
        if (IsInSpawnHitGrace(sinceSpawn)) {
            return false;
        }
    }
    TDamageInfo damage;
    damage.amount = message[2];
    damage.kind = message[3] >> 4;
    damage.shotDirection = DecodeDirectionSector(message[3] & 0xF);
    damage.hit.bodyIndex = static_cast<int32_t>(message_words::GetWord(message + 4));
    damage.weaponId = weaponId;
    damage.source = attacker != nullptr ? attacker->gameObject : nullptr;
    damage.hit.object = target;
    MP_ServerApplyHit(target, damage);
    return true;
}
