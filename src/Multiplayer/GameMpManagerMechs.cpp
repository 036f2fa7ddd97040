// The match's mechs: a player leaving the one it drives, and players a mech walks over.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/PositionStamp.h"

#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/MpPlayer.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/TDamageInfo.h"

#include "vantor/os/Printer.h"

#include <vector>

#include <cstddef>

// Clears the seat of one mech. The seat, not playerIndex, decides who leaves: playerIndex only
// goes into the message. An index outside the list returns before anything is sent, and an empty
// seat ends the call after the message has been queued, so a second call for the same mech changes
// nothing here.
void GameMpManager::MP_ExitMech(int32_t playerIndex, int32_t mechIndex, bool send) {
    // A mech the list does not hold has no index the others could read.
    if (mechIndex < 0 || static_cast<size_t>(mechIndex) >= m_mechs.size()) {
        return;
    }
    if (send) {
        const uint8_t message[] = {kMessageLeftMech, static_cast<uint8_t>(playerIndex),
                                   static_cast<uint8_t>(mechIndex)};
        AppendToPacket(message, sizeof message);
    }
    const CGameObject* mech = m_mechs[static_cast<size_t>(mechIndex)].Get();
    auto* control =
        mech != nullptr ? dynamic_cast<CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH)) : nullptr;
    // The leaving pilot is the mech's own, whatever the message says.
    const int32_t pilot = control != nullptr ? control->GetControllingPlayer() : -1;
    if (pilot < 0) {
        return;
    }
    MpEventLine("mech leave player %d mech %d", static_cast<int>(pilot), static_cast<int>(mechIndex));
    const MpPlayer* record = FindPlayer(pilot);
    // Only another participant's avatar is told to leave here; for this device's own pilot just
    // the seat is cleared.
    if (pilot != GetMyPlayerId() && record != nullptr && record->gameObject != nullptr) {
        if (auto* avatar = dynamic_cast<RemotePlayerComponent*>(record->gameObject->GetComponent(COMPONENT_REMOTE_PLAYER))) {
            avatar->LeaveMech();
        }
    }
    // This must come last, since the pilot's id was read from the seat. The pointer cannot be null
    // here: a mech without a seat component gives pilot -1 and has already returned.
    control->SetPilot(-1);
}

// Turns a mech's contact with an object into a crush, provided the object belongs to a
// participant. A pilot cannot crush itself or, in team modes, a player of its own team.
void GameMpManager::CrushPlayer(CGameObject* touched, const CGameObject* mech) {
    MpPlayer* victim = GetMpPlayerForObject(touched);
    if (victim == nullptr || mech == nullptr) {
        return;
    }
    // The pilot: the participant the mech's seat names, else this device's own (the local pilot walks it).
    const auto* seat = dynamic_cast<const CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH));
    MpPlayer* pilot = seat != nullptr && seat->GetControllingPlayer() >= 0 ? FindPlayer(seat->GetControllingPlayer())
                                                                           : GetMyMpPlayer();
    if (pilot == nullptr || pilot == victim || (IsTeamGameMode() && pilot->team == victim->team)) {
        return;
    }
    // A client records the crush as a message naming pilot and victim, then applies it locally
    // through MP_ApplyCrush. The server skips both and deals the damage directly, with the pilot's
    // object as its source.
    if (!IsServer()) {
        RecordValueMessage(kMessageCrush, pilot->playerIndex, victim->playerIndex);
        MP_ApplyCrush(touched, mech, pilot->playerIndex);
        return;
    }
    TDamageInfo damage;
    damage.amount = kCrushDamage;
    damage.source = pilot->gameObject;
    touched->ApplyDamage(&damage, false, false);
}

namespace {

// The place a mech's state message (143) carries, as its receivers read it.
vantor::core::vector3df MechStatePositionOf(const GameMpManager& session, const uint8_t* message) {
    // Byte 0 is the message type and byte 1 the mech index, so the three 16-bit coordinates start
    // at bytes 2, 4 and 6. The caller must pass at least 8 bytes.
    const uint16_t steps[3] = {message_words::GetHalf(message + 2), message_words::GetHalf(message + 4),
                               message_words::GetHalf(message + 6)};
    return session.DequantizePosition(steps);
}

CRemoteMechComponent* MechSeatOf(const CGameObject* mech) {
    return mech != nullptr ? dynamic_cast<CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH)) : nullptr;
}

} // namespace

// Starts the respawn countdown on the server and empties the seat. The timer shares its index with
// the mech list, so a mech that is not listed must be turned away before the write.
void GameMpManager::OnMechDestroyed(const CGameObject* mech) {
    const int32_t index = GetMechIndex(mech);
    const CRemoteMechComponent* seat = MechSeatOf(mech);
    if (!IsServer() || index < 0 || seat == nullptr) {
        return;
    }
    m_mechRespawnTimers[static_cast<size_t>(index)] = seat->GetRespawnDelay();
    if (seat->GetControllingPlayer() >= 0) {
        MP_ExitMech(seat->GetControllingPlayer(), index, true);
    }
}

// Counts the server's respawn timers down. A negative timer means nothing is pending, so a running
// one has to be 0 or more between updates. With 20 left and 16 ms per update it goes to 4, then to
// -12, and that second update tries the respawn.
void GameMpManager::UpdateMechRespawnTimers(int32_t elapsedMs) {
    if (!IsServer()) {
        return;
    }
    for (size_t i = 0; i < m_mechRespawnTimers.size(); ++i) {
        int32_t& timer = m_mechRespawnTimers[i];
        if (timer < 0) {
            continue;
        }
        timer -= elapsedMs;
        if (timer >= 0) {
            continue;
        }
        if (IsMechSpawnClear(static_cast<int32_t>(i))) {
            // The timer goes idle before the respawn, so the next update does not respawn the mech
            // again.
            timer = -1;
            MP_RespawnMech(static_cast<int32_t>(i));
        } else {
            // Something blocks the spawn place. Leaving the timer at -12, say, would read as idle
            // and the mech would never return; at 1 it runs out again on the next update of 2 ms
            // or more, which repeats the check.
            timer = 1;
        }
    }
}

