// The host's damage reports (messages 21 to 23): every damage its health components take in a session reaches the
// device of the victim, and the others who see it, with the amount, the direction and where the hit landed.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Objects/CGameObject.h"
#include "Player/TDamageInfo.h"

#include "vantor/os/Printer.h"

#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace {

// Amounts under 8 travel in steps of 1/32: the largest product stays just under 8 * 32 = 256 and
// so fits a byte. Raising either number alone would break that.
constexpr float kFractionLimit = 8.0f;
constexpr float kFractionSteps = 32.0f;
constexpr float kSectorDegrees = 22.5f;
constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;
// A player whose newest rendered position is farther than this from the victim does not see its damage.
constexpr float kSeenDistanceSq = 100.0f * 100.0f;
constexpr int32_t kProtectingKillchain = 3;
constexpr int32_t kHeadBodyPart = 3;

// The compass angle of a horizontal direction: -atan2(y, x) in degrees, brought into 0..360.
float CompassAngle(float x, float y) {
    float angle = -std::atan2(y, x) * kDegreesPerRadian;
    if (angle < 0.0f) {
        angle += 360.0f;
    }
    // A tiny negative angle can round to exactly 360 when 360 is added, so that value is turned
    // back to 0. NaN fails both comparisons and comes out unchanged, which is what the encoders
    // test for.
    return angle >= 360.0f ? angle - 360.0f : angle;
}

// Without a network type the id means nothing, so the reserved kNoNetworkId is sent in its place.
uint8_t ObjectByte(int32_t id, int32_t type) {
    return type == GameMpManager::NET_NOT_FOUND ? GameMpManager::kNoNetworkId : static_cast<uint8_t>(id);
}

} // namespace

// The byte can only be read together with the flag. 2.5 becomes 80 with fraction set, and
// DecodeDamageAmount gives 80 / 32 = 2.5 back; 12.7 becomes a plain 12, and 300 is capped at 255.
// Zero, negative and non-finite amounts become 0.
uint8_t GameMpManager::EncodeDamageAmount(float amount, bool& fraction) {
    fraction = false;
    if (!std::isfinite(amount) || amount <= 0.0f) {
        return 0;
    }
    if (amount < kFractionLimit) {
        fraction = true;
        return static_cast<uint8_t>(amount * kFractionSteps);
    }
    return static_cast<uint8_t>(std::fmin(amount, 255.0f));
}

float GameMpManager::DecodeDamageAmount(uint8_t amount, bool fraction) {
    return fraction ? static_cast<float>(amount) / kFractionSteps : static_cast<float>(amount);
}

// Rounds to the nearest of 16 sectors by adding half a sector before the floor. (0, 1, 0) has the
// angle 270, and (270 + 11.25) / 22.5 = 12.5 gives sector 12; 350 degrees gives 16, which the
// modulo wraps to 0. The argument is normalised in place, so callers pass a copy. The result is -1
// when the angle is not finite.
int32_t GameMpManager::EncodeDirectionSector(vector3df& direction) {
    direction.normalize();
    const float angle = CompassAngle(direction.X, direction.Y);
    if (!std::isfinite(angle)) {
        return -1;
    }
    return static_cast<int32_t>(std::floor((angle + kSectorDegrees / 2.0f) / kSectorDegrees)) % 16;
}

// The minus sign undoes the one in CompassAngle: sector 12 becomes -270 degrees, which is (0, 1,
// 0) again. Any vertical part of the original direction is lost.
vector3df GameMpManager::DecodeDirectionSector(int32_t sector) {
    const float radians = -kSectorDegrees * static_cast<float>(sector) / kDegreesPerRadian;
    return {std::cos(radians), std::sin(radians), 0.0f};
}

// Bits 2 and 3 hold the quarter turn around the victim, bits 0 and 1 the quarter of its height.
// For (0, -1, 1.2) and a height of 2 the angle is 90, so the quadrant is 1; the share 0.6 falls in
// band 2, and 1 * 4 | 2 = 6. A negative share or a height of zero or less gives band 0.
uint8_t GameMpManager::EncodeHitLocation(const vector3df& vector, float height) {
    const float angle = CompassAngle(vector.X, vector.Y);
    const int32_t quadrant = std::isfinite(angle) ? static_cast<int32_t>(std::floor((angle + 45.0f) / 90.0f)) % 4 : 0;
    const float share = height > 0.0f ? vector.Z / height : 0.0f;
    const int32_t band = share < 0.25f ? 0 : share < 0.5f ? 1 : share < 0.75f ? 2 : 3;
    return static_cast<uint8_t>(quadrant * 4 | band);
}

// Gives an offset from the victim's position, on its radius and in the middle of the band:
// location 6 with a height of 2 becomes (0, -radius, 1.25), since 0.625 * 2 = 1.25.
vector3df GameMpManager::DecodeHitLocation(uint8_t location, float radius, float height) {
    const float radians = -90.0f * static_cast<float>((location >> 2) & 3) / kDegreesPerRadian;
    const float bandMiddle = 0.125f + 0.25f * static_cast<float>(location & 3);
    return {radius * std::cos(radians), radius * std::sin(radians), bandMiddle * height};
}

