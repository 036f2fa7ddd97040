// Who sits in the match's vehicles, and their life: every device seats and unseats players with the same
// operations, the host decides who may take a seat, counts destroyed vehicles down to their respawn, and
// passes on a leaving driver's body state so that the next simulation continues from it.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/MpPlayer.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"
#include "Progress/CPlayerStats.h"

#include "vantor/os/Printer.h"

#include <algorithm>

namespace {

// Four bytes: type, player, vehicle index, and a last byte that is the seat in a request or an
// entry and the credited player in an exit.
constexpr size_t kSeatMessageSize = 4;
constexpr size_t kVehicleIndexMessageSize = 2;
// The seat numbers travel in messages and also serve as slot numbers of the use prompt, so 0 and 1
// must mean the same on each device.
constexpr int32_t kVehicleDriverSeat = 0;
constexpr int32_t kVehicleGunnerSeat = 1;
constexpr float kSeatDeathDamage = 1000.0f;
constexpr int32_t kSeatDeathKind = TDamageInfo::kKindCounted;
// Keeps the low seven bits of a team value before it is compared: 0x81 becomes 1, and 0x80 becomes
// 0 and so counts as no team.
constexpr uint8_t kVehicleTeamBits = 0x7F;

// Gives null for a null vehicle as well as for one without the component, so callers need a single
// test.
CInteractiveComponent* VehicleUsePromptOf(const CGameObject* vehicle) {
    return vehicle != nullptr ? dynamic_cast<CInteractiveComponent*>(vehicle->GetComponent(COMPONENT_INTERACTIVE))
                              : nullptr;
}

// Gives null when the vehicle has no car component. Driver and gunner are set through the car,
// while seat occupants and team go through the general CVehicleComponent.
CVehicleCarComponent* SeatedCarOf(const CGameObject* vehicle) {
    return vehicle != nullptr ? dynamic_cast<CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR))
                              : nullptr;
}

RemotePlayerComponent* AvatarOf(const CGameObject* object) {
    return object != nullptr ? dynamic_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))
                             : nullptr;
}

// Returns false so that a handler can log and refuse in one statement. The message must not be
// null, because its type byte is read for the log.
bool RefusedSeatMessage(const uint8_t* message, const char* why) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "[vehicle] message %d refused: %s\n", message[0], why);
    return false;
}

} // namespace

// Looks for the walking component on this device's own player object first and falls back to the
// level's. The result is null when neither applies, and callers test for that.
PlayerComponent* GameMpManager::LocalOnFoot() {
    const MpPlayer* me = GetMyMpPlayer();
    CGameObject* mine = me != nullptr ? me->gameObject : nullptr;
    if (auto* own = mine != nullptr ? dynamic_cast<PlayerComponent*>(mine->GetComponent(COMPONENT_PLAYER)) : nullptr) {
        return own;
    }
    // The level's own player behaviours, when the level's player is this device's.
    const CLevel* level = GetLevel();
    // The fallback requires the level's player to be the very object in this device's record;
    // otherwise the component of a different object would be switched on or off.
    return level != nullptr && mine != nullptr && level->GetPlayer() == mine ? level->GetPlayerComponent() : nullptr;
}

// Same search order as LocalOnFoot, for the component that is active while the player rides. The
// two are switched in opposite directions by SeatLocalPlayer and MP_ExitVehicle.
CPlayerJeepComponent* GameMpManager::LocalJeep() {
    const MpPlayer* me = GetMyMpPlayer();
    CGameObject* mine = me != nullptr ? me->gameObject : nullptr;
    if (auto* own = mine != nullptr ? dynamic_cast<CPlayerJeepComponent*>(mine->GetComponent(COMPONENT_PLAYER_JEEP))
                                    : nullptr) {
        return own;
    }
    const CLevel* level = GetLevel();
    return level != nullptr && mine != nullptr && level->GetPlayer() == mine
               ? dynamic_cast<CPlayerJeepComponent*>(level->GetPlayerJeepComponent())
               : nullptr;
}

