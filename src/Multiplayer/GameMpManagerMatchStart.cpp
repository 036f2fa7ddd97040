// The match's life on every device: the host decides when a match may start, counts ten seconds down with
// a text and a spoken number a second, and runs the match clock with its minute warnings; the clients follow
// its messages (GameMpManagerMatchMessages.cpp).
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/MpEventLog.h"
#include "Objects/Records/CComponentMPSoundFiles.h"
#include "Progress/IProgressHost.h"
#include "Sound/CSoundManager.h"

#include "bkf/DataTextFormat.h"

#include <array>

namespace {

constexpr int32_t kCountdownText = 297;
constexpr int32_t kWaitingText = 484;

constexpr int32_t kCooperativeStartSound = 61;
// The spoken countdown, "one" at 1 s left up to "five" at 5 s.
constexpr std::array<std::pair<int32_t, int32_t>, 5> kCountdownSounds = {
    {{1000, 60}, {2000, 59}, {3000, 58}, {4000, 57}, {5000, 56}}};
// The minute warnings: one, five, ten and fifteen minutes left.
constexpr std::array<std::pair<int32_t, int32_t>, 4> kMinuteWarnings = {
    {{60000, 15}, {300000, 14}, {600000, 13}, {900000, 12}}};
// The start of the match is said once 100 ms of it have run.
constexpr int32_t kStartSoundAfterMs = 100;

// The start sound of each game mode; none for the cooperative mode, whose start is said at once.
int32_t ModeStartSound(int32_t mode) {
    switch (mode) {
    case 0:
    case 5:
        return 62;
    case 1:
    case 6:
        return 64;
    case 2:
        return 63;
    case 3:
        return 66;
    case 4:
        return 65;
    default:
        return -1;
    }
}

} // namespace

void GameMpManager::UpdateMatch() {
    HandleincomingMessages();
    if (IsServer() && m_gameMode != 7) {
        SyncJoiningClients();
    }
    UpdateMatchStart();
}

void GameMpManager::UpdateMatchFrame() {
    if (IsServer()) {
        // Once the match is over every player's accuracy is said, so the results show the final figures.
        const bool over = IsMatchOver();
        for (int32_t player = 0; player < kParticipantSlots; ++player) {
            if (MpManager::IsPlayerActive(player)) {
                UpdateAccuracy(player, over);
            }
        }
        UpdateTeamBalance();
        UpdateMultiKills();
        UpdateMultiKnockDowns();
        MP_ServerUpdateKillchains();
        UpdateRevives();
        SetElapsedMatchTime(m_matchClock.elapsed);
        // Said every frame from the end on, so a client that missed it hears it again.
        if (IsMatchOver() || CheckMatchEnd()) {
            MP_ServerSendMatchOver();
        }
        UpdateServerConnectivity();
    } else {
        UpdateClientConnectivity();
    }
    UpdateOnlineProgress();
    CheckConnectionLoss();
}

void GameMpManager::OnLevelInit() {
    m_matchClock.levelStartCounter = 0;
    m_matchClock.levelStartTime = CurrentTimeMs();
}

bool GameMpManager::CanMatchStart() const {
    if (!IsServer()) {
        return m_matchRunning || m_matchClock.countdownRunning;
    }
    if (IsTeamGameModeId(m_gameMode)) {
        int32_t teamOne = 0;
        int32_t teamTwo = 0;
        CountActiveTeams(-1, teamOne, teamTwo);
        return teamOne >= 1 && teamTwo >= 1;
    }
    int32_t active = 0;
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        active += MpManager::IsPlayerActive(player) ? 1 : 0;
    }
    return active >= 2;
}

