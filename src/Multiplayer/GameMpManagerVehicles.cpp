// The match's vehicles and mechs: their indices, the seat messages and the vehicles' state messages.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/PositionStamp.h"

#include "Data/CDataStream.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObject.h"
#include "Physics/CVehicleCarComponent.h"
#include "Physics/CVehicleImpactComponent.h"
#include "Physics/VehicleNetEncoding.h"
#include "Player/TDamageInfo.h"

#include "vantor/os/Printer.h"

#include <cmath>

namespace {

// A vehicle message as it goes out: the type byte, then the body the vehicle writes.
class CVehicleMessage {
public:
    // The type is written at once, so whatever the vehicle adds through Body() starts at byte 1
    // with the vehicle index, where the handlers look for it.
    explicit CVehicleMessage(uint8_t type) : m_stream(32) { m_stream.WriteUByte(type); }
    CDataStream& Body() { return m_stream; }
    // Points into the stream this object owns: take it after the body is written and use it while
    // the message object lives.
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(m_stream.GetData()); }
    size_t Size() const { return static_cast<size_t>(m_stream.GetSize()); }

private:
    CDataStream m_stream;
};

// Accepts a null message and logs type -1 for it, because the length checks report null and short
// input through the same call.
bool RefusedVehicleMessage(const uint8_t* message, const char* why) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "[vehicle] message %d refused: %s\n",
                              message != nullptr ? message[0] : -1, why);
    return false;
}

// The place a state message (89) carries, as its receivers read it.
vantor::core::vector3df StatePositionOf(const GameMpManager& session, const uint8_t* message) {
    // Skips the type and the vehicle index and reads the six bytes behind them, three 16-bit
    // steps. The message must therefore hold at least 8 bytes. The cast removes const for the
    // stream's constructor; the bytes are just read here.
    CDataStream in(reinterpret_cast<char*>(const_cast<uint8_t*>(message + 2)), 6, false);
    uint16_t steps[3];
    for (uint16_t& step : steps) {
        step = in.ReadUShort();
    }
    return session.DequantizePosition(steps);
}

} // namespace

// Logs a vehicle's position at a limited rate. Sent and received states of one vehicle share the
// same limit. The index is tested first, since -1 turned into a size_t would be a huge slot
// number.
void GameMpManager::VehicleStateLine(int32_t vehicleIndex, bool sent, int32_t time, const uint8_t* message) {
    if (vehicleIndex < 0 || !m_vehicleLineRate.Due(static_cast<size_t>(vehicleIndex), time)) {
        return;
    }
    const vantor::core::vector3df at = StatePositionOf(*this, message);
    MpVehiclePositionLine(vehicleIndex, sent, time, at.X, at.Y, at.Z);
}

// Finds a vehicle by identity, giving -1 for null or an unlisted object. Messages carry this index
// in one byte, so the devices must list their vehicles in the same order.
int32_t GameMpManager::GetVehicleIndex(const CGameObject* vehicle) const {
    if (vehicle == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_vehicles.size(); ++i) {
        if (m_vehicles[i].Get() == vehicle) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Sets mechIndex on both ways out: the place in the list together with the mech, or -1 together
// with null.
CGameObject* GameMpManager::GetMechOfPlayer(int32_t playerIndex, int32_t& mechIndex) const {
    for (size_t i = 0; i < m_mechs.size(); ++i) {
        CGameObject* mech = m_mechs[i].Get();
        const auto* remote = mech != nullptr
                                 ? dynamic_cast<const CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH))
                                 : nullptr;
        // A negative player is ruled out explicitly, so that it cannot match a mech whose
        // controlling player is reported as negative too.
        if (remote != nullptr && playerIndex >= 0 && remote->GetControllingPlayer() == playerIndex) {
            mechIndex = static_cast<int32_t>(i);
            return mech;
        }
    }
    mechIndex = -1;
    return nullptr;
}

