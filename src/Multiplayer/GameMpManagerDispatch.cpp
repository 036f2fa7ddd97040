// The game's half of receiving: every message the transport queued this frame reaches its handler, in the
// order it arrived; and the frame's broadcast packet leaves through the transport.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/PositionStamp.h"

#include "GameThread/GameTime.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageIndex.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Player/CPowerUpComponent.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <vector>

namespace {

using message_index::EActor;
using message_index::ERelay;
using message_index::ESender;

// The message holds all the bytes its size says (the receive parser has checked this already; a message handed
// over another way is checked here).
bool IsWholeMessage(const uint8_t* message, size_t size) {
    // The size comes from the message itself, so zero or a negative result counts as not whole.
    // The sign is tested before the cast to size_t, since a negative value would turn into a huge
    // one. Extra bytes at the end are accepted: an expected 5 passes with a size of 5 or 8 and
    // fails with 4.
    const int32_t expected = GetMessageSize(message, size);
    return expected > 0 && static_cast<size_t>(expected) <= size;
}

} // namespace

// Drains the queue in one pass. The first byte of a message picks its entry in the index, and the
// entry's dispatch kind decides between dropping it, the game's own path through
// ReceiveGameMessage and the base class's handlers. A refused message does not stop the loop,
// because the results of the handlers are not looked at here.
void GameMpManager::HandleincomingMessages() {
    // Both values belong to a single pass and are reset before the first message is taken, so a
    // message handled now cannot pick up what an earlier pass left behind.
    m_currentPositionTime = -1;
    m_lockOnFlags = {};
    // The role is the session's for the whole pass: a message that ends the session also empties the queue.
    const bool server = IsServer();
    size_t size = 0;
    int32_t device = -1;
    while (const uint8_t* message = PopGameMessage(size, device)) {
        const uint8_t type = message[0];
        const message_index::SEntry& entry = message_index::Get(type);
        switch (entry.dispatch) {
        case message_index::EDispatch::IGNORED:
            break;
        case message_index::EDispatch::GAME:
            ReceiveGameMessage(entry, type, message, size, device, server);
            break;
        // Any kind other than the two above lands here, so a newly added kind goes to the base
        // handlers until it gets its own case.
        default:
            HandleBaseMessages(type, message, size, device);
            break;
        }
    }
}

// Runs the checks from the cheapest and most basic to the most specific: length, sending side,
// acting player, then the values. Each later step relies on the earlier ones, as the actor can be
// read from the bytes only once the message is known to be whole. What passes is relayed first
// when this is the host, and then handled locally. False means refused, or the handler's own
// false.
bool GameMpManager::ReceiveGameMessage(const message_index::SEntry& entry, uint8_t type, const uint8_t* message,
                                       size_t size, int32_t device, bool server) {
    if (!IsWholeMessage(message, size)) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "HandleincomingMessages: message %d (%s) cut short, refused\n",
                                  type, entry.name);
        return false;
    }
    if (!IsFromAllowedSender(entry, type, device, server)) {
        return false;
    }
    // The sender's player is looked up only if something below uses it: the actor check, or a
    // relay that leaves the sender out. Other messages skip the lookup, so a device that has no
    // player yet causes no log line for them.
    const bool asksSender = entry.actor != EActor::NONE || entry.relay == ERelay::ALL_BUT_SENDER ||
                            entry.relay == ERelay::ALL_BUT_SENDER_AND_HOST;
    int32_t senderPlayer = -1;
    if (server && asksSender) {
        // The sending device's player id, as its record carries it; -1 (logged) for a device without a player.
        const int32_t record = GetPlayerIndexForDevice(device);
        // A record index is not a player id, hence the second step through the record. With -1 the
        // actor check refuses a message that names an actor, while a relay that leaves out the
        // sender then leaves out nobody, as no slot has that number.
        senderPlayer = record >= 0 ? GetPlayerRecord(record).playerId : -1;
    }
    if (!IsActorTheSender(entry, type, message, size, senderPlayer, server)) {
        return false;
    }
    if (!IsAcceptableGameMessage(type, message, size)) {
        return false;
    }
    // This one type has a further check of its own, made before the relay so that a refused value
    // reaches neither the local handler nor the other players.
    if (type == kMessageRagdollStart && !IsRagdollStartSound(message, size)) {
        vantor::os::Printer::log("HandleincomingMessages: message 100 carries a value that is not a number, refused\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    // The relay comes before the local handling and does not depend on its result: a message whose
    // handler returns false has already been passed on to the others.
    if (server) {
        RelayReceivedMessage(entry, message, size, senderPlayer);
    }
    return DispatchGameMessage(type, message, size, device);
}

// Checks the direction a message may travel. Entries not marked as the server's pass at once; for
// the others both the local role and the device number must fit.
bool GameMpManager::IsFromAllowedSender(const message_index::SEntry& entry, uint8_t type, int32_t device,
                                        bool server) const {
    if (entry.sender != ESender::SERVER) {
        return true;
    }
    // Only the host writes these: a host takes them from no client, a client from the host (device 0) alone.
    if (server || device != 0) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "HandleincomingMessages: host message %d from device %d ignored\n", type, device);
        return false;
    }
    return true;
}

