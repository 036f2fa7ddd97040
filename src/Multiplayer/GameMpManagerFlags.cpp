// Capture the flag on every device: the host decides each flag event and sends it as message 41 (a capture
// also as 42); every other device replays it on its own copy of the flag, its players and its announcer.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CFlagComponent.h"
#include "Objects/CGameObject.h"
#include "Progress/CPlayerStats.h"

#include "vantor/os/Printer.h"

namespace {

using message_words::GetHalf;
using message_words::GetWord;
using message_words::PutHalf;
using message_words::PutWord;

constexpr size_t kFlagCapturedMessageSize = 3;
// Stands for an event without a killer; the sender writes it for a killer outside the player
// slots.
constexpr uint8_t kNoKiller = 255;
// The timed notice of a flag event and of a capture.
constexpr int32_t kNoticeMs = 2000;
constexpr int32_t kNoticeFadeOutMs = 1000;
constexpr float kNoticeFadeRate = 8.0f;
constexpr int32_t kCaptureNoticeId = 12;
// The local player's statistic of a flag carrier it killed.
constexpr int32_t kStatCarrierKilled = 14;

} // namespace

// The pair carried and home names the event: carried and away is taken, carried and home is
// captured, not carried and away is dropped, not carried and home is returned.
// HandleFlagStateMessage tells the four apart by these two bytes alone.
void GameMpManager::MP_SendFlagStateMessage(int32_t flagId, int32_t playerIndex, int32_t carried,
                                            const vantor::core::vector3df& position, int32_t zoneId, int32_t home,
                                            int32_t killer) {
    uint8_t message[kFlagStateMessageSize] = {kMessageFlagState};
    PutWord(message + 1, static_cast<uint32_t>(flagId));
    // Must be a valid player slot, since the receiver refuses the whole message otherwise.
    message[5] = static_cast<uint8_t>(playerIndex);
    message[6] = killer >= 0 && killer < kParticipantSlots ? static_cast<uint8_t>(killer) : kNoKiller;
    message[7] = carried != 0 ? 1 : 0;
    uint16_t steps[3] = {};
    QuantizePosition(position, steps);
    for (int axis = 0; axis < 3; ++axis) {
        PutHalf(message + 8 + 2 * axis, steps[axis]);
    }
    PutWord(message + 14, static_cast<uint32_t>(zoneId));
    message[18] = home != 0 ? 1 : 0;
    AppendToPacket(message, sizeof message);
}

// Hangs the flag on a remote carrier's avatar. The local player is left out, as is a carrier
// without a game object or avatar; the flag's state is still updated by the caller.
void GameMpManager::AttachFlagToCarrier(CGameObject* flag, int32_t playerIndex) {
    MpPlayer* player = playerIndex != GetMyPlayerId() ? FindPlayer(playerIndex) : nullptr;
    auto* remote = player != nullptr && player->gameObject != nullptr
                       ? static_cast<RemotePlayerComponent*>(player->gameObject->GetComponent(COMPONENT_REMOTE_PLAYER))
                       : nullptr;
    if (remote != nullptr) {
        remote->AttachToRootBone(flag);
    }
}

namespace {

// The local player's team, 0 without a local player.
int32_t LocalTeam(GameMpManager& session) {
    const MpPlayer* me = session.GetMyMpPlayer();
    return me != nullptr ? me->team : 0;
}

// Shared by the sender and the receiver of a capture, so that both count it the same way.
void CountCapture(MpPlayer& player) {
    ++player.captures;
    ++player.captureStreak;
}

} // namespace

// Sends the capture and at once applies it here: team score, award and the player's counters.
// HandleFlagCapturedMessage makes the same changes on the receivers, so a change to one belongs in
// the other.
void GameMpManager::MP_SendFlagCaptured(int32_t team, int32_t playerIndex) {
    const uint8_t message[kFlagCapturedMessageSize] = {kMessageFlagCaptured, static_cast<uint8_t>(team),
                                                       static_cast<uint8_t>(playerIndex)};
    AppendToPacket(message, sizeof message);
    // A missing level costs just the notice; the score below is counted regardless.
    if (CLevel* level = GetLevel()) {
        level->StartScreenFlash(kCaptureNoticeId, kCaptureNoticeId, kNoticeMs, team, 0, 0, kNoticeFadeOutMs,
                                kNoticeFadeRate);
    }
    // Teams are numbered from 1 and the scores from 0, so team 2 counts in entry 1. Another number
    // would index outside the pair and is skipped.
    if (team == 1 || team == 2) {
        ++m_teamScores[team - 1];
    }
    AwardFlagScore(FLAG_CAPTURED, playerIndex);
    if (MpPlayer* player = FindPlayer(playerIndex)) {
        CountCapture(*player);
    }
}

