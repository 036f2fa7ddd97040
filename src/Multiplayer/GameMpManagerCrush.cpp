// A player crushed under a mech: the host deals the crush itself; a client reports it with message 146
// {victim, attacker}, which the host applies as its own once it finds the sender's mech at the victim.
#include "Multiplayer/GameMpManager.h"

#include "Objects/CGameObject.h"
#include "Player/TDamageInfo.h"

#include "vantor/os/Printer.h"

namespace {

constexpr size_t kCrushMessageSize = 3;
constexpr int32_t kLocalAttacker = -1;

} // namespace

// Runs on both sides: the host turns the crush into damage on the victim's object, while a client
// only queues the message, which HandleCrushMessage brings back here on the host. Nothing happens
// for a victim without an active player record, nor between players of one team.
void GameMpManager::MP_ApplyCrush(CGameObject* victim, const CGameObject* /*crusher*/, int32_t attackerId) {
    MpPlayer* crushed = GetMpPlayerForObject(victim);
    if (crushed == nullptr || !crushed->active) {
        return;
    }
    // The local marker -1 becomes this device's own player. HandleCrushMessage passes the sender's
    // id instead, so the crush is credited to the player who reported it.
    const int32_t attackerPlayer = attackerId == kLocalAttacker ? GetMyPlayerId() : attackerId;
    // The range test comes before the lookup, so an id outside the participant slots ends as a
    // null attacker and is logged below.
    const MpPlayer* attacker = attackerPlayer >= 0 && attackerPlayer < kParticipantSlots ? FindPlayer(attackerPlayer)
                                                                                       : nullptr;
    if (attacker == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "GetMpPlayerFromId %d\n", attackerPlayer);
        return;
    }
    if (attacker->team == crushed->team) {
        return;
    }
    if (!IsServer()) {
        const uint8_t message[kCrushMessageSize] = {kMessageCrush, static_cast<uint8_t>(crushed->playerIndex),
                                                    static_cast<uint8_t>(GetMyPlayerId())};
        AppendToPacket(message, sizeof message);
        return;
    }
    TDamageInfo damage;
    damage.amount = kCrushDamage;
    damage.kind = 0;
    damage.source = attacker->gameObject;
    victim->ApplyDamage(&damage, false, false);
}

bool GameMpManager::HandleCrushMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size < kCrushMessageSize || message[0] != kMessageCrush || !IsServer()) {
        vantor::os::Printer::log("MP_ReceiveCrush: message refused, cut short, of another type or not on the host\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const int32_t sender = PlayerOfDevice(device);
    // The attacker byte has to be the player of the sending device. This also keeps -1 out of the
    // call below, where MP_ApplyCrush would read it as the host's own player.
    if (message[2] != sender) {
        return RefuseClaim(sender, kMessageCrush, "names another attacker than the sender's player");
    }
    const MpPlayer* victim = FindPlayer(message[1]);
    if (victim == nullptr || victim->gameObject == nullptr) {
        return false;
    }
    if (!IsPlausibleCrushClaim(sender, *victim->gameObject)) {
        return false;
    }
    MP_ApplyCrush(victim->gameObject, nullptr, sender);
    return true;
}
