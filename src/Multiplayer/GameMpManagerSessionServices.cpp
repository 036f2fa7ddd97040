// Small services of the session itself: its end, the host's shot-counter round, the order of the announcer's
// queue and the skin colour presets.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/GamePlayerDescription.h"
#include "Multiplayer/MessageWords.h"

#include <utility>
#include <vector>

// Enters this device as player 0 of the session, times the shot-counter messages, ends the session
// and resolves skin colours. Team and colour have to be settled before they are written into the
// description handed to AddPlayerDetails, and slot 0 is marked active after that.
// MP_ServerSendShotCounters and EndSession share m_lastShotCounterRound: the first starts and
// renews the period, the second clears it.
void GameMpManager::AddLocalPlayerDetails() {
    m_myPlayerId = 0;
    int32_t teamOne = 0;
    int32_t teamTwo = 0;
    for (int32_t playerId = 1; playerId < kParticipantSlots; ++playerId) {
        const MpPlayer* player = FindPlayer(playerId);
        if (player != nullptr && MpManager::IsPlayerActive(playerId)) {
            teamOne += player->team == 1 ? 1 : 0;
            teamTwo += player->team == 2 ? 1 : 0;
        }
    }
    const bool everyoneOnOne = m_gameMode == 0 || m_gameMode == 5 || m_gameMode == 7;
    // The smaller team gets the player and a tie goes to team 1: counts of 2 and 1 give team 2,
    // counts of 2 and 2 give team 1.
    m_localTeam = !everyoneOnOne && teamTwo < teamOne ? 2 : 1;
    if (IsTeamGameModeId(m_gameMode)) {
        m_localColor = m_localTeam == 1 ? kTeamOneColor : kTeamTwoColor;
    } else {
        m_localColor = m_profileColor;
    }
    // The own record carries the description the join exchange announces, with the team and colour just chosen.
    CreatePlayerDetails();
    // The changes go into a copy, so m_playerDetails keeps what CreatePlayerDetails left there.
    std::vector<uint8_t> description = m_playerDetails;
    description[GamePlayerDescription::kTeam] = static_cast<uint8_t>(m_localTeam);
    // The alpha byte is dropped: 0xFF102030 is stored as 0x10, 0x20, 0x30.
    description[GamePlayerDescription::kColour] = static_cast<uint8_t>(m_localColor >> 16);
    description[GamePlayerDescription::kColour + 1] = static_cast<uint8_t>(m_localColor >> 8);
    description[GamePlayerDescription::kColour + 2] = static_cast<uint8_t>(m_localColor);
    const char* name = m_transport != nullptr ? m_transport->GetLocalDeviceName() : "";
    AddPlayerDetails(name != nullptr ? name : "", 0, 0, description.data());
    SetPlayerStatusActive(0);
}

void GameMpManager::EndSession() {
    m_playerCommands.Drop();
    for (OutgoingPacket& packet : m_forwardedMessages) {
        packet.Drop();
    }
    m_playerPositions.Drop();
    // Zero stands for "no period running", so a later session starts its own instead of measuring
    // from this one.
    m_lastShotCounterRound = 0;
    MpManager::EndSession();
}

void GameMpManager::MP_ServerSendShotCounters() {
    if (!IsServer()) {
        return;
    }
    const auto now = static_cast<uint32_t>(CurrentTimeMs());
    if (m_lastShotCounterRound == 0) {
        m_lastShotCounterRound = now;
    }
    // The first call only stamps the time, so counters go out a full period later at the earliest.
    // Unsigned subtraction survives a clock wrap: from 0xFFFFFFFB to 5 is 10 ms.
    if (now - m_lastShotCounterRound < kShotCounterPeriodMs) {
        return;
    }
    for (int32_t playerId = 0; playerId < kParticipantSlots; ++playerId) {
        if (playerId == GetMyPlayerId() || !MpManager::IsPlayerActive(playerId)) {
            continue;
        }
        const MpPlayer* player = FindPlayer(playerId);
        uint8_t message[9] = {kMessageShotCounters};
        message_words::PutWord(message + 1, static_cast<uint32_t>(player != nullptr ? player->hitCount : 0));
        message_words::PutWord(message + 5, static_cast<uint32_t>(player != nullptr ? player->volleyCount : 0));
        AppendToPlayerPacket(playerId, message, sizeof message);
    }
    m_lastShotCounterRound = now;
}

void GameMpManager::SetSkinColorPreset(const std::vector<uint32_t>& presets, std::vector<uint32_t>& profileColors,
                                       int32_t selectedIndex) {
    m_skinColorPresets = presets;
    // Colours are ARGB: an alpha of 0 means the player never chose one.
    if ((GetSelectedSkinColor(profileColors, selectedIndex) >> 24) != 0) {
        return;
    }
    // Copies up to the shorter list's end and never resizes profileColors.
    for (size_t i = 0; i < presets.size() && i < profileColors.size(); ++i) {
        profileColors[i] = presets[i];
    }
}

// An index out of range gives 0, whose alpha of 0 makes SetSkinColorPreset treat it as no choice
// and copy the presets.
uint32_t GameMpManager::GetSelectedSkinColor(const std::vector<uint32_t>& profileColors, int32_t selectedIndex) {
    return selectedIndex >= 0 && static_cast<size_t>(selectedIndex) < profileColors.size()
               ? profileColors[static_cast<size_t>(selectedIndex)]
               : 0u;
}
