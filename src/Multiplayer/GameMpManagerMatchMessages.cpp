// The host's word on the match clock: the countdown begun (132), the match started (133) or stopped (134), the
// whole clock for a late joiner (135).
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Progress/IProgressHost.h"

#include "vantor/os/Printer.h"

// Set countdownEnd before calling: its four bytes follow the kind byte, and clients count down to
// that moment on the match time.
void GameMpManager::SendMatchBegin() {
    uint8_t message[kMatchBeginMessageSize] = {kMessageMatchBegin};
    message_words::PutWord(message + 1, static_cast<uint32_t>(m_matchClock.countdownEnd));
    AppendToPacket(message, sizeof(message));
    SendMatchTracking(kTrackingMatchBegin, IsOnlineTournamentMatch());
}

// Byte 0 is the kind, bytes 1 to 4 the countdown's end, 5 to 8 the elapsed time, 9 and 10 the two
// running flags. HandleMatchStateMessage reads the same offsets, so change both together.
void GameMpManager::MP_ServerSendMatchState() {
    uint8_t message[kMatchStateMessageSize] = {kMessageMatchState};
    message_words::PutWord(message + 1, static_cast<uint32_t>(m_matchClock.countdownEnd));
    message_words::PutWord(message + 5, static_cast<uint32_t>(m_matchClock.elapsed));
    message[9] = m_matchRunning ? 1 : 0;
    message[10] = m_matchClock.countdownRunning ? 1 : 0;
    AppendToPacket(message, sizeof(message));
}

bool GameMpManager::HandleMatchBeginMessage(const uint8_t* message, size_t size) {
    // The size is tested before anything is read; a longer message passes and its extra bytes are
    // ignored.
    if (message == nullptr || size < kMatchBeginMessageSize || message[0] != kMessageMatchBegin) {
        vantor::os::Printer::log("MP_MatchBegin: message refused, cut short or of another type\n", vantor::ELL_WARNING);
        return false;
    }
    m_matchClock.countdownRunning = true;
    m_matchClock.countdownEnd = static_cast<int32_t>(message_words::GetWord(message + 1));
    PlayMatchSound(kMatchCountdownSound);
    SendMatchTracking(kTrackingMatchBegin, IsOnlineTournamentMatch());
    return true;
}

bool GameMpManager::HandleMatchStartedMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < 1 || message[0] != kMessageMatchStarted) {
        return false;
    }
    // The host resets the objectives itself in UpdateMatchStart when its countdown ends; a client
    // does it on this message.
    ResetMatchObjectives();
    m_matchClock.countdownRunning = false;
    // Said once, whether the own countdown or the host's word ends the wait first.
    if (!m_matchRunning) {
        MpEventLine("match start %d", static_cast<int>(m_matchClock.countdownEnd));
    }
    m_matchRunning = true;
    // The own player joins the match with its loadout and asks to come into the world.
    MP_ClientAddLoadoutMessage(m_myPlayerId);
    MP_ClientAddRequestRespawnMessage(m_myPlayerId);
    return true;
}

// Turns the own player's match points into coins and XP, then clears every player's record. An id
// outside the participant slots ends it before anything is paid or reset.
void GameMpManager::SettleStoppedMatch() {
    const int32_t playerId = m_myPlayerId;
    if (playerId < 0 || playerId >= kParticipantSlots) {
        if (playerId < 0) {
            vantor::os::Printer::logf(vantor::ELL_WARNING,
                                      "GameMpManager::SetXpLevelInPlayerDetails invalid playerId %d\n", playerId);
        }
        return;
    }
    // Must be read before the loop at the end, which resets the players.
    const int32_t points = GetPlayer(playerId).GetMatchPoints();
    // The coin reward is a share of the match points, in percent.
    const auto* gains = static_cast<const CComponentMPXPGain*>(GetExperienceGainData());
    const int32_t coinPercent = gains != nullptr ? gains->xp[kCoinRewardEntry] : 0;
    // Multiplied in 64 bits, then divided, which drops the fraction: 1255 points at 10 percent
    // give 125 coins. Without gain data the share is 0.
    AddProgressCoins(static_cast<int32_t>(static_cast<int64_t>(points) * coinPercent / 100));
    PlayerRecord* record = MpManager::FindPlayer(playerId);
    // Without a player record the match points alone are sent as the XP; the record is then
    // missing for the local copy too, which is logged.
    const int32_t xp = (record != nullptr ? record->onlineNumber1 : 0) + points;
    uint8_t xpMessage[6] = {kMessageXpLevel, static_cast<uint8_t>(playerId)};
    message_words::PutWord(xpMessage + 2, static_cast<uint32_t>(xp));
    AppendToPacket(xpMessage, sizeof(xpMessage));
    if (record != nullptr) {
        record->xpLevel = xp;
    } else {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "GameMpManager::SetXpLevelInPlayerDetails player %d not found\n",
                                  playerId);
    }
    if (s_scoreRequestHook != nullptr) {
        s_scoreRequestHook(-1);
    }
    for (MpPlayer& player : m_players) {
        player.Reset();
    }
}

// The settlement runs before the clock is cleared, and is left out on a local connection.
bool GameMpManager::HandleMatchStoppedMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < 1 || message[0] != kMessageMatchStopped) {
        return false;
    }
    if (!IsLocalConnection()) {
        SettleStoppedMatch();
    }
    // Tested before the flag is cleared below: stopping a mere countdown sends no tracking event.
    if (m_matchRunning) {
        SendMatchTracking(kTrackingMatchStopped, IsOnlineTournamentMatch());
    }
    m_matchRunning = false;
    m_matchClock.countdownRunning = false;
    m_matchClock.countdownEnd = 0;
    m_matchClock.lastUpdate = 0;
    return true;
}

bool GameMpManager::HandleMatchStateMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kMatchStateMessageSize || message[0] != kMessageMatchState) {
        vantor::os::Printer::log("MP_MatchState: message refused, cut short or of another type\n", vantor::ELL_WARNING);
        return false;
    }
    m_matchClock.countdownEnd = static_cast<int32_t>(message_words::GetWord(message + 1));
    m_matchClock.elapsed = static_cast<int32_t>(message_words::GetWord(message + 5));
    m_matchRunning = message[9] != 0;
    m_matchClock.countdownRunning = message[10] != 0;
    // UpdateMatchStart adds the time since lastUpdate to elapsed. Stamped now, a received 90000
    // becomes 90016 after a 16 ms frame; with an older stamp, time already in the host's figure
    // would be added twice.
    m_matchClock.lastUpdate = CurrentTimeMs();
    return true;
}