// Asks for a seat and changes nothing on this device. The host checks the request in
// HandleVehicleSeatMessage and announces a granted seat with kMessageVehicleEntered. Each id is
// cut to one byte, so it must lie in 0 to 255.
void GameMpManager::SendVehicleEnterRequest(int32_t playerIndex, int32_t vehicleIndex, int32_t seat) {
    const uint8_t message[kSeatMessageSize] = {kMessageVehicleEnterRequest, static_cast<uint8_t>(playerIndex),
                                               static_cast<uint8_t>(vehicleIndex), static_cast<uint8_t>(seat)};
    AppendToPacket(message, sizeof message);
}

// Packs the type at byte 0, the whole message size at bytes 1 and 2, the vehicle index at 3 and
// the body state from 4 on. HandleVehicleSeatMessage reads the same offsets. The state must point
// to kKinematicStateSize bytes, and the message size constant must leave room for them after the
// four leading bytes.
void GameMpManager::SendVehicleKinematicState(int32_t vehicleIndex, const uint8_t* state) {
    uint8_t message[kVehicleKinematicMessageSize] = {kMessageVehicleKinematicState};
    message_words::PutHalf(message + 1, static_cast<uint16_t>(kVehicleKinematicMessageSize));
    message[3] = static_cast<uint8_t>(vehicleIndex);
    std::copy(state, state + CVehicleComponent::kKinematicStateSize, message + 4);
    AppendToPacket(message, sizeof message);
}

// Records a player as seated on this device and, with send, queues the news for the others. It
// does not check whether the seat is free; the host does that with CanEnterSeat beforehand. It
// does not switch the local player's controls either: for an arriving entry message
// SeatLocalPlayer has done so just before.
void GameMpManager::MP_EnterVehicle(int32_t playerIndex, int32_t vehicleIndex, int32_t seat, bool send) {
    CGameObject* vehicle = vehicleIndex >= 0 && static_cast<size_t>(vehicleIndex) < m_vehicles.size()
                               ? m_vehicles[static_cast<size_t>(vehicleIndex)].Get()
                               : nullptr;
    CVehicleComponent* seats = CVehicleComponent::FindOn(vehicle);
    MpPlayer* player = playerIndex >= 0 && playerIndex < kParticipantSlots ? FindPlayer(playerIndex) : nullptr;
    // Everything is checked before the first change, so a refused call leaves player, seats and
    // prompt as they were.
    if (seats == nullptr || player == nullptr || (seat != kVehicleDriverSeat && seat != kVehicleGunnerSeat)) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_EnterVehicle: player %d, vehicle %d, seat %d refused\n",
                                  playerIndex, vehicleIndex, seat);
        return;
    }
    MpEventLine("seat enter player %d vehicle %d seat %d", playerIndex, vehicleIndex, seat);
    CGameObject* object = player->gameObject;
    if (auto* health = object != nullptr ? dynamic_cast<CHealthComponent*>(object->GetComponent(COMPONENT_HEALTH))
                                         : nullptr) {
        health->SpawnDeathObject(nullptr);
    }
    if (send) {
        const uint8_t message[kSeatMessageSize] = {kMessageVehicleEntered, static_cast<uint8_t>(playerIndex),
                                                   static_cast<uint8_t>(vehicleIndex), static_cast<uint8_t>(seat)};
        AppendToPacket(message, sizeof message);
    }
    // MP_ExitVehicle finds the vehicle through this handle and not through its index argument, so
    // a player without it cannot be taken out again.
    player->vehicleObject = vehicle->GetHandle();
    if (playerIndex == GetMyPlayerId()) {
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->TriggerAchievement71(vehicle);
        }
    }
    // The occupant entry is kept beside the car's driver and gunner. Both have to be set here and
    // cleared on exit, or the two views of the seat would disagree.
    seats->SetSeatOccupant(seat, object);
    // The local player is left out because it has no remote avatar to move, and SeatLocalPlayer
    // sets the car's driver or gunner for it.
    if (playerIndex != GetMyPlayerId()) {
        if (RemotePlayerComponent* avatar = AvatarOf(object)) {
            avatar->EnterVehicle(vehicle, seat == kVehicleGunnerSeat);
        }
        // The avatar holds the seat, so that the seat rule and the seat messages see it taken.
        if (auto* car = SeatedCarOf(vehicle)) {
            if (seat == kVehicleDriverSeat) {
                car->SetDriver(object);
            } else {
                car->SetGunner(object);
            }
        }
    }
    // The vehicle belongs to the team of whoever entered last, until MP_ExitVehicle finds both
    // seats empty and sets the team back to 0.
    seats->SetVehicleTeam(player->team);
    if (CInteractiveComponent* use = VehicleUsePromptOf(vehicle)) {
        const MpPlayer* me = GetMyMpPlayer();
        // For a team mate of the new occupant just the taken slot closes: with a driver in seat 0,
        // slot 1 stays as it was and the gun can still be manned.
        if (me != nullptr && me->team == player->team) {
            use->SetSlotAvailable(seat, false);
        } else {
            // No member of the other team may use the vehicle.
            use->SetAllSlotsAvailable(false);
            use->SetEnabled(false);
        }
    }
}