bool GameMpManager::HandleFlagCapturedMessage(const uint8_t* message, size_t size) {
    // Length and null are tested before the bytes are read. A team other than 1 or 2 is not
    // refused: it scores for neither side, but the player's capture still counts.
    if (message == nullptr || size < kFlagCapturedMessageSize || message[0] != kMessageFlagCaptured ||
        message[2] >= kParticipantSlots) {
        vantor::os::Printer::log("MP_ReceiveFlagCaptured: message refused, cut short, of another type or no player\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const int32_t team = message[1];
    const int32_t playerIndex = message[2];
    if (team == 1 || team == 2) {
        ++m_teamScores[team - 1];
    }
    AwardFlagScore(FLAG_CAPTURED, playerIndex);
    if (MpPlayer* player = FindPlayer(playerIndex)) {
        CountCapture(*player);
    }
    // LocalTeam is 0 without a local player, so such a device announces the captures of both teams
    // as the other team's.
    if (team != LocalTeam(*this)) {
        AddVoiceQueueEntry(VOICE_FLAG_CAPTURED_BY_OTHER_TEAM, 0);
    }
    return true;
}

// Replays one flag event. The message is refused before anything changes if its player slot is
// invalid or the flag cannot be found. Taken is handled first and returns; the three other events
// first set the flag down.
bool GameMpManager::HandleFlagStateMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kFlagStateMessageSize || message[0] != kMessageFlagState ||
        message[5] >= kParticipantSlots) {
        vantor::os::Printer::log("MP_ReceiveFlagState: message refused, cut short, of another type or no player\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const auto flagId = static_cast<int32_t>(GetWord(message + 1));
    CLevel* level = GetLevel();
    // The flag is found by the id the sender wrote, so both levels must give the flag the same
    // object id.
    CGameObject* flag = level != nullptr ? level->FindObject(flagId) : nullptr;
    auto* behaviour = flag != nullptr ? static_cast<CFlagComponent*>(flag->GetComponent(CFlagComponent::kTypeId)) : nullptr;
    if (behaviour == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_ReceiveFlagState: no flag %d in the level, ignored\n",
                                  flagId);
        return false;
    }
    const int32_t playerIndex = message[5];
    const int32_t killer = message[6];
    const bool carried = message[7] != 0;
    const bool home = message[18] != 0;
    const uint16_t steps[3] = {GetHalf(message + 8), GetHalf(message + 10), GetHalf(message + 12)};
    const vantor::core::vector3df position = DequantizePosition(steps);
    const auto zoneId = static_cast<int32_t>(GetWord(message + 14));
    // May be null when the slot has no player. The flag itself is still moved, and the steps that
    // need the player are skipped.
    MpPlayer* player = FindPlayer(playerIndex);
    const bool local = playerIndex == GetMyPlayerId();
    // Compares the team of the player in the message, not the flag's, with the local team. Without
    // a player entry it is false, and the announcer uses the other team's line.
    const bool ownTeam = player != nullptr && player->team == LocalTeam(*this);

    if (carried && !home) {
        // Taken.
        flag->SetActive(false);
        // The carrier's entry remembers the flag by its object id; 0 means that none is carried,
        // as the branches below set it.
        if (player != nullptr) {
            player->carriedFlagId = flagId;
        }
        AttachFlagToCarrier(flag, playerIndex);
        behaviour->SetCarrier(playerIndex);
        // The carrier's own device plays no announcement; the others hear it from their own side's
        // view.
        if (!local) {
            AddVoiceQueueEntry(ownTeam ? VOICE_FLAG_TAKEN_BY_OWN_TEAM : VOICE_OWN_FLAG_TAKEN, 0);
        }
        AwardFlagScore(FLAG_TAKEN, playerIndex);
        level->StartScreenFlash(playerIndex, flagId, kNoticeMs, 1, 0, 0, kNoticeFadeOutMs, kNoticeFadeRate);
        return true;
    }
    // Applies to captured, dropped and returned alike. A taken flag has left the method by now,
    // since it belongs to its carrier and not to a place in the level.
    behaviour->PlaceAt(position, zoneId);
    if (carried) {
        // Captured: the flag is home again; the capture itself is message 42's.
        if (player != nullptr) {
            // No score is added here. Message 42 does that, and counting in both places would
            // score one capture twice.
            player->carriedFlagId = 0;
        }
        return true;
    }
    if (!home) {
        // Dropped by its dead carrier.
        if (player != nullptr && IsPlayerActive(playerIndex)) {
            player->carriedFlagId = 0;
        }
        // The statistic belongs to the killer, so one device at most counts it. The test for
        // kNoKiller keeps an event without a killer from matching a local id.
        if (killer != kNoKiller && killer == GetMyPlayerId()) {
            if (CPlayerStats* stats = CPlayerStats::Get()) {
                stats->IncrementStat(kStatCarrierKilled);
            }
        }
        AddVoiceQueueEntry(ownTeam ? VOICE_FLAG_DROPPED_BY_OWN_TEAM : VOICE_FLAG_DROPPED_BY_OTHER_TEAM, 0);
        return true;
    }
    // Returned to its base.
    if (player != nullptr && IsPlayerActive(playerIndex)) {
        // If the returning player has left by now, the flag still stands at its base through
        // PlaceAt, but notice, award and announcement are skipped.
        level->StartScreenFlash(playerIndex, flagId, kNoticeMs, 0, 0, 0, kNoticeFadeOutMs, kNoticeFadeRate);
        AwardFlagScore(FLAG_RETURNED, playerIndex);
        AddVoiceQueueEntry(ownTeam ? VOICE_FLAG_RETURNED_BY_OWN_TEAM : VOICE_FLAG_RETURNED_BY_OTHER_TEAM, 0);
    }
    return true;
}