// Compares the player a message speaks for with the player behind the device it came from. It
// applies on the host and to entries that name an actor; senderPlayer is meaningful just in that
// case, since the caller leaves it at -1 otherwise.
bool GameMpManager::IsActorTheSender(const message_index::SEntry& entry, uint8_t type, const uint8_t* message,
                                     size_t size, int32_t senderPlayer, bool server) const {
    // The transport vouches for the sending device only; a client trusts its host.
    if (!server || entry.actor == EActor::NONE) {
        return true;
    }
    int32_t actor = message_index::ReadActor(entry, message, size);
    // Here the message names a mech, not a player, so the number is first translated. If it names
    // mech 3 and the sender, player 5, pilots mech 3, actor becomes 5 and the check below passes.
    // If player 5 pilots mech 2, or none, actor becomes -1 and the message is refused. The test
    // for pilotedMech >= 0 keeps two values of -1 from counting as a match.
    if (entry.actor == EActor::MECH_PILOT) {
        int32_t pilotedMech = -1;
        GetMechOfPlayer(senderPlayer, pilotedMech);
        actor = pilotedMech >= 0 && pilotedMech == actor ? senderPlayer : -1;
    }
    // Equality alone would not do: an actor of -1 from a device without a player, whose
    // senderPlayer is also -1, would match.
    if (actor >= 0 && actor == senderPlayer) {
        return true;
    }
    // A forging client may repeat the message every frame: one line a second per sender and type.
    if (m_claimRefusals.ShouldLog(senderPlayer, type, GetTimeMs())) {
        vantor::os::Printer::logf(
            vantor::ELL_WARNING, "HandleincomingMessages: message %d (%s) names player %d, not the sender's %d: refused\n",
            type, entry.name, actor, senderPlayer);
    }
    return false;
}