// The common first step of the state and gun handlers: checks the length, then looks up the index
// at byte 1. wholeSize counts the type byte. Each failure is logged here, so callers simply return
// false on null.
CVehicleComponent* GameMpManager::FindListedVehicle(const uint8_t* message, size_t size, int32_t wholeSize) {
    if (message == nullptr || size < static_cast<size_t>(wholeSize)) {
        RefusedVehicleMessage(message, "cut short");
        return nullptr;
    }
    const uint8_t index = message[1];
    const CGameObject* object = index < m_vehicles.size() ? m_vehicles[index].Get() : nullptr;
    CVehicleComponent* vehicle = CVehicleComponent::FindOn(object);
    if (vehicle == nullptr) {
        RefusedVehicleMessage(message, "no listed vehicle of that index");
    }
    return vehicle;
}

// Tells whether a message came from the device entitled to speak for the rider. On the host the
// device leads to a player record, and that record's player id is compared with the rider's; the
// record number itself is not the id.
bool GameMpManager::IsSentByRider(const CGameObject* rider, int32_t device) const {
    if (!IsServer()) {
        // A client hears the host alone.
        return device == 0;
    }
    const int32_t record = GetPlayerIndexForDevice(device);
    // An empty seat has no rider to speak for, so on the host a state for a driverless vehicle is
    // refused.
    if (record < 0 || rider == nullptr) {
        return false;
    }
    const int32_t playerId = GetPlayerRecord(record).playerId;
    return playerId >= 0 && GetPlayerIndexForObject(rider) == playerId;
}

// Takes over a vehicle's motion from another device. The checks run before the body is read, so a
// refused message leaves the vehicle as it was.
bool GameMpManager::HandleVehicleStateMessage(const uint8_t* message, size_t size, int32_t device) {
    CVehicleComponent* vehicle = FindListedVehicle(message, size, vehicle_net::kStateSize);
    if (vehicle == nullptr) {
        return false;
    }
    const MpPlayer* me = GetMyMpPlayer();
    // Whoever drives here simulates the vehicle here, and a state from outside would pull it back
    // to an older place.
    if (me != nullptr && me->gameObject != nullptr && vehicle->GetDriver() == me->gameObject) {
        return RefusedVehicleMessage(message, "the vehicle is driven here");
    }
    if (IsServer() && !IsSentByRider(vehicle->GetDriver(), device)) {
        return RefusedVehicleMessage(message, "the sender does not drive the vehicle");
    }
    // The stream starts at the index byte, just as the writer began its body there, and is
    // therefore one byte shorter than the whole message.
    CDataStream in(reinterpret_cast<char*>(const_cast<uint8_t*>(message + 1)), vehicle_net::kStateSize - 1, false);
    // Uses the time stamp that came with the positions when there is one; a negative value means
    // none, and the time of arrival in the match takes its place.
    const int32_t time = m_currentPositionTime >= 0 ? m_currentPositionTime : GetMatchTime();
    if (!vehicle->ReadStateMessage(*this, time, in)) {
        return false;
    }
    VehicleStateLine(message[1], false, time, message);
    // A sign of life of the driver, as its own position message would be.
    if (MpPlayer* driver = vehicle->GetDriver() != nullptr ? GetMpPlayerForObject(vehicle->GetDriver()) : nullptr) {
        ++driver->positionsReceived;
    }
    return true;
}

bool GameMpManager::HandleVehicleFullStateMessage(const uint8_t* message, size_t size) {
    CVehicleComponent* vehicle = FindListedVehicle(message, size, vehicle_net::kFullStateSize);
    if (vehicle == nullptr) {
        return false;
    }
    CDataStream in(reinterpret_cast<char*>(const_cast<uint8_t*>(message + 1)), vehicle_net::kFullStateSize - 1, false);
    return vehicle->ReadFullStateMessage(*this, in);
}

// The gun's counterpart of HandleVehicleStateMessage, checked against the gunner instead of the
// driver. Someone driving here thus still receives the gun's movement from the device of the
// gunner.
bool GameMpManager::HandleVehicleGunMessage(const uint8_t* message, size_t size, int32_t device) {
    CVehicleComponent* vehicle = FindListedVehicle(message, size, vehicle_net::kGunSize);
    if (vehicle == nullptr) {
        return false;
    }
    const MpPlayer* me = GetMyMpPlayer();
    if (me != nullptr && me->gameObject != nullptr && vehicle->GetGunner() == me->gameObject) {
        return RefusedVehicleMessage(message, "the gun is manned here");
    }
    if (IsServer() && !IsSentByRider(vehicle->GetGunner(), device)) {
        return RefusedVehicleMessage(message, "the sender does not man the gun");
    }
    CDataStream in(reinterpret_cast<char*>(const_cast<uint8_t*>(message + 1)), vehicle_net::kGunSize - 1, false);
    const int32_t time = m_currentPositionTime >= 0 ? m_currentPositionTime : GetMatchTime();
    if (!vehicle->ReadGunMessage(*this, time, in)) {
        return false;
    }
    // Counted for the gunner as the state message is for the driver, so that a player who just
    // mans the gun also shows signs of life.
    if (MpPlayer* gunner = vehicle->GetGunner() != nullptr ? GetMpPlayerForObject(vehicle->GetGunner()) : nullptr) {
        ++gunner->positionsReceived;
    }
    return true;
}

