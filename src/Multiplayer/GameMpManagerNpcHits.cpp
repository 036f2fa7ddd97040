// Hits on networked NPCs in a co-op match: the shooting device reports them. A client shows a token hit and
// reports the real damage with message 108 {NPC id, amount, hit location}; the host checks the report, applies it,
// passes it on to the other players (whose copies take a token hit too) and decides the NPC's death (credited to
// the shooter, reported as a head shot).
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Player/CWeaponManager.h"
#include "Player/TDamageInfo.h"

#include "vantor/os/Printer.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// What a client's own copy of its hit on an NPC takes: enough for the hit reaction, never a death.
constexpr float kTokenNpcDamage = 0.001f;
constexpr int32_t kNpcHitKind = 2;

uint8_t NpcHitAmount(float amount) {
    return std::isfinite(amount) && amount > 0.0f ? static_cast<uint8_t>(std::fmin(amount, 255.0f)) : 0;
}

} // namespace

bool GameMpManager::IsOwnShot(const CGameObject* shooter) const {
    const int32_t shooterPlayer = GetPlayerIndexForObject(shooter);
    // The host decides for every shooter that is not another device's player.
    return shooterPlayer == GetMyPlayerId() || (shooterPlayer < 0 && IsServer()) ||
           (IsServer() && shooterPlayer >= 0 && GetDeviceIndexForPlayer(shooterPlayer) == 0);
}

int32_t GameMpManager::GetCurrentWeaponOf(const CGameObject* object) const {
    const int32_t player = GetPlayerIndexForObject(object);
    if (player < 0 || object == nullptr) {
        return -1;
    }
    if (const auto* remote = dynamic_cast<const RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))) {
        return remote->GetCurrentWeaponId();
    }
    const CWeaponManager* weapons = player == GetMyPlayerId() ? CWeaponManager::Get() : nullptr;
    return weapons != nullptr ? weapons->GetCurrentWeaponId() : -1;
}

void GameMpManager::MP_BulletHitNPCLocal(CGameObject* npc, const TDamageInfo& damage) {
    int32_t id = 0;
    int32_t type = NET_NOT_FOUND;
    GetIdAndTypeForObject(npc, id, type);
    if (type != NET_NPC) {
        vantor::os::Printer::log("MP_BulletHitNPCLocal hits non NPC target ?!?\n", vantor::ELL_WARNING);
        return;
    }
    MP_LocalAddNPCDamageMessage(npc, damage, damage.hitPoint - npc->GetPosition());
    TDamageInfo record = damage;
    if (!IsServer()) {
        record.amount = kTokenNpcDamage;
    }
    const bool playerAttacker = GetPlayerIndexForObject(damage.source) >= 0;
    SNpcDeathClaim claim;
    claim.attacker = damage.source;
    claim.weaponId = playerAttacker ? GetCurrentWeaponOf(damage.source) : damage.weaponId;
    claim.headShot = damage.hit.zoneFactor > 1.0f;
    ApplyClaimedNpcDamage(npc, record, claim);
}

void GameMpManager::ApplyClaimedNpcDamage(CGameObject* npc, const TDamageInfo& damage, SNpcDeathClaim claim) {
    // The host's NPC health component reports the death while it takes the damage (MP_ServerObjectKilled): the
    // report then is the hit's, so that the kill is credited once and carries the hit's head shot and weapon.
    const bool wasDead = npc->IsDead();
    const ObjectHandle handle = npc->GetHandle();
    claim.npc = handle;
    claim.reported = false;
    if (IsServer()) {
        m_npcDeathClaim = claim;
    }
    npc->ApplyDamage(&damage, false, false);
    const bool reported = m_npcDeathClaim.reported;
    m_npcDeathClaim = SNpcDeathClaim();
    npc = handle.Get();
    // An NPC whose health did not report its death is reported here.
    if (IsServer() && !reported && npc != nullptr && !wasDead && npc->IsDead()) {
        ReportNpcDeath(npc, claim.attacker, claim.weaponId, claim.headShot, claim.fromHitMessage);
    }
}

bool GameMpManager::ReportClaimedNpcDeath(CGameObject* victim) {
    if (m_npcDeathClaim.reported || m_npcDeathClaim.npc.Get() != victim || victim == nullptr) {
        return false;
    }
    m_npcDeathClaim.reported = true;
    ReportNpcDeath(victim, m_npcDeathClaim.attacker, m_npcDeathClaim.weaponId, m_npcDeathClaim.headShot,
                   m_npcDeathClaim.fromHitMessage);
    return true;
}