// Passes a client's message on, unchanged, by the rule in its entry. There are two ways out:
// AppendToPacket for the common packet, and AppendToPlayerPacket for the packets kept per player,
// which allow leaving somebody out. Runs on the host alone, after the checks in
// ReceiveGameMessage.
void GameMpManager::RelayReceivedMessage(const message_index::SEntry& entry, const uint8_t* message, size_t size,
                                         int32_t senderPlayer) {
    switch (entry.relay) {
    case ERelay::NONE:
        return;
    case ERelay::BROADCAST:
        AppendToPacket(message, size);
        return;
    // The vehicle index is the byte after the first field and must lie inside the list: with 4
    // vehicles, 3 is passed on and 4 is not. Failing this drops the relay only; the message still
    // goes to its local handler.
    case ERelay::BROADCAST_IF_VEHICLE:
        if (size > 2 && message[2] < m_vehicles.size()) {
            AppendToPacket(message, size);
        }
        return;
    case ERelay::ALL_BUT_SENDER:
        RelayToPlayers(message, size, senderPlayer, -1);
        return;
    // Leaves out the host's own player too, as this code runs on the host and GetMyPlayerId is
    // therefore the host's player. The host still handles the message itself through
    // DispatchGameMessage.
    case ERelay::ALL_BUT_SENDER_AND_HOST:
        RelayToPlayers(message, size, senderPlayer, GetMyPlayerId());
        return;
    // The player to leave out is the one written in the message, not the one that sent it; the two
    // can differ. The next rule does the same with the last byte.
    case ERelay::ALL_BUT_FIRST_FIELD:
        RelayToPlayers(message, size, message[1], -1);
        return;
    case ERelay::ALL_BUT_LAST_FIELD:
        RelayToPlayers(message, size, message[size - 1], -1);
        return;
    case ERelay::TO_FIRST_FIELD:
        AppendToPlayerPacket(message[1], message, size);
        return;
    // The test is on the value of the second field: 9 is passed on, 10 is not. Both skip arguments
    // are -1, so the sender gets its own message back as well.
    case ERelay::ALL_IF_SECOND_FIELD_SMALL:
        if (size > 2 && message[2] <= 9) {
            RelayToPlayers(message, size, -1, -1);
        }
        return;
    }
}

// Puts the message into the packet of each active player except the two named. Slots count from 0,
// so -1 in either argument matches nobody and means no exception. The packets leave later, through
// MP_ServerSendForwardedMessages.
void GameMpManager::RelayToPlayers(const uint8_t* message, size_t size, int32_t skipped, int32_t alsoSkipped) {
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        if (player != skipped && player != alsoSkipped && MpManager::IsPlayerActive(player)) {
            AppendToPlayerPacket(player, message, size);
        }
    }
}

// Works like RelayToPlayers, with the same meaning of -1, but a stamp may go ahead of the message.
void GameMpManager::RelayStampedToPlayers(PositionStamp& stamp, const uint8_t* message, size_t size, int32_t skipped,
                                          int32_t alsoSkipped) {
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        if (player != skipped && player != alsoSkipped && MpManager::IsPlayerActive(player)) {
            // TakeFor is asked per player, and only for those who will get the message, because
            // each has a packet of its own. When it says yes, the stamp is appended before the
            // message, so the receiver, which handles messages in order of arrival, meets the
            // stamp first.
            if (stamp.TakeFor(static_cast<size_t>(player))) {
                AppendToPlayerPacket(player, stamp.Bytes(), PositionStamp::kSize);
            }
            AppendToPlayerPacket(player, message, size);
        }
    }
}