// With send on a client this is just a request: the message goes out and nothing changes until the
// host's answer arrives and is applied with send false. The host sends and applies in the same
// call. A player who sits in no vehicle is skipped quietly, so a repeated exit has no further
// effect.
void GameMpManager::MP_ExitVehicle(int32_t playerIndex, int32_t vehicleIndex, bool send, int32_t creditedPlayer) {
    if (send) {
        const uint8_t message[kSeatMessageSize] = {kMessageVehicleLeft, static_cast<uint8_t>(playerIndex),
                                                   static_cast<uint8_t>(vehicleIndex),
                                                   static_cast<uint8_t>(creditedPlayer)};
        AppendToPacket(message, sizeof message);
        // A client waits for the host's own message 86.
        if (!IsServer()) {
            return;
        }
    }
    MpPlayer* player = playerIndex >= 0 && playerIndex < kParticipantSlots ? FindPlayer(playerIndex) : nullptr;
    // The vehicle comes from the player's own handle. The vehicleIndex argument is used solely to
    // fill the message.
    CGameObject* vehicle = player != nullptr ? player->vehicleObject.Get() : nullptr;
    CVehicleComponent* seats = CVehicleComponent::FindOn(vehicle);
    if (seats == nullptr) {
        return;
    }
    MpEventLine("seat leave player %d vehicle %d", playerIndex, GetVehicleIndex(vehicle));
    CGameObject* object = player->gameObject;
    // The player credited with the exit remembers the vehicle it emptied of its driver: taking it within the
    // window counts for the local statistics.
    if (creditedPlayer == GetMyPlayerId() && object != nullptr && seats->GetDriver() == object) {
        // This has to happen while the leaving player is still entered as the driver. Once
        // SetDriver(nullptr) has run below, the test above would fail.
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->MarkObject(vehicle);
        }
    }
    // Fetched once here because it is needed twice: to give the local player its walking controls
    // back, and to see at the end which object it stands at.
    PlayerComponent* onFoot = LocalOnFoot();
    if (playerIndex != GetMyPlayerId()) {
        if (RemotePlayerComponent* avatar = AvatarOf(object)) {
            avatar->LeaveVehicle();
        }
    } else if (CPlayerJeepComponent* jeep = LocalJeep();
               jeep != nullptr && jeep->IsEnabled() && jeep->GetVehicle() != nullptr) {
        // Undoes the switch made by SeatLocalPlayer: the riding component lets go of the vehicle
        // first, then walking is enabled, so the two do not both steer the player.
        jeep->ExitVehicle(false);
        if (onFoot != nullptr) {
            onFoot->SetEnabled(true);
        }
    }
    CInteractiveComponent* use = VehicleUsePromptOf(vehicle);
    auto* car = SeatedCarOf(vehicle);
    // The null test matters: a player without an object would otherwise compare equal to an empty
    // seat and reopen its slot.
    if (object != nullptr && seats->GetDriver() == object) {
        if (car != nullptr) {
            car->SetDriver(nullptr);
        }
        if (use != nullptr) {
            use->SetSlotAvailable(kVehicleDriverSeat, true);
        }
    }
    if (object != nullptr && seats->GetGunner() == object) {
        if (car != nullptr) {
            car->SetGunner(nullptr);
        }
        if (use != nullptr) {
            use->SetSlotAvailable(kVehicleGunnerSeat, true);
        }
    }
    // Clears the occupant entries that MP_EnterVehicle set beside driver and gunner. Both seats
    // are looked at, since the exit message does not say which one the player held.
    for (const int32_t seat : {kVehicleDriverSeat, kVehicleGunnerSeat}) {
        if (seats->GetSeatOccupant(seat) == object) {
            seats->SetSeatOccupant(seat, nullptr);
        }
    }
    // When the last occupant is gone the vehicle is neutral again: team 0 and both slots open,
    // which also lifts the closing of all slots done for the other team. If a driver leaves while
    // a gunner stays, the team remains and just slot 0 has been reopened.
    if (seats->GetDriver() == nullptr && seats->GetGunner() == nullptr) {
        seats->SetSeatOccupant(kVehicleDriverSeat, nullptr);
        seats->SetSeatOccupant(kVehicleGunnerSeat, nullptr);
        seats->SetVehicleTeam(0);
        if (use != nullptr) {
            use->SetAllSlotsAvailable(true);
        }
    }
    // The local player standing at the vehicle may use it again when it sits in neither seat and the vehicle
    // is of no team or of its own.
    const MpPlayer* me = GetMyMpPlayer();
    const CGameObject* mine = me != nullptr ? me->gameObject : nullptr;
    // Read after the team may have been set to 0 above, so a vehicle that has just become empty
    // counts as neutral here.
    const int32_t vehicleTeam = vehicle->GetTeam() & kVehicleTeamBits;
    if (use != nullptr && onFoot != nullptr && onFoot->GetInteractObject() == vehicle && mine != nullptr &&
        seats->GetDriver() != mine && seats->GetGunner() != mine && (vehicleTeam == 0 || vehicleTeam == me->team)) {
        use->SetEnabled(true);
    }
    // From here on the player counts as on foot: a later MP_ExitVehicle for it finds no vehicle
    // and returns.
    player->vehicleObject.Reset();
}