void GameMpManager::MP_SendDamageMessageFromAttacker(CGameObject* victim, const TDamageInfo& damage) {
    const TDamageInfo copy = damage;
    MP_SendDamageMessage(victim, copy, copy.source != nullptr ? copy.source->GetPosition() : vector3df());
}

// Builds all three messages once, then picks one for each active peer: the victim's own device
// gets the full report, damage to a networked object goes out in the object form, and the rest get
// the short "seen" form. Nothing is sent off the host, for a dead victim or for damage without a
// source.
void GameMpManager::MP_SendDamageMessage(CGameObject* victim, const TDamageInfo& damage, const vector3df& hitVector) {
    if (!IsServer() || victim == nullptr || victim->IsDead() || damage.source == nullptr) {
        return;
    }
    // A victim whose perk or protecting killchain runs takes no damage the others would see.
    if (const auto* loadout =
            static_cast<const CMPLoadoutComponent*>(victim->GetComponent(CMPLoadoutComponent::kTypeId));
        loadout != nullptr && loadout->IsPerkTimerRunning()) {
        return;
    }
    if (const auto* chains =
            static_cast<const CMPKillchainsComponent*>(victim->GetComponent(CMPKillchainsComponent::kTypeId));
        chains != nullptr && chains->IsKillchainActive(kProtectingKillchain)) {
        return;
    }
    int32_t attackerId = 0;
    int32_t attackerType = NET_NOT_FOUND;
    int32_t victimId = 0;
    int32_t victimType = NET_NOT_FOUND;
    GetIdAndTypeForObject(damage.source, attackerId, attackerType);
    GetIdAndTypeForObject(victim, victimId, victimType);
    const uint8_t attacker = ObjectByte(attackerId, attackerType);
    const uint8_t victimByte = ObjectByte(victimId, victimType);
    const uint8_t bodyPart = static_cast<uint8_t>(damage.hit.bodyIndex < 0 ? 0 : damage.hit.bodyIndex);

    bool fraction = false;
    const uint8_t amount = EncodeDamageAmount(damage.amount, fraction);
    vector3df direction = damage.shotDirection;
    const int32_t sector = EncodeDirectionSector(direction);
    uint8_t flags = fraction ? kDamageFlagFraction : 0;
    flags |= damage.hit.bodyIndex == kHeadBodyPart ? kDamageFlagHeadShot : 0;
    flags |= damage.subKind == 1 ? kDamageFlagSourceKind : 0;
    // Byte 5 is shared: kind 2 and sector 5 give 0x25. Only the low four bits of kind survive, and
    // a direction without a finite angle is sent as sector 0. The order has to match the indexes
    // HandleDamageMessage reads.
    const uint8_t playerDamage[kPlayerDamageMessageSize] = {
        kMessagePlayerDamage,
        attacker,
        victimByte,
        flags,
        amount,
        static_cast<uint8_t>((damage.kind & 0xF) << 4 | (sector < 0 ? 0 : sector)),
        EncodeHitLocation(hitVector, victim->GetCollisionHeight())};
    const uint8_t objectDamage[kObjectDamageMessageSize] = {
        kMessageObjectDamage, attacker, victimByte, static_cast<uint8_t>(std::fmin(damage.amount, 255.0f)), bodyPart};
    const uint8_t seen[kDamageSeenMessageSize] = {kMessageDamageSeen, attacker, victimByte, bodyPart};

    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        if (player == GetMyPlayerId() || !MpManager::IsPlayerActive(player)) {
            continue;
        }
        if (victimType == NET_PLAYER && victimId == player) {
            AppendToPlayerPacket(player, playerDamage, sizeof playerDamage);
        } else if (victimType == NET_OBJECT) {
            AppendToPlayerPacket(player, objectDamage, sizeof objectDamage);
        } else {
            // The attacker itself sees it only from near enough (or without a position yet).
            const MpPlayer* seer = FindPlayer(player);
            // Only the peer who is the attacker is measured; the others reach the append below
            // without this test. Both sides of the comparison are squared, so a distance of 100 is
            // compared as 10000 and still counts as near enough.
            if (attackerType == NET_PLAYER && attackerId == player && seer != nullptr &&
                seer->positionHistory.GetCount() > 0) {
                const PlayerPosition& newest = seer->positionHistory.GetRecord(seer->positionHistory.GetCount() - 1);
                if (vector3df(newest.x, newest.y, newest.z).getDistanceFromSQ(victim->GetPosition()) >
                    kSeenDistanceSq) {
                    continue;
                }
            }
            AppendToPlayerPacket(player, seen, sizeof seen);
        }
    }
}