// Maps a type to its handler and returns that handler's result. Types of one family share a
// handler, which is given the whole message and can tell them apart by its first byte. The device
// is passed to the handlers that take it; the others have just the bytes to go by.
bool GameMpManager::DispatchGameMessage(uint8_t type, const uint8_t* message, size_t size, int32_t device) {
    switch (type) {
    case kMessageStartLoading:
        return HandleStartLoadingMessage(message, size, device);
    case kMessageDelayedDeath:
        return HandleDelayedDeathMessage(message, size);
    case CPowerUpComponent::kMessagePickedUp:
        return HandlePowerUpTakenMessage(message, size);
    case kMessageObjectState:
        return HandlePickUpStateMessage(message, size);
    case kMessageResume:
        return HandleServerResumeMessage(message, size);
    case kMessagePowerUpState:
        return HandlePowerUpStateMessage(message, size);
    case kMessageSnapshotDone:
        return HandleSnapshotDoneMessage(message, size, device);
    case kMessageGrenadeTrigger:
        return HandleGrenadeTriggerMessage(message, size);
    case kMessageNoticeText:
        return HandleNoticeTextMessage(message, size);
    case kMessageTriggerAction:
        return HandleTriggerActionMessage(message, size);
    case kMessageSpawnEnemy:
        return HandleSpawnEnemyMessage(message, size);
    case kMessageDoorState:
        return HandleDoorStateMessage(message, size);
    case kMessagePositionTime:
        return HandlePositionTimeMessage(message, size);
    case kMessageRagdollStart:
        return HandleRagdollStartMessage(message, size);
    case kMessageHealth:
        return HandleHealthMessage(message, size);
    case kMessageInteract:
        return HandleInteractMessage(message, size);
    case kMessagePhysicsObjectState:
        return HandlePhysicsObjectStateMessage(message, size);
    case kMessageZoneChange:
        return HandleZoneChangeMessage(message, size);
    case kMessageVehicleEntered:
    case kMessageVehicleLeft:
    case kMessageVehicleEnterRequest:
    case kMessageVehicleKinematicState:
    case kMessageVehicleRespawned:
    case kMessageVehicleAtRest:
        return HandleVehicleSeatMessage(message, size, device);
    case kMessageMachineGunRequest:
    case kMessageMachineGunTaken:
    case kMessageLeftMachineGun:
    case kMessageJetpackOn:
    case kMessageJetpackOff:
    case kMessageMechRequest:
    case kMessageMechTaken:
    case kMessageLeftMech:
        return HandleRideMessage(message, size);
    case kMessageMechState:
    case kMessageMechSnapshot:
    case kMessageMechRespawned:
        return HandleMechMessage(message, size);
    case kMessageCapturePointEntered:
    case kMessageCapturePointLeft:
        return HandleCapturePointPresenceMessage(message, size);
    case kMessageCapturePointProgress:
        return HandleCapturePointProgressMessage(message, size);
    case kMessageCapturePointState:
        return HandleCapturePointStateMessage(message, size);
    case kMessageCaptureRoundWon:
        return HandleCaptureRoundWonMessage(message, size);
    case kMessageCaptureCountdown:
        return HandleCaptureCountdownMessage(message, size);
    case kMessageAccuracy:
        return HandleAccuracyMessage(message, size);
    case kMessageShotCounters:
        return HandleShotCountersMessage(message, size);
    // Nothing is done with this type beyond accepting it when it has at least 3 bytes. Having a
    // case keeps it out of the log line for types without a handler.
    case kMessageIgnoredPair:
        return size >= 3;
    case kMessageSnapshotRequest:
        return HandleSnapshotRequestMessage(message, size, device);
    case kMessageConnectionStatus:
        return HandleConnectionStatusMessage(message, size);
    case kMessagePlayerPosition:
        return HandlePlayerPositionMessage(message, size);
    case kMessageStartGame:
        return HandleStartGameMessage(message, size);
    case kMessageMatchOver:
        return HandleMatchOverMessage(message, size);
    case kMessageMatchBegin:
        return HandleMatchBeginMessage(message, size);
    case kMessageMatchStarted:
        return HandleMatchStartedMessage(message, size);
    case kMessageMatchStopped:
        return HandleMatchStoppedMessage(message, size);
    case kMessageMatchState:
        return HandleMatchStateMessage(message, size);
    case kMessageLoadout:
        return HandleLoadoutMessage(message, size, device);
    case kMessageTeamSwitch:
        return HandleTeamSwitchMessage(message, size);
    case kMessageNetObjectStates:
        return HandleNetObjectStatesMessage(message, size);
    case kMessageAddNewPlayer:
        return HandleAddNewPlayerMessage(message, size);
    case kMessageSnapshot:
        return HandleSnapshotMessage(message, size);
    case kMessagePerkEvent:
        return HandlePerkEventMessage(message, size);
    case kMessageXpLevel:
        return HandleXpLevelMessage(message, size);
    case kMessageVehicleState:
        return HandleVehicleStateMessage(message, size, device);
    case kMessageVehicleFullState:
        return HandleVehicleFullStateMessage(message, size);
    case kMessageVehicleGun:
        return HandleVehicleGunMessage(message, size, device);
    case kMessageImpactVelocity:
        return HandleImpactVelocityMessage(message, size);
    case kMessageRunOverDamage:
        return HandleRunOverDamageMessage(message, size, device);
    case kMessageNpcTarget:
    case kMessageNpcState:
    case kMessageNpcNoOp:
    case kMessageNpcBlendPosition:
    case kMessageNpcQuantisedBlendPosition:
    case kMessageNpcBlendReset:
    case kMessageNpcTransition:
    case kMessageNpcTransitionWeight:
    case kMessageNpcLayerFilter:
        return HandleSingleNpcMessage(message, size);
    case kMessageNpcPosition:
        return HandleNpcPositionMessage(message, size);
    case kMessageNpcCommands:
        return HandleNpcCommandsMessage(message, size);
    case kMessageOvertime:
        return HandleOvertimeMessage(message, size);
    case kMessagePlayerDamage:
    case kMessageDamageSeen:
    case kMessageObjectDamage:
        return HandleDamageMessage(message, size);
    case kMessagePlayerHit:
        return HandlePlayerHitMessage(message, size, device);
    case kMessageLockOn:
        return HandleLockOnMessage(message, size);
    case kMessageCrush:
        return HandleCrushMessage(message, size, device);
    case kMessageNpcHit:
        return HandleNpcHitMessage(message, size, device);
    case kMessageSelfDamage:
        return HandleSelfDamageMessage(message, size);
    case kMessageFlagState:
        return HandleFlagStateMessage(message, size);
    case kMessageFlagCaptured:
        return HandleFlagCapturedMessage(message, size);
    case kMessageConsumableRequest:
    case kMessageConsumableUse:
        return HandleConsumableMessage(message, size);
    case kMessagePlayerFlags:
        return HandlePlayerFlagsMessage(message, size);
    case kMessageGrenadeThrow:
    case kMessageGrenadeThrowExtra:
        return HandleGrenadeThrowMessage(message, size);
    case kMessageLyingGrenades:
        return HandleLyingGrenadesMessage(message, size);
    case kMessageQuickChat:
        return HandleChatMessage(message, size);
    case kMessageVoiceChatRequest:
    case kMessageVoiceChatInfo:
        return HandleVoiceChatMessage(message, size);
    case kMessageWeaponChange:
    case kMessageAction:
    case kMessageDetonate:
    case kMessageFullHealth:
    case kMessageScreenFade:
    case kMessageStopFire:
    case kMessageEndFire:
    case kMessageRepel:
    case kMessageWeaponPosture:
    case kMessageHitEffect:
    case kMessageElevatorEntered:
    case kMessageElevatorLeft:
        return HandlePlayerActionMessage(message, size);
    case kMessagePlayerDown:
    case kMessageRevived:
    case kMessageMedBoxRevive:
        return HandleDownAndReviveMessage(message, size);
    case kMessageGuidePoint:
        return HandleGuidePointMessage(message, size);
    case kMessageDeath:
        return HandleDeathMessage(message, size);
    case kMessageScore:
        return HandleScoreMessage(message, size);
    case kMessagePlayerState:
        return HandlePlayerStateMessage(message, size);
    case kMessageReviveProgress:
        return HandleReviveProgressMessage(message, size);
    case kMessageRoundWon:
        return HandleRoundWonMessage(message, size);
    case kMessageObjectDestroyed:
        return HandleObjectDestroyedMessage(message, size);
    case kMessageRemoveMines:
        return HandleRemoveMinesMessage(message, size);
    case kMessagePlayerDowned:
        return HandlePlayerDownedMessage(message, size, device);
    case kMessageRespawn:
        return HandleRespawnMessage(message, size);
    case kMessageRequestRespawn:
        return HandleRespawnRequestMessage(message, size, device);
    case kMessageFire:
        return HandleFireMessage(message, size, device);
    case kMessageShortFire:
        return HandleShortFireMessage(message, size);
    default:
        // One bit per type, set at the first occurrence, limits this to a single line for each
        // type, however often the message arrives.
        if (!m_unhandledLogged.test(type)) {
            m_unhandledLogged.set(type);
            vantor::os::Printer::logf(vantor::ELL_INFORMATION,
                                      "HandleincomingMessages: no handler for message %d (%s)\n", type,
                                      message_index::Get(type).name);
        }
        return false;
    }
}