// Brings a mech back on either side. The server also empties a seat still taken and announces the
// respawn; a client calls this on receiving that announcement and sends nothing itself, so the
// message is not echoed.
void GameMpManager::MP_RespawnMech(int32_t mechIndex) {
    CGameObject* mech = mechIndex >= 0 && static_cast<size_t>(mechIndex) < m_mechs.size()
                            ? m_mechs[static_cast<size_t>(mechIndex)].Get()
                            : nullptr;
    CRemoteMechComponent* seat = MechSeatOf(mech);
    if (seat == nullptr) {
        return;
    }
    // A seat was found, so the mech pointer is valid too: MechSeatOf gives null for a null mech.
    mech->SetActive(true);
    if (IsServer() && seat->GetControllingPlayer() >= 0) {
        MP_ExitMech(seat->GetControllingPlayer(), mechIndex, true);
    }
    seat->Respawn(true);
    if (IsServer()) {
        const uint8_t message[] = {kMessageMechRespawned, static_cast<uint8_t>(mechIndex)};
        AppendToPacket(message, sizeof message);
    }
}

void GameMpManager::MechStateLine(int32_t mechIndex, bool sent, int32_t time, const uint8_t* message) {
    // The sign is tested first because the index becomes an unsigned key for the rate limiter,
    // which decides per mech whether a line is due. The position is decoded only for lines that
    // get written.
    if (mechIndex < 0 || !m_mechLineRate.Due(static_cast<size_t>(mechIndex), time)) {
        return;
    }
    const vantor::core::vector3df at = MechStatePositionOf(*this, message);
    MpMechPositionLine(mechIndex, sent, time, at.X, at.Y, at.Z);
}

void GameMpManager::SendMechStates() {
    if (!IsMultiplayer() || m_mechs.empty()) {
        return;
    }
    // One stamp serves the whole loop, so the states sent in this call share a single match time.
    PositionStamp stamp(GetMatchTime());
    for (const ObjectHandle& handle : m_mechs) {
        const CRemoteMechComponent* seat = MechSeatOf(handle.Get());
        const int32_t pilot = seat != nullptr ? seat->GetControllingPlayer() : -1;
        const bool mine = pilot >= 0 && pilot == GetMyPlayerId();
        // A device sends the mech it pilots itself, and the server also passes on those piloted by
        // others. Mechs without a pilot send no state; a null seat also counts as pilot -1, which
        // keeps the calls on seat below valid.
        if (pilot < 0 || (!mine && !IsServer())) {
            continue;
        }
        std::vector<uint8_t> state;
        if (!seat->WriteState(*this, state)) {
            continue;
        }
        if (mine) {
            SendStampedToPeers(stamp, state.data(), state.size());
            MechStateLine(state[1], true, GetMatchTime(), state.data());
        } else {
            RelayStampedToPlayers(stamp, state.data(), state.size(), pilot, GetMyPlayerId());
        }
    }
}

// Fills one player's packet with a snapshot of each mech that can write one. Unlike the running
// states, this includes mechs nobody pilots.
void GameMpManager::SendMechSnapshots(int32_t playerId) {
    if (!IsServer()) {
        return;
    }
    for (const ObjectHandle& handle : m_mechs) {
        std::vector<uint8_t> snapshot;
        const CRemoteMechComponent* seat = MechSeatOf(handle.Get());
        if (seat != nullptr && seat->WriteSnapshot(*this, snapshot)) {
            AppendToPlayerPacket(playerId, snapshot.data(), snapshot.size());
        }
    }
}

// The type byte is read before any size check, so size must be at least 1. A message too short for
// its type gets index -1 and is refused along with unlisted mechs; a respawn message of 1 byte,
// for example, misses the 2 it needs.
bool GameMpManager::HandleMechMessage(const uint8_t* message, size_t size) {
    const uint8_t type = message[0];
    const size_t wanted = type == kMessageMechState      ? CRemoteMechComponent::kStateSize
                          : type == kMessageMechSnapshot ? CRemoteMechComponent::kSnapshotSize
                                                         : 2;
    const int32_t index = size >= wanted ? message[1] : -1;
    CRemoteMechComponent* seat =
        index >= 0 && static_cast<size_t>(index) < m_mechs.size() ? MechSeatOf(m_mechs[index].Get()) : nullptr;
    if (seat == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "[mech] message %d refused: cut short or no listed mech\n",
                                  type);
        return false;
    }
    switch (type) {
    case kMessageMechState: {
        // The pilot's own device steers the mech itself.
        if (seat->GetControllingPlayer() >= 0 && seat->GetControllingPlayer() == GetMyPlayerId()) {
            return false;
        }
        // The time that came with the positions is preferred; a negative value means there is
        // none, and the local match time stands in.
        const int32_t time = m_currentPositionTime >= 0 ? m_currentPositionTime : GetMatchTime();
        seat->ReadState(*this, time, message);
        MechStateLine(index, false, time, message);
        return true;
    }
    case kMessageMechSnapshot:
        seat->ReadSnapshot(*this, message);
        return true;
    case kMessageMechRespawned:
        if (IsServer()) {
            return false;
        }
        MP_RespawnMech(index);
        return true;
    default:
        return false;
    }
}