// Takes out whoever sits in the vehicle, crediting nobody. On the host the seats are empty of
// players afterwards; on a client just the exit messages have been queued.
void GameMpManager::EjectVehicleOccupants(CGameObject* vehicle) {
    const CVehicleComponent* seats = CVehicleComponent::FindOn(vehicle);
    const int32_t index = GetVehicleIndex(vehicle);
    if (seats == nullptr || index < 0) {
        return;
    }
    // Both occupants are copied into the list before the loop starts, so the first exit, which
    // clears a seat, does not change who is handled second.
    for (CGameObject* occupant : {seats->GetDriver(), seats->GetGunner()}) {
        // An occupant that belongs to no player gives -1 and keeps its seat.
        const int32_t playerId = occupant != nullptr ? GetPlayerIndexForObject(occupant) : -1;
        if (playerId >= 0) {
            MP_ExitVehicle(playerId, index, true, kNoCreditedPlayer);
        }
    }
}

// Removes an occupant from its seat and then has it killed. Nothing happens unless the vehicle is
// listed and the occupant is a player; the killer may be null or no player, in which case the exit
// is credited to nobody.
void GameMpManager::KillVehicleOccupant(CGameObject* vehicle, CGameObject* occupant, CGameObject* killer) {
    if (vehicle == nullptr || occupant == nullptr) {
        return;
    }
    const int32_t index = GetVehicleIndex(vehicle);
    const int32_t occupantId = GetPlayerIndexForObject(occupant);
    if (index < 0 || occupantId < 0) {
        return;
    }
    const int32_t killerId = killer != nullptr ? GetPlayerIndexForObject(killer) : -1;
    // The test for a non-negative id keeps an unknown killer (-1) from matching a device whose own
    // player id is not set.
    if (killerId >= 0 && killerId == GetMyPlayerId()) {
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->MarkObject(vehicle);
        }
    }
    // The exit comes before the damage, so that on the host the occupant is already out of the
    // seat when its death is handled.
    MP_ExitVehicle(occupantId, index, true, killerId >= 0 ? killerId : kNoCreditedPlayer);
    TDamageInfo damage;
    damage.amount = kSeatDeathDamage;
    damage.kind = kSeatDeathKind;
    damage.hitPoint = vehicle->GetPosition();
    damage.source = killer;
    // The host decides the death and reports it (message 29), so every device lets its copy of the occupant
    // die and credits the kill.
    MP_ServerObjectKilled(occupant, damage);
}