// Sends the common packet: a client to its host, the host to each active device. Messages for
// particular players travel separately, in MP_ServerSendForwardedMessages.
void GameMpManager::MP_SendCommandsMessage() {
    // Finish has to come before Datagram and DatagramLength are read, and its false means there is
    // nothing to send. Without a transport it is not called at all, because the left side of the
    // condition already decides.
    if (m_transport == nullptr || !m_playerCommands.Finish()) {
        return;
    }
    // What did not fit was left out when it was written; what fit still goes.
    if (m_playerCommands.HasOverflow()) {
        vantor::os::Printer::log("MP_SendCommandsMessage: m_playerCommands memory overflow\n", vantor::ELL_ERROR);
    }
    uint8_t* datagram = m_playerCommands.Datagram();
    const size_t length = m_playerCommands.DatagramLength();
    if (!IsServer()) {
        // For a client every connected device is the host.
        if (m_transport->PutMessageInQueue(datagram, length, Comms::kEveryDevice, true, false) < 0) {
            vantor::os::Printer::log("MP_SendCommandsMessage: m_playerCommands message failed\n", vantor::ELL_ERROR);
        }
        return;
    }
    // The host: once to each device whose player is in the match; device 0 is the host itself.
    for (int32_t device = 1; device < Comms::kMaxDevices; ++device) {
        if (IsDeviceActive(device) && m_transport->PutMessageInQueue(datagram, length, device, true, false) < 0) {
            vantor::os::Printer::log("MP_SendCommandsMessage: m_playerCommands message failed\n", vantor::ELL_ERROR);
        }
    }
}