void GameMpManager::UpdateMatchStart() {
    SMatchClock& clock = m_matchClock;
    const int32_t now = CurrentTimeMs();
    if (m_gameMode == 7) {
        // The cooperative mode has no countdown: the match runs from the first frame in the level.
        if (!m_matchRunning) {
            m_matchRunning = true;
            clock.lastUpdate = now;
        }
        // Said once, also on a client whose snapshot's clock (135) came before that frame.
        if (!clock.cooperativeStartSaid) {
            clock.cooperativeStartSaid = true;
            PlayMatchSound(kCooperativeStartSound);
            // The synchronised start on the session clock, the same on every device.
            MpEventLine("match start %d", static_cast<int>(GetStartTime() - GetSessionBaseTime()));
        }
    } else if (!CanMatchStart()) {
        if (IsServer() && (m_matchRunning || clock.countdownRunning)) {
            const uint8_t stopped[] = {kMessageMatchStopped};
            AppendToPacket(stopped, sizeof(stopped));
            if (!IsLocalConnection()) {
                for (MpPlayer& player : m_players) {
                    player.ResetMatchStats();
                }
            }
        }
        m_matchRunning = false;
        clock.countdownRunning = false;
        clock.countdownEnd = 0;
        clock.lastUpdate = 0;
        SetMatchText(kWaitingText, nullptr);
        return;
    } else if (IsServer() && !m_matchRunning && !clock.countdownRunning) {
        clock.countdownRunning = true;
        clock.countdownEnd = GetMatchTime() + SMatchClock::kCountdownMs;
        const int32_t seconds = SMatchClock::kCountdownMs / 1000;
        SetMatchText(kCountdownText, &seconds);
        SendMatchBegin();
        PlayMatchSound(kMatchCountdownSound);
        return;
    } else if (clock.countdownRunning) {
        const int32_t sessionTime = GetMatchTime();
        if (sessionTime > clock.countdownEnd) {
            if (IsServer()) {
                ResetMatchObjectives();
            }
            clock.countdownRunning = false;
            m_matchRunning = true;
            MpEventLine("match start %d", static_cast<int>(clock.countdownEnd));
            if (IsServer()) {
                const uint8_t started[] = {kMessageMatchStarted};
                AppendToPacket(started, sizeof(started));
                MP_SendTeamAndClass(m_myPlayerId, nullptr);
            }
            clock.lastUpdate = now;
            return;
        }
        const int32_t remaining = clock.countdownEnd - sessionTime;
        const int32_t seconds = remaining / 1000 + 1;
        SetMatchText(kCountdownText, &seconds);
        // One number a frame, the one now showing: a frame that skips from 4.1 s to 2.9 s says "three" only.
        // A frame that lands on a mark says it; the next frame, starting from the mark, does not again.
        for (const auto& [mark, sound] : kCountdownSounds) {
            if (clock.previousRemaining > mark && remaining <= mark) {
                PlayMatchSound(sound);
                break;
            }
        }
        clock.previousRemaining = remaining;
        return;
    } else if (!m_matchRunning) {
        return;
    }

    const int32_t before = clock.elapsed;
    clock.elapsed += CurrentTimeMs() - clock.lastUpdate;
    clock.lastUpdate = CurrentTimeMs();
    clock.text.clear();
    clock.textId = -1;
    if (ILevelUi* ui = GetLevel() != nullptr ? GetLevel()->GetUi() : nullptr) {
        ui->SetMatchMessage("");
    }
    if (before <= kStartSoundAfterMs && clock.elapsed >= kStartSoundAfterMs) {
        if (const int32_t sound = ModeStartSound(m_gameMode); sound >= 0) {
            PlayMatchSound(sound);
        }
    }
    if (m_timeLimitMinutes >= 1) {
        const int32_t limit = m_timeLimitMinutes * 60000;
        const int32_t leftBefore = limit - before;
        const int32_t leftAfter = limit - clock.elapsed;
        // A limit of whole minutes starts on its mark: that warning is said at the start, and once.
        for (const auto& [mark, sound] : kMinuteWarnings) {
            if (leftBefore >= mark && leftAfter <= mark && clock.lastWarning != mark) {
                PlayMatchSound(sound);
                clock.lastWarning = mark;
                break;
            }
        }
    }
}

void GameMpManager::SetMatchText(int32_t stringId, const int32_t* value) {
    const char* text = ProgressString(stringId);
    const std::string_view line = text != nullptr ? text : "";
    m_matchClock.textId = stringId;
    m_matchClock.text = value != nullptr ? bkf::FormatDataText(line, {*value}) : std::string(line);
    if (ILevelUi* ui = GetLevel() != nullptr ? GetLevel()->GetUi() : nullptr) {
        ui->SetMatchMessage(m_matchClock.text);
    }
}

void GameMpManager::PlayMatchSound(int32_t entry) {
    const auto* files = static_cast<const CComponentMPSoundFiles*>(
        GetManagerData(kSoundFilesTemplate, CComponentMPSoundFiles::kTypeId));
    CSoundManager* sounds = CSoundManager::Get();
    if (files == nullptr || sounds == nullptr || entry < 0 || static_cast<size_t>(entry) >= files->lines.size()) {
        return;
    }
    sounds->StopStreamGroups();
    sounds->PlayStream(files->lines[static_cast<size_t>(entry)].sound.c_str());
}

bool GameMpManager::IsOnlineTournamentMatch() const {
    const COnlineHub* hub = COnlineHub::Get();
    return !IsLocalConnection() && hub != nullptr && hub->GetTournamentId() > 0;
}

void GameMpManager::SendMatchTracking(int32_t event, bool flag) {
    if (IProgressHost* host = GetProgressHost()) {
        host->SendLevelTrackingEvent(event, true, flag);
    }
}