// Sends motion and gun for each vehicle separately, since driver and gunner may be on different
// devices. A client sends what its own player controls; the host also covers vehicles without a
// driving player and passes on what remote players have reported.
void GameMpManager::SendVehicleStates() {
    if (!IsMultiplayer() || m_vehicles.empty()) {
        return;
    }
    const bool server = IsServer();
    const MpPlayer* me = GetMyMpPlayer();
    const CGameObject* myObject = me != nullptr ? me->gameObject : nullptr;
    const int32_t now = GetMatchTime();
    // The states are stamped with this device's match time.
    PositionStamp stamp(now);
    for (const ObjectHandle& handle : m_vehicles) {
        const CVehicleComponent* vehicle = CVehicleComponent::FindOn(handle.Get());
        if (vehicle == nullptr) {
            continue;
        }
        const CGameObject* driver = vehicle->GetDriver();
        const int32_t driverPlayer = driver != nullptr ? GetPlayerIndexForObject(driver) : -1;
        // The null test keeps an empty driver seat from matching a local player that has no object
        // yet.
        const bool mine = driver != nullptr && driver == myObject;
        // A driver that belongs to no player is not remote, so the host sends that vehicle's own
        // state as it does for an empty one.
        const bool remote = !mine && driverPlayer >= 0;
        CVehicleMessage state(vehicle_net::kMessageState);
        // Three cases: driven here, or on the host with no player driving, the live state is
        // written; on the host with a remote driver, the recorded one; on a client that does not
        // drive it, nothing. With a client driving, that client writes the live state and the host
        // relays the record.
        const bool written = mine || (server && !remote) ? vehicle->WriteStateMessage(*this, state.Body())
                             : server                    ? vehicle->WriteRecordedStateMessage(*this, state.Body())
                                                         : false;
        if (written) {
            // A relayed state was already offered to the log when it arrived, so logging it again
            // here would use up the vehicle's shared rate.
            if (!remote) {
                VehicleStateLine(GetVehicleIndex(handle.Get()), true, now, state.Bytes());
            }
            if (remote) {
                RelayStampedToPlayers(stamp, state.Bytes(), state.Size(), driverPlayer, GetMyPlayerId());
            } else {
                SendStampedToPeers(stamp, state.Bytes(), state.Size());
            }
        }
        const CGameObject* gunner = vehicle->GetGunner();
        const int32_t gunnerPlayer = gunner != nullptr ? GetPlayerIndexForObject(gunner) : -1;
        CVehicleMessage gun(vehicle_net::kMessageGun);
        if (gunner != nullptr && gunner == myObject) {
            // Kept as an inner test so that a failed write for the local gunner ends here instead
            // of going on to the relay branch.
            if (vehicle->WriteGunMessageFromModel(*this, gun.Body())) {
                SendToPeers(gun.Bytes(), gun.Size());
            }
        } else if (server && gunnerPlayer >= 0 && vehicle->WriteGunMessage(*this, gun.Body())) {
            RelayToPlayers(gun.Bytes(), gun.Size(), gunnerPlayer, GetMyPlayerId());
        }
    }
}

// Gives one player the full state of each vehicle that has one to write, in that player's own
// packet. Called on a client it does nothing.
void GameMpManager::SendVehicleFullStates(int32_t playerId) {
    if (!IsServer()) {
        return;
    }
    for (const ObjectHandle& handle : m_vehicles) {
        const CVehicleComponent* vehicle = CVehicleComponent::FindOn(handle.Get());
        CVehicleMessage full(vehicle_net::kMessageFullState);
        if (vehicle != nullptr && vehicle->WriteFullStateMessage(*this, full.Body())) {
            AppendToPlayerPacket(playerId, full.Bytes(), full.Size());
        }
    }
}