// Sends each player the packet filled for that player by the relay functions above. Unlike the
// common packet, its content can differ from player to player.
void GameMpManager::MP_ServerSendForwardedMessages() {
    if (m_transport == nullptr) {
        return;
    }
    for (int32_t playerId = 0; playerId < kParticipantSlots; ++playerId) {
        OutgoingPacket& packet = m_forwardedMessages[static_cast<size_t>(playerId)];
        // The order matters: Finish is called last, so the packet of an inactive player, or of the
        // own player on a local connection, is skipped without being finished.
        if (!MpManager::IsPlayerActive(playerId) || (IsLocalConnection() && playerId == GetMyPlayerId()) ||
            !packet.Finish()) {
            continue;
        }
        if (packet.HasOverflow()) {
            vantor::os::Printer::logf(vantor::ELL_ERROR,
                                      "MP_ServerSendForwardedMessages: m_forwardedMessages %d memory overflow\n",
                                      playerId);
        }
        // Keeps the low byte of the index: 3 stays 3, while -1 would become 255 and so would not
        // be mistaken for device 0 below.
        const int32_t device = GetDeviceIndexForPlayer(playerId) & 0xFF;
        // Device 0 is the host itself: a game server's own player of an online session is not sent to either,
        // which failed (and was logged) every frame of the match.
        if (device == 0) {
            continue;
        }
        // A negative result is a failure. It is logged with the player's id, and the loop carries
        // on with the next player.
        if (m_transport->PutMessageInQueue(packet.Datagram(), packet.DatagramLength(), device, true, false) < 0) {
            vantor::os::Printer::logf(
                vantor::ELL_ERROR, "MP_ServerSendForwardedMessages: m_forwardedMessages %d message failed\n", playerId);
        }
    }
}
