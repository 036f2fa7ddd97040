// Messages that keep small pieces of session state in step: a delayed death, a health value, the shot counters.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "vantor/os/Printer.h"

namespace {

constexpr size_t kDelayedDeathSize = 2;
constexpr size_t kHealthSize = 4;
constexpr size_t kShotCountersSize = 9;
// The delayed death reaches the object on the second level update.
constexpr int32_t kDelayedDeathFrames = 2;
constexpr float kDelayedDeathAmount = 100.0f;
constexpr float kHealthRange = 200.0f;

int32_t ReadInt32(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                                static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]));
}

bool CutShort(const uint8_t* message, size_t size, size_t needed, const char* name) {
    if (message != nullptr && size >= needed) {
        return false;
    }
    vantor::os::Printer::logf(vantor::ELL_WARNING, "%s: message cut short\n", name);
    return true;
}

} // namespace

bool GameMpManager::HandleDelayedDeathMessage(const uint8_t* message, size_t size) {
    if (CutShort(message, size, kDelayedDeathSize, "MP_DelayedDeath")) {
        return false;
    }
    const int32_t playerId = message[1];
    if (playerId == GetMyPlayerId()) {
        return true;
    }
    if (MpPlayer* player = FindPlayer(playerId)) {
        player->delayedDeathFrames = kDelayedDeathFrames;
    }
    return true;
}

void GameMpManager::UpdateDelayedDeaths() {
    for (MpPlayer& player : m_players) {
        if (player.delayedDeathFrames <= 0 || --player.delayedDeathFrames > 0) {
            continue;
        }
        CGameObject* object = player.gameObject;
        auto* health = object != nullptr ? dynamic_cast<CHealthComponent*>(object->GetComponent(COMPONENT_HEALTH))
                                         : nullptr;
        if (health != nullptr) {
            TDamageInfo damage;
            damage.amount = kDelayedDeathAmount;
            health->OnDeath(damage);
        }
    }
}

bool GameMpManager::HandleHealthMessage(const uint8_t* message, size_t size) {
    if (CutShort(message, size, kHealthSize, "MP_Health")) {
        return false;
    }
    MpPlayer* me = FindPlayer(GetMyPlayerId());
    if (me == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "GetMyMpPlayer %d\n", GetMyPlayerId());
        return false;
    }
    const auto q = static_cast<uint16_t>(message[2] << 8 | message[3]);
    const float health = static_cast<float>(q) / 65535.0f * kHealthRange;
    CGameObject* target = message[1] == GetMyPlayerId() ? me->gameObject : me->vehicleObject.Get();
    if (target != nullptr) {
        target->SetHealth(health);
    }
    return true;
}

bool GameMpManager::HandleShotCountersMessage(const uint8_t* message, size_t size) {
    if (CutShort(message, size, kShotCountersSize, "MP_ShotCounters")) {
        return false;
    }
    MpPlayer* me = FindPlayer(GetMyPlayerId());
    if (me == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "GetMyMpPlayer %d\n", GetMyPlayerId());
        return false;
    }
    me->hitCount = ReadInt32(message + 1);
    me->volleyCount = ReadInt32(message + 5);
    return true;
}