void GameMpManager::MP_LocalAddNPCDamageMessage(CGameObject* npc, const TDamageInfo& damage, const vector3df& hitVector) {
    if (npc == nullptr || npc->IsDead()) {
        return;
    }
    int32_t id = 0;
    int32_t type = NET_NOT_FOUND;
    GetIdAndTypeForObject(npc, id, type);
    if (type != NET_NPC) {
        vantor::os::Printer::log("MP_LocalAddNPCDamageMessage hits non NPC target ?!?\n", vantor::ELL_WARNING);
        return;
    }
    const uint8_t message[kNpcHitMessageSize] = {kMessageNpcHit, static_cast<uint8_t>(id), NpcHitAmount(damage.amount),
                                                 EncodeHitLocation(hitVector, npc->GetCollisionHeight())};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::ReportNpcDeath(CGameObject* npc, CGameObject* attacker, int32_t weaponId, bool headShot,
                                   bool fromHitMessage) {
    if (MpPlayer* killer = GetMpPlayerForObject(attacker)) {
        CreditKill(*killer, npc);
        // CreditKill scores the team point of modes 1 and 6; the reported hit's is mode 7's instead.
        if (fromHitMessage && (m_gameMode == 1 || m_gameMode == 6) && (killer->team == 1 || killer->team == 2)) {
            --m_teamScores[killer->team - 1];
        }
        if (fromHitMessage && IsGameMode7() && (killer->team == 1 || killer->team == 2)) {
            ++m_teamScores[killer->team - 1];
        }
    }
    AddDeadMessage(npc, attacker, weaponId, headShot ? kDeathFlagHeadShot : 0);
    removeNPCFromList(npc);
}

bool GameMpManager::HandleNpcHitMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size < kNpcHitMessageSize || message[0] != kMessageNpcHit) {
        vantor::os::Printer::log("MP_ReceiveNPCHit: message cut short or of another type, refused\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    MP_ServerApplyNPCHit(device, message[1], message[2], message[3]);
    return true;
}

void GameMpManager::MP_ServerApplyNPCHit(int32_t device, int32_t npcId, int32_t amount, int32_t location) {
    CGameObject* attacker = nullptr;
    if (IsLocalConnection()) {
        const int32_t record = GetPlayerIndexForDevice(device);
        const MpPlayer* sender = record >= 0 ? FindPlayer(GetPlayerRecord(record).playerId) : nullptr;
        attacker = sender != nullptr ? sender->gameObject : nullptr;
    }
    CGameObject* npc = npcId != kNoNetworkId ? GetObjectForNetworkId(npcId) : nullptr;
    if (npc == nullptr) {
        return;
    }
    if (IsServer() && !IsPlausibleNpcHitClaim(PlayerOfDevice(device), *npc, static_cast<float>(amount))) {
        return;
    }
    TDamageInfo damage;
    // The host's word on the hit reaches a client's copy as a token: the host decides the damage and the death.
    damage.amount = IsServer() ? static_cast<float>(amount) : kTokenNpcDamage;
    damage.kind = kNpcHitKind;
    damage.shotDirection = {1.0f, 0.0f, 0.0f};
    damage.hitPoint = npc->GetPosition() + DecodeHitLocation(static_cast<uint8_t>(location),
                                                             npc->GetCollisionRadius(), npc->GetCollisionHeight());
    damage.source = attacker;
    damage.hit.object = npc;
    damage.hit.point = damage.hitPoint;
    if (IsServer()) {
        // Passed on first, so that the others see the hit before the death it may cause.
        const uint8_t copy[kNpcHitMessageSize] = {kMessageNpcHit, static_cast<uint8_t>(npcId),
                                                  static_cast<uint8_t>(amount), static_cast<uint8_t>(location)};
        for (int32_t player = 0; player < kParticipantSlots; ++player) {
            if (MpManager::IsPlayerActive(player) && GetDeviceIndexForPlayer(player) != device) {
                AppendToPlayerPacket(player, copy, sizeof copy);
            }
        }
    }
    SNpcDeathClaim claim;
    claim.attacker = attacker;
    claim.weaponId = GetCurrentWeaponOf(attacker);
    claim.headShot = true;
    claim.fromHitMessage = true;
    ApplyClaimedNpcDamage(npc, damage, claim);
}