bool GameMpManager::HandleDamageMessage(const uint8_t* message, size_t size) {
    // An empty message gets type 0, which none of the three has, so expected stays 0 and the
    // message is refused before another byte is read.
    const uint8_t type = message != nullptr && size > 0 ? message[0] : 0;
    const size_t expected = type == kMessagePlayerDamage   ? kPlayerDamageMessageSize
                            : type == kMessageDamageSeen   ? kDamageSeenMessageSize
                            : type == kMessageObjectDamage ? kObjectDamageMessageSize
                                                           : 0;
    if (expected == 0 || size < expected) {
        vantor::os::Printer::log("MP_ReceiveDamage: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    CGameObject* victim = GetObjectForNetworkId(message[2]);
    if (victim == nullptr) {
        return false;
    }
    TDamageInfo damage;
    damage.source = GetObjectForNetworkId(message[1]);
    // Values for what the shorter messages leave out: neither carries a kind or a direction, and
    // kMessageDamageSeen has no amount either, so its hit is applied with 1.
    damage.kind = 2;
    damage.amount = 1.0f;
    damage.shotDirection = vector3df(1.0f, 0.0f, 0.0f);
    uint8_t location = 0;
    if (type == kMessagePlayerDamage) {
        damage.amount = DecodeDamageAmount(message[4], (message[3] & kDamageFlagFraction) != 0);
        damage.kind = message[5] >> 4;
        damage.shotDirection = DecodeDirectionSector(message[5] & 0xF);
        if ((message[3] & kDamageFlagHeadShot) != 0) {
            damage.hit.zoneFactor = 2.0f;
            damage.hit.bodyIndex = kHeadBodyPart;
        }
        damage.subKind = (message[3] & kDamageFlagSourceKind) != 0 ? 1 : 0;
        location = message[6];
    } else if (type == kMessageObjectDamage) {
        damage.amount = message[3];
        location = message[4];
    } else {
        location = message[3];
    }
    damage.hitPoint =
        victim->GetPosition() + DecodeHitLocation(location, victim->GetCollisionRadius(), victim->GetCollisionHeight());
    const int32_t victimPlayer = GetPlayerIndexForObject(victim);
    if (victimPlayer >= 0 && victimPlayer == GetMyPlayerId()) {
        const MpPlayer* me = FindPlayer(victimPlayer);
        // The downed local player takes no more damage until it rises or falls.
        if (me != nullptr && me->downed) {
            return true;
        }
    }
    victim->ApplyDamage(&damage, false, false);
    if (type == kMessagePlayerDamage && victimPlayer >= 0) {
        MpEventLine("hit %d->%d amount %g health %g", GetPlayerIndexForObject(damage.source), victimPlayer,
                    static_cast<double>(damage.amount), static_cast<double>(victim->GetHealth()));
    }
    return true;
}

namespace {

// The self damage of a player: kind 0, the player its own source.
void ApplySelfDamage(CGameObject& player, float amount) {
    TDamageInfo damage;
    damage.amount = amount;
    damage.kind = 0;
    damage.source = &player;
    player.ApplyDamage(&damage, false, false);
}

// Zero passes. The finite test is there for infinity, which is not negative; NaN would fail either
// half.
bool IsDamageAmount(float amount) {
    return std::isfinite(amount) && amount >= 0.0f;
}

} // namespace

// The host applies the damage at once. A client changes no health here: it sends its player id and
// the amount as a float, and HandleSelfDamageMessage ends in the same ApplySelfDamage.
void GameMpManager::MP_SendSelfDamage(float amount) {
    if (!IsDamageAmount(amount)) {
        vantor::os::Printer::log("MP_SendSelfDamage: amount not a number or negative, not sent\n", vantor::ELL_WARNING);
        return;
    }
    if (IsServer()) {
        if (MpPlayer* me = GetMyMpPlayer(); me != nullptr && me->gameObject != nullptr) {
            ApplySelfDamage(*me->gameObject, amount);
        }
        return;
    }
    uint8_t message[kSelfDamageMessageSize] = {kMessageSelfDamage, static_cast<uint8_t>(GetMyPlayerId())};
    message_words::PutFloat(message + 2, amount);
    AppendToPacket(message, sizeof message);
}

bool GameMpManager::HandleSelfDamageMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kSelfDamageMessageSize || message[0] != kMessageSelfDamage) {
        vantor::os::Printer::log("MP_ReceiveSelfDamage: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const float amount = message_words::GetFloat(message + 2);
    // The float is rebuilt from received bytes and can hold any bit pattern, NaN included, so it
    // is tested again before it touches health.
    if (!IsDamageAmount(amount)) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "MP_ReceiveSelfDamage: amount of player %d not a number or negative, refused\n",
                                  message[1]);
        return false;
    }
    MpPlayer* player = FindPlayer(message[1]);
    if (player == nullptr || player->gameObject == nullptr) {
        return false;
    }
    ApplySelfDamage(*player->gameObject, amount);
    return true;
}