// Tells whether a seat update from outside may overwrite this device's copy. A host takes it for
// each listed vehicle. A client turns it down for the seat its own player holds, where the local
// input is ahead of what arrives.
bool GameMpManager::ShouldApplyVehicleSeatUpdate(int32_t vehicleIndex, int32_t seat) const {
    if (vehicleIndex < 0 || static_cast<size_t>(vehicleIndex) >= m_vehicles.size()) {
        return false;
    }
    if (IsServer()) {
        return true;
    }
    const CVehicleComponent* seats = CVehicleComponent::FindOn(m_vehicles[static_cast<size_t>(vehicleIndex)].Get());
    const CGameObject* mine = m_myPlayerId >= 0 && static_cast<size_t>(m_myPlayerId) < m_players.size()
                                  ? m_players[static_cast<size_t>(m_myPlayerId)].gameObject
                                  : nullptr;
    // Without a vehicle component or an own object there is no local seat to protect, so the
    // update is let through.
    if (seats == nullptr || mine == nullptr) {
        return true;
    }
    // With the local player driving, seat 0 gives false and seat 1 gives true. A seat number other
    // than 0 is treated as the gunner's.
    return (seat == kVehicleDriverSeat ? seats->GetDriver() : seats->GetGunner()) != mine;
}

// Starts the countdown that UpdateVehicleRespawnTimers runs. Clients keep no countdown and wait
// for kMessageVehicleRespawned. The timer list needs an entry for each listed vehicle, as the
// vehicle's index is used for both.
void GameMpManager::OnVehicleDestroyed(const CGameObject* vehicle) {
    const int32_t index = GetVehicleIndex(vehicle);
    const CVehicleComponent* seats = CVehicleComponent::FindOn(vehicle);
    if (!IsServer() || m_gameMode == kModeWithoutVehicleRespawn || index < 0 || seats == nullptr) {
        return;
    }
    m_vehicleRespawnTimers[static_cast<size_t>(index)] = seats->GetRespawnDelay();
}

// Counts the running timers down; a negative value means stopped, zero or more means waiting. With
// 100 left and 33 ms a call the values are 67, 34, 1 and -32, so the vehicle is due on the fourth
// call.
void GameMpManager::UpdateVehicleRespawnTimers(int32_t elapsedMs) {
    if (!IsServer()) {
        return;
    }
    for (size_t i = 0; i < m_vehicleRespawnTimers.size(); ++i) {
        int32_t& timer = m_vehicleRespawnTimers[i];
        if (timer < 0) {
            continue;
        }
        timer -= elapsedMs;
        // A timer that lands on exactly 0 is still waiting and comes due with the next call that
        // takes time off it.
        if (timer >= 0) {
            continue;
        }
        if (IsVehicleSpawnClear(static_cast<int32_t>(i))) {
            // The timer stops (-1) before the vehicle comes back.
            timer = -1;
            MP_RespawnVehicle(static_cast<int32_t>(i));
        } else {
            // The spawn place is occupied, so the timer is kept running at 1 instead of staying
            // negative, which would read as stopped. The next call of 2 ms or more looks at the
            // place again.
            timer = 1;
        }
    }
}

// Brings the vehicle back on this device and, on the host, tells the clients, who run the same
// method on arrival without sending anything. An index without a vehicle is ignored.
void GameMpManager::MP_RespawnVehicle(int32_t vehicleIndex) {
    CGameObject* vehicle = vehicleIndex >= 0 && static_cast<size_t>(vehicleIndex) < m_vehicles.size()
                               ? m_vehicles[static_cast<size_t>(vehicleIndex)].Get()
                               : nullptr;
    CVehicleComponent* seats = CVehicleComponent::FindOn(vehicle);
    if (seats == nullptr) {
        return;
    }
    MpEventLine("vehicle %d respawned", vehicleIndex);
    // The object is activated before it is reset, and OnNodesChanged follows last so that it sees
    // the vehicle already at its spawn.
    vehicle->SetActive(true);
    seats->ResetToSpawn();
    vehicle->OnNodesChanged();
    if (IsServer()) {
        const uint8_t message[kVehicleIndexMessageSize] = {kMessageVehicleRespawned,
                                                           static_cast<uint8_t>(vehicleIndex)};
        AppendToPacket(message, sizeof message);
    }
}

