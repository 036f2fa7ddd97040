// Messages that keep small pieces of session state in step: a delayed death, a health value, the shot counters.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "vantor/os/Printer.h"

namespace {

// Applies three small messages to the player records and the objects they point to. Each handler
// first checks the length through CutShort and returns false for a message it can't use. Health
// and shot counters act at once on the own player's record, while a delayed death only sets a
// countdown that UpdateDelayedDeaths, called once per level update, runs down.
constexpr size_t kDelayedDeathSize = 2;
constexpr size_t kHealthSize = 4;
constexpr size_t kShotCountersSize = 9;
// The delayed death reaches the object on the second level update.
constexpr int32_t kDelayedDeathFrames = 2;
constexpr float kDelayedDeathAmount = 100.0f;
constexpr float kHealthRange = 200.0f;

// True means "refuse": a null message counts as cut short, and longer messages pass.
bool CutShort(const uint8_t* message, size_t size, size_t needed, const char* name) {
    if (message != nullptr && size >= needed) {
        return false;
    }
    vantor::os::Printer::logf(vantor::ELL_WARNING, "%s: message cut short\n", name);
    return true;
}

// The own player's record; logged and null without a valid own player id.
MpPlayer* MyPlayer(GameMpManager& session) {
    MpPlayer* me = session.FindPlayer(session.GetMyPlayerId());
    if (me == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "GetMyMpPlayer %d\n", session.GetMyPlayerId());
    }
    return me;
}

} // namespace

bool GameMpManager::HandleDelayedDeathMessage(const uint8_t* message, size_t size) {
    if (CutShort(message, size, kDelayedDeathSize, "MP_DelayedDeath")) {
        return false;
    }
    const int32_t playerId = message[1];
    // The own player's death is not scheduled here, yet the message counts as handled.
    if (playerId == GetMyPlayerId()) {
        return true;
    }
    if (MpPlayer* player = FindPlayer(playerId)) {
        // A repeated message restarts the countdown rather than adding a second death.
        player->delayedDeathFrames = kDelayedDeathFrames;
    }
    return true;
}

void GameMpManager::UpdateDelayedDeaths() {
    for (MpPlayer& player : m_players) {
        // The first test keeps idle records at 0; a count of 2 goes to 1 and waits, then to 0 and
        // fires once.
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
    MpPlayer* me = MyPlayer(*this);
    if (me == nullptr) {
        return false;
    }
    const uint16_t q = message_words::GetHalf(message + 2);
    // Maps the full 16-bit range onto 0 to 200: 65535 gives 200, 13107 gives 40.
    const float health = static_cast<float>(q) / 65535.0f * kHealthRange;
    // Any id other than the own one in byte 1 selects the own player's vehicle.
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
    MpPlayer* me = MyPlayer(*this);
    if (me == nullptr) {
        return false;
    }
    // The totals replace the old values, so a lost or repeated message leaves no lasting error.
    me->hitCount = static_cast<int32_t>(message_words::GetWord(message + 1));
    me->volleyCount = static_cast<int32_t>(message_words::GetWord(message + 5));
    return true;
}
