// A device that loaded the level asks the host for the state of the running match (message 46); the host
// activates its player and answers in that player's own packet.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/PacketBuffer.h"
#include "Objects/CGameObject.h"

#include "vantor/os/Printer.h"

void GameMpManager::MP_ClientSendRequestSnapshotMessage() {
    // Queued at once rather than with the frame's packet: the request must not wait for a frame of the match.
    UDPPacket packet(1);
    packet.AddMessageHeader(kMessageSnapshotRequest);
    packet.EndMessage();
    if (packet.HasOverflow()) {
        vantor::os::Printer::log("MP_ClientSendRequestSnapshotMessage: requestSnapshotMessage memory overflow\n",
                                 vantor::ELL_ERROR);
        return;
    }
    if (m_transport == nullptr ||
        m_transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), Comms::kEveryDevice,
                                       true, false) < 0) {
        vantor::os::Printer::log("MP_ClientSendRequestSnapshotMessage: requestSnapshotMessage message failed\n",
                                 vantor::ELL_ERROR);
    }
}

bool GameMpManager::HandleSnapshotRequestMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size < 1 || message[0] != kMessageSnapshotRequest) {
        vantor::os::Printer::log("MP_RequestSnapshot: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const int32_t record = GetPlayerIndexForDevice(device);
    const int32_t player = record >= 0 ? GetPlayerRecord(record).playerId : -1;
    if (!IsServer() || player < 0 || player >= kParticipantSlots) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_RequestSnapshot: refused from device %d\n",
                                  static_cast<int>(device));
        return false;
    }
    SetPlayerStatusActive(player);
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Received requesst snapshot from %d\n",
                              static_cast<int>(player));
    MpPlayer& joiner = GetPlayer(player);
    joiner.active = true;
    SetRenderDelayForPlayer(player);
    if (m_gameMode != 7) {
        MP_ServerSendAddNewPlayer(player, joiner.lastSpawnPointId);
    }
    MP_ServerSendSnapshotReply(player, device);
    // Every client, the joiner among them, takes the host's clock.
    MP_ServerSendMatchState();
    joiner.joinTimeMs = CurrentTimeMs();
    return true;
}

void GameMpManager::MP_ServerSendSnapshotReply(int32_t player, int32_t device) {
    MP_SendCaptureCountdown(player);
    MP_ServerSendSnapshot(device);
    if (CLevel* level = GetLevel(); level != nullptr && level->GetZoneManager() != nullptr) {
        for (const CZone* zone : level->GetZoneManager()->GetZones()) {
            if (zone == nullptr) {
                continue;
            }
            for (CGameObject* object : zone->GetObjects()) {
                if (object != nullptr) {
                    MP_SendObjectStateMessage(object, device);
                }
            }
        }
    }
    // Every vehicle where it stands and who sits in it.
    SendVehicleFullStates(player);
    SendMechSnapshots(player);
    MP_SendCapturePointStates(player);
    MP_ServerSendLyingGrenades(device);
    SendNetObjectStates(device);
}