void GameMpManager::RespawnAllVehicles() {
    for (size_t i = 0; i < m_vehicles.size(); ++i) {
        // Occupants leave before the reset, or on the host they would be carried along to the
        // spawn place still seated. An empty handle has no index and passes through both calls
        // without effect.
        EjectVehicleOccupants(m_vehicles[i].Get());
        MP_RespawnVehicle(static_cast<int32_t>(i));
    }
}

void GameMpManager::SendVehicleAtRest(const CGameObject* vehicle) {
    const int32_t index = GetVehicleIndex(vehicle);
    // A vehicle that is not listed goes out as 255. Receivers with a shorter list find nothing
    // there and refuse the message.
    const uint8_t message[kVehicleIndexMessageSize] = {kMessageVehicleAtRest,
                                                       static_cast<uint8_t>(index >= 0 ? index : 255)};
    AppendToPacket(message, sizeof message);
}

// Applies one arriving seat or vehicle message; true means it was accepted. The caller must pass
// at least the type byte, since that decides the length required and where the vehicle index lies.
bool GameMpManager::HandleVehicleSeatMessage(const uint8_t* message, size_t size, int32_t device) {
    const uint8_t type = message[0];
    const size_t wanted = type == kMessageVehicleKinematicState ? kVehicleKinematicMessageSize
                          : type == kMessageVehicleRespawned || type == kMessageVehicleAtRest
                              ? kVehicleIndexMessageSize
                              : kSeatMessageSize;
    // Nothing after the type byte is read until the length has been checked. Longer input is
    // accepted and the excess ignored.
    if (size < wanted) {
        return RefusedSeatMessage(message, "cut short");
    }
    // The index is at 3 behind the two length bytes of a kinematic state, at 1 in the two-byte
    // messages, and at 2 behind the player in the seat messages.
    const size_t indexAt = type == kMessageVehicleKinematicState           ? 3
                           : type == kMessageVehicleRespawned || type == kMessageVehicleAtRest ? 1
                                                                                              : 2;
    const int32_t index = message[indexAt];
    CGameObject* vehicle = static_cast<size_t>(index) < m_vehicles.size() ? m_vehicles[index].Get() : nullptr;
    CVehicleComponent* seats = CVehicleComponent::FindOn(vehicle);
    if (seats == nullptr) {
        return RefusedSeatMessage(message, "no listed vehicle of that index");
    }
    // A player id just in the seat messages. In the others byte 1 is the vehicle index or part of
    // the length, and those cases do not use this value.
    const int32_t playerId = message[1];
    switch (type) {
    case kMessageVehicleEnterRequest: {
        const int32_t seat = message[3];
        MpPlayer* player = playerId < kParticipantSlots ? FindPlayer(playerId) : nullptr;
        // The seat comes from an unsigned byte, so testing the upper end is enough: 2 to 255 are
        // refused.
        if (!IsServer() || player == nullptr || player->gameObject == nullptr || seat > kVehicleGunnerSeat ||
            !vehicle->IsActive() || vehicle->IsDead()) {
            return RefusedSeatMessage(message, "no seat to give");
        }
        // A rider changing seats is taken out first: a driver asking for the gun frees seat 0
        // before seat 1 is tested. No exit message is sent, because the receivers of the entry
        // message make the same exit themselves.
        if (player->vehicleObject.Get() == vehicle) {
            MP_ExitVehicle(playerId, index, false, kNoCreditedPlayer);
        }
        if (!seats->CanEnterSeat(player->gameObject, seat)) {
            return RefusedSeatMessage(message, "the seat is taken");
        }
        MP_EnterVehicle(playerId, index, seat, true);
        return true;
    }
    case kMessageVehicleEntered: {
        const int32_t seat = message[3];
        MpPlayer* player = playerId < kParticipantSlots ? FindPlayer(playerId) : nullptr;
        if (player == nullptr || seat > kVehicleGunnerSeat) {
            return RefusedSeatMessage(message, "no such player or seat");
        }
        if (player->vehicleObject.Get() == vehicle) {
            MP_ExitVehicle(playerId, index, false, kNoCreditedPlayer);
        }
        // This comes after the exit above, which would otherwise take the player straight out
        // again, and before MP_EnterVehicle, which leaves the car's driver and gunner alone for
        // the local player.
        if (playerId == GetMyPlayerId()) {
            SeatLocalPlayer(index, seat);
        }
        MP_EnterVehicle(playerId, index, seat, false);
        return true;
    }
    // Byte 3 is the credited player here. The exit is applied with send false, since sending it
    // again would start another round of messages.
    case kMessageVehicleLeft: {
        if (playerId >= kParticipantSlots) {
            return RefusedSeatMessage(message, "no such player");
        }
        // The host's relay has passed message 86 on to everyone already.
        MP_ExitVehicle(playerId, index, false, message[3]);
        return true;
    }
    // The sender is looked up for the log line alone; an unknown one is shown as 0. Whether the
    // state was taken is up to SetKinematicState, whose result is passed on.
    case kMessageVehicleKinematicState: {
        // The host knows the sending device's player; a client hears the host's relay.
        const int32_t record = IsServer() ? GetPlayerIndexForDevice(device) : -1;
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Received jeep kinematic from player %d\n",
                                  record >= 0 ? GetPlayerRecord(record).playerId : 0);
        return seats->SetKinematicState(message + 4);
    }
    case kMessageVehicleRespawned:
        if (IsServer()) {
            return RefusedSeatMessage(message, "only the host respawns vehicles");
        }
        MP_RespawnVehicle(index);
        return true;
    case kMessageVehicleAtRest:
        seats->SetState(CVehicleComponent::STATE_IDLE, -1);
        return true;
    default:
        return false;
    }
}