// Sends a knock-back to the devices, which apply it in HandleImpactVelocityMessage. The id is
// range-checked first because it is stored in one byte.
void GameMpManager::SendVehicleImpactPush(int32_t playerId, const vantor::core::vector3df& velocity) {
    if (playerId < 0 || playerId >= kParticipantSlots) {
        return;
    }
    // 14 bytes: type, player, then three four-byte floats at 2, 6 and 10.
    uint8_t message[14] = {kMessageImpactVelocity, static_cast<uint8_t>(playerId)};
    message_words::PutFloat(message + 2, velocity.X);
    message_words::PutFloat(message + 6, velocity.Y);
    message_words::PutFloat(message + 10, velocity.Z);
    SendToPeers(message, sizeof message);
}

// Reports run-over damage without applying it here; the host checks the claim and deals it. Seven
// bytes: type, attacker, victim and a float from byte 3.
void GameMpManager::SendVehicleImpactDamage(int32_t attackerId, int32_t victimId, float damage) {
    uint8_t message[7] = {kMessageRunOverDamage, static_cast<uint8_t>(attackerId), static_cast<uint8_t>(victimId)};
    message_words::PutFloat(message + 3, damage);
    AppendToPacket(message, sizeof message);
}

// Reads the layout written by SendVehicleImpactPush. The result is that of ApplyKnockBack, so
// false can also mean that the body did not take the push.
bool GameMpManager::HandleImpactVelocityMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < 14) {
        return RefusedVehicleMessage(message, "cut short");
    }
    const MpPlayer* player = FindPlayer(message[1]);
    CGameObject* object = player != nullptr ? player->gameObject : nullptr;
    auto* impact = object != nullptr
                       ? dynamic_cast<CVehicleImpactComponent*>(object->GetComponent(CVehicleImpactComponent::kTypeId))
                       : nullptr;
    if (impact == nullptr) {
        return RefusedVehicleMessage(message, "no participant's impact body");
    }
    const vantor::core::vector3df velocity(message_words::GetFloat(message + 2), message_words::GetFloat(message + 6),
                                           message_words::GetFloat(message + 10));
    return impact->ApplyKnockBack(velocity);
}

// The host's side of SendVehicleImpactDamage. Health is touched after the last check: length,
// role, both participants, range of the damage, sender and plausibility.
bool GameMpManager::HandleRunOverDamageMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size < 7) {
        return RefusedVehicleMessage(message, "cut short");
    }
    if (!IsServer()) {
        return RefusedVehicleMessage(message, "only the host deals it");
    }
    const MpPlayer* attacker = FindPlayer(message[1]);
    const MpPlayer* victim = FindPlayer(message[2]);
    if (attacker == nullptr || attacker->gameObject == nullptr || victim == nullptr || victim->gameObject == nullptr) {
        return RefusedVehicleMessage(message, "a participant without an object");
    }
    const float damage = message_words::GetFloat(message + 3);
    // The finite test is needed because NaN fails both comparisons and would pass as in range.
    // With a maximum health of 100, a damage of 100 is accepted and 100.5 refused.
    if (!std::isfinite(damage) || damage < 0.0f || damage > victim->gameObject->GetMaxHealth()) {
        return RefusedVehicleMessage(message, "damage out of range");
    }
    const int32_t sender = PlayerOfDevice(device);
    // The attacker named in the message must be the sending device's own player. The byte is 0 to
    // 255, so a negative sender matches nobody.
    if (message[1] != sender) {
        return RefuseClaim(sender, kMessageRunOverDamage, "names another driver than the sender's player");
    }
    if (!IsPlausibleRunOverClaim(sender, *victim->gameObject, damage)) {
        return false;
    }
    TDamageInfo info;
    // The amount is the one claimed, now known to lie between 0 and the victim's maximum health.
    // The attacker's object is entered as the source.
    info.amount = damage;
    info.kind = CVehicleImpactComponent::kRunOverDamageKind;
    info.source = attacker->gameObject;
    victim->gameObject->ApplyDamage(&info, false, false);
    return true;
}