// Switches this device's player from walking to riding and puts it in the car's seat. The vehicle
// handle, the team and the use prompt are left to MP_EnterVehicle, which has to follow.
void GameMpManager::SeatLocalPlayer(int32_t vehicleIndex, int32_t seat) {
    CGameObject* vehicle = vehicleIndex >= 0 && static_cast<size_t>(vehicleIndex) < m_vehicles.size()
                               ? m_vehicles[static_cast<size_t>(vehicleIndex)].Get()
                               : nullptr;
    CVehicleCarComponent* car = SeatedCarOf(vehicle);
    PlayerComponent* onFoot = LocalOnFoot();
    CPlayerJeepComponent* jeep = LocalJeep();
    const MpPlayer* me = GetMyMpPlayer();
    CGameObject* mine = me != nullptr ? me->gameObject : nullptr;
    // Tested before anything is switched off, so a failed call leaves the player with its walking
    // controls.
    if (car == nullptr || mine == nullptr) {
        return;
    }
    if (onFoot != nullptr) {
        onFoot->SetEnabled(false);
    }
    if (auto* targetable = dynamic_cast<CTargetableComponent*>(mine->GetComponent(COMPONENT_TARGETABLE))) {
        targetable->SetBodiesInWorld(false);
    }
    if (jeep != nullptr) {
        // The riding component gets its car before it is told which seat to take.
        jeep->EnterVehicle(car, true);
    }
    car->SetSeatOccupant(seat, mine);
    if (seat == kVehicleGunnerSeat) {
        car->SetGunner(mine);
        if (jeep != nullptr) {
            jeep->TakeGunnerSeat();
            jeep->SetVehicleHud(true);
        }
    } else {
        car->SetDriver(mine);
        if (jeep != nullptr) {
            jeep->TakeDriverSeat();
            jeep->SetVehicleHud(true);
        }
    }
    if (jeep != nullptr) {
        // Enabled last, when car and seat are set. MP_ExitVehicle looks for a component that is
        // both enabled and holding a vehicle before it hands control back to walking.
        jeep->SetEnabled(true);
    }
}
