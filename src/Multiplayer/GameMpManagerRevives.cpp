// Revives of game mode 2: the host times each standing team mate near a down player (message 48 tells the
// others when a revive begins or breaks off); after three seconds the player is back (message 43), scored
// alike on every device, and comes back at a spawn point.
#include "Multiplayer/GameMpManager.h"

#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerComponent.h"
#include "Progress/CPlayerStats.h"

#include <algorithm>
#include <array>

namespace {

// Bits of one flags byte, so they add up: a knock-down that is announced sends 1 + 4 = 5, and a
// revive as sent by UpdateRevives sends 0.
constexpr uint8_t kStateDown = 1;
constexpr uint8_t kStateCallerFlag = 2;
constexpr uint8_t kStateAnnounce = 4;
// The kill feed's kinds of a knock-down and of a revive.
constexpr int32_t kFeedKnockDown = 1;
constexpr int32_t kFeedRevive = 2;
constexpr int32_t kStatRevives = 18;
// Round XP: the winning team's players (with 6 or more in the match), and its players who never went down.
constexpr size_t kRoundWonGain = 27;
constexpr size_t kRoundSurvivedGain = 26;
constexpr int32_t kRoundWonText = 1518;
constexpr int32_t kRoundSurvivedText = 1517;
// Compared with the active players of both teams together, so three against three is just enough.
constexpr int32_t kRoundXpPlayers = 6;
constexpr int32_t kVoiceSurvived = 31;
// Sound-file entries: the own player went down, the other party's announcement.
constexpr int32_t kVoiceOwnDown = 1;
constexpr int32_t kVoiceAnnounce = 2;

int32_t ReviveGain(const IComponentData* data, size_t entry) {
    const auto* gains = ComponentDataCast<CComponentMPXPGain>(data);
    return gains != nullptr ? gains->xp[entry] : 0;
}

void CountReviveStat(int32_t stat) {
    if (CPlayerStats* stats = CPlayerStats::Get()) {
        stats->IncrementStat(stat);
    }
}

CHealthComponent* HealthOfPlayer(const MpPlayer& player) {
    return player.gameObject != nullptr
               ? dynamic_cast<CHealthComponent*>(player.gameObject->GetComponent(COMPONENT_HEALTH))
               : nullptr;
}

PlayerComponent* OwnPlayerOf(const MpPlayer& player) {
    return player.gameObject != nullptr
               ? dynamic_cast<PlayerComponent*>(player.gameObject->GetComponent(COMPONENT_PLAYER))
               : nullptr;
}

} // namespace

// Tells the other devices and does the local side at once: the feed entry, the controls or respawn
// of this device's own player, and the voice line. It does not score; UpdateRevives calls
// ScoreRevive itself, whereas receivers score in HandlePlayerStateMessage.
void GameMpManager::MP_SendPlayerDownMessage(int32_t subject, int32_t other, bool down, bool callerFlag,
                                             bool announce) {
    const uint8_t flags = static_cast<uint8_t>((down ? kStateDown : 0) | (callerFlag ? kStateCallerFlag : 0) |
                                               (announce ? kStateAnnounce : 0));
    const uint8_t message[kPlayerStateMessageSize] = {kMessagePlayerState, static_cast<uint8_t>(subject),
                                                      static_cast<uint8_t>(other), flags};
    AppendToPacket(message, sizeof message);
    ShowPlayerStateInFeed(other, subject, down);
    MpPlayer* player = FindPlayer(subject);
    if (player != nullptr && subject == GetMyPlayerId()) {
        if (PlayerComponent* own = OwnPlayerOf(*player)) {
            if (down) {
                own->SuspendControls(true);
            } else if (CLevel* level = GetLevel()) {
                // The point is set before Respawn. This branch brings back the sender's own
                // player; UpdateRevives takes care of those with a remote component.
                own->SetMpSpawnPoint(level->FindSpawnPoint(level->ChooseSpawnPoint(subject)));
                own->Respawn();
                MP_SendTeamAndClass(subject, own->GetMpSpawnPoint());
            }
        }
    }
    if (other == GetMyPlayerId() && announce) {
        AddVoiceQueueEntry(kVoiceAnnounce, 0);
    }
}

void GameMpManager::ShowPlayerStateInFeed(int32_t other, int32_t subject, bool down) {
    if (CLevel* level = GetLevel()) {
        if (ILevelUi* ui = level->GetUi()) {
            ui->AddPlayerStateFeedEntry(other, subject, down ? kFeedKnockDown : kFeedRevive);
        }
    }
}

// Runs on the host from UpdateRevives and on the others from HandlePlayerStateMessage, so that
// health, streaks and counts stay alike. The streak is raised before AwardReviveStreak, which is
// handed just the player index, so this revive is already included.
void GameMpManager::ScoreRevive(MpPlayer& revived, MpPlayer& reviver) {
    revived.downed = false;
    if (CHealthComponent* health = HealthOfPlayer(revived)) {
        health->SetHealth(health->GetMaxHealth());
        health->SetHurtFlash(false);
    }
    ++reviver.reviveStreak;
    AwardReviveStreak(reviver.playerIndex);
    ++reviver.revivesMade;
    if (reviver.playerIndex == GetMyPlayerId()) {
        CountReviveStat(kStatRevives);
    }
    // Clears the timers of all mates, so the next knock-down starts from nothing instead of
    // finishing on an old start time.
    revived.reviveTimers = {};
}

bool GameMpManager::HandlePlayerStateMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kPlayerStateMessageSize) {
        return false;
    }
    MpPlayer* subject = FindPlayer(message[1]);
    MpPlayer* other = FindPlayer(message[2]);
    if (subject == nullptr) {
        return true;
    }
    const bool down = (message[3] & kStateDown) != 0;
    if (down) {
        ScoreKnockDown(*subject, other);
        if (other != nullptr && other->playerIndex == GetMyPlayerId() && (message[3] & kStateAnnounce) != 0) {
            AddVoiceQueueEntry(kVoiceAnnounce, 0);
        }
    } else if (other != nullptr) {
        ScoreRevive(*subject, *other);
    } else {
        subject->downed = false;
    }
    if (subject->playerIndex == GetMyPlayerId()) {
        if (down) {
            if (PlayerComponent* own = OwnPlayerOf(*subject)) {
                own->SuspendControls(true);
            }
            AddVoiceQueueEntry(kVoiceOwnDown, 0);
        } else {
            // A revived client does not choose a place itself: it sends its loadout, while the
            // host picks the spawn point in UpdateRevives.
            MP_ClientAddLoadoutMessage(subject->playerIndex);
        }
    }
    ShowPlayerStateInFeed(message[2], message[1], down);
    return true;
}

void GameMpManager::SendReviveProgress(int32_t down, int32_t reviver, int32_t began, bool running) {
    uint8_t message[kReviveProgressMessageSize] = {kMessageReviveProgress, static_cast<uint8_t>(down),
                                                   static_cast<uint8_t>(reviver)};
    message_words::PutWord(message + 3, static_cast<uint32_t>(began));
    message[7] = running ? 1 : 0;
    AppendToPacket(message, sizeof message);
}

bool GameMpManager::HandleReviveProgressMessage(const uint8_t* message, size_t size) {
    // message[2] indexes reviveTimers, so it is bounded here, before the lookup. A running flag
    // other than 1 clears the timer.
    if (message == nullptr || size < kReviveProgressMessageSize || message[2] >= kParticipantSlots) {
        return false;
    }
    if (MpPlayer* down = FindPlayer(message[1])) {
        down->reviveTimers[message[2]] =
            message[7] == 1 ? static_cast<int32_t>(message_words::GetWord(message + 3)) : 0;
    }
    return true;
}

void GameMpManager::UpdateRevives() {
    if (!IsServer() || !IsGameMode2()) {
        return;
    }
    const int32_t now = GetSessionTime();
    // Indexed by team number 1 or 2; entry 0 stays unused. Counting before the revives below is
    // enough, since a revive needs an active mate who is not down, and a team with such a mate is
    // not all down.
    std::array<int32_t, 3> active{};
    std::array<int32_t, 3> downCount{};
    for (const MpPlayer& player : m_players) {
        if (player.active && player.team >= 1 && player.team <= 2) {
            ++active[static_cast<size_t>(player.team)];
            downCount[static_cast<size_t>(player.team)] += player.downed ? 1 : 0;
        }
    }
    for (MpPlayer& down : m_players) {
        if (!down.active || !down.downed || down.dead || down.gameObject == nullptr) {
            continue;
        }
        for (MpPlayer& mate : m_players) {
            if (&mate == &down || !mate.active || mate.downed || mate.dead || mate.team != down.team ||
                mate.gameObject == nullptr || mate.playerIndex < 0 || mate.playerIndex >= kParticipantSlots) {
                continue;
            }
            // Each mate has a timer of their own for each down player, with 0 for not running. Two
            // mates near for two seconds each therefore do not add up to a revive.
            int32_t& timer = down.reviveTimers[static_cast<size_t>(mate.playerIndex)];
            const float distanceSq = down.gameObject->GetPosition().getDistanceFromSQ(mate.gameObject->GetPosition());
            // Compared squared, which spares the square root. Messages go out just when a mate
            // enters or leaves the range, not on each update.
            if (distanceSq < kReviveDistanceSq) {
                if (timer == 0) {
                    timer = now;
                    SendReviveProgress(down.playerIndex, mate.playerIndex, timer, true);
                }
            } else if (timer != 0) {
                SendReviveProgress(down.playerIndex, mate.playerIndex, timer, false);
                timer = 0;
            }
            // If kReviveMs is the three seconds named above, a timer begun at 10000 still waits at
            // 12999 and completes at 13000.
            if (timer == 0 || static_cast<uint32_t>(now - timer) < kReviveMs) {
                continue;
            }
            MP_SendPlayerDownMessage(down.playerIndex, mate.playerIndex, false, false, false);
            ScoreRevive(down, mate);
            auto* remote = dynamic_cast<RemotePlayerComponent*>(down.gameObject->GetComponent(COMPONENT_REMOTE_PLAYER));
            CLevel* level = GetLevel();
            if (remote != nullptr && level != nullptr) {
                const int32_t spawn = level->ChooseSpawnPoint(down.playerIndex);
                remote->SetSpawnPointId(spawn);
                remote->RespawnAtSpawnPoint();
                MP_SendTeamAndClass(down.playerIndex, level->FindSpawnPoint(spawn));
            }
            // One reviver gets the credit, the first in m_players whose time is up; going on would
            // test further mates against a player who is up again.
            break;
        }
    }
    // The first test keeps a team without players from losing: 0 down of 0 active would otherwise
    // match. If both teams are down, team 1 is looked at first and team 2 wins.
    const auto allDown = [&](size_t team) { return downCount[team] >= 1 && downCount[team] == active[team]; };
    const int32_t winner = allDown(1) ? 2 : allDown(2) ? 1 : 0;
    if (winner == 0) {
        return;
    }
    // The pending winner marks the wait (a session time of 0 is a time like any other).
    if (m_pendingRoundWinner < 0) {
        // Set once when a team first goes all down, so later updates neither restart the delay nor
        // change the winner.
        m_roundEndTimer = now;
        m_pendingRoundWinner = winner;
    }
    if (now - m_roundEndTimer < kRoundEndDelayMs) {
        return;
    }
    const int32_t won = m_pendingRoundWinner;
    m_roundEndTimer = 0;
    // Back to -1, without which the next round's wait would not begin.
    m_pendingRoundWinner = -1;
    const uint8_t message[] = {kMessageRoundWon, static_cast<uint8_t>(won)};
    AppendToPacket(message, sizeof message);
    // The sender runs EndRound itself; clients reach the same method through
    // HandleRoundWonMessage.
    EndRound(won);
}

bool GameMpManager::HandleRoundWonMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < 2 || (message[1] != 1 && message[1] != 2)) {
        return false;
    }
    EndRound(message[1]);
    return true;
}

void GameMpManager::EndRound(int32_t winningTeam) {
    int32_t activeCount = 0;
    // Counted ahead of the awards, since the threshold needs the full number before the first
    // player is handled.
    for (const MpPlayer& player : m_players) {
        activeCount += player.active ? 1 : 0;
    }
    const IComponentData* gains = GetExperienceGainData();
    CLevel* level = GetLevel();
    for (MpPlayer& player : m_players) {
        if (!player.active) {
            continue;
        }
        const bool winner = player.team == winningTeam;
        // Taken before downed is cleared below, as it decides later who keeps their place.
        const bool stayedUp = winner && !player.downed;
        if (winner && activeCount >= kRoundXpPlayers) {
            AwardScore(player, ReviveGain(gains, kRoundWonGain), kRoundWonText, 0);
            // Tests the whole round, not the present state: ScoreRevive leaves this flag alone, so
            // a revived player gets no survivor award. Both awards can go to the same player.
            if (!player.knockedDownThisRound) {
                AwardScore(player, ReviveGain(gains, kRoundSurvivedGain), kRoundSurvivedText, 0);
                if (player.playerIndex == GetMyPlayerId()) {
                    AddVoiceQueueEntry(kVoiceSurvived, 0);
                }
            }
        }
        player.downed = false;
        // Cleared on every device, so that host and clients count the next round's survivors alike.
        player.knockedDownThisRound = false;
        player.reviveTimers = {};
        if (CHealthComponent* health = HealthOfPlayer(player)) {
            health->SetHealth(health->GetMaxHealth());
            health->SetHurtFlash(false);
        }
        // Winners still standing stay where they are; losers and winners who were down come back
        // at a spawn point.
        if (stayedUp || player.gameObject == nullptr) {
            continue;
        }
        // Placing is the host's job. A client asks for its own player with a loadout message and
        // leaves the others to the host.
        if (!IsServer()) {
            if (player.playerIndex == GetMyPlayerId()) {
                MP_ClientAddLoadoutMessage(player.playerIndex);
            }
            continue;
        }
        if (level == nullptr) {
            continue;
        }
        const int32_t spawn = level->ChooseSpawnPoint(player.playerIndex);
        if (PlayerComponent* own = OwnPlayerOf(player)) {
            own->SetMpSpawnPoint(level->FindSpawnPoint(spawn));
            own->Respawn();
        } else if (auto* remote =
                       dynamic_cast<RemotePlayerComponent*>(player.gameObject->GetComponent(COMPONENT_REMOTE_PLAYER))) {
            remote->SetSpawnPointId(spawn);
            remote->RespawnAtSpawnPoint();
        } else {
            continue;
        }
        MP_SendTeamAndClass(player.playerIndex, level->FindSpawnPoint(spawn));
    }
    if (winningTeam == 1 || winningTeam == 2) {
        // Team numbers start at 1 and the scores at 0: a win of team 2 raises m_teamScores[1].
        ++m_teamScores[winningTeam - 1];
    }
    if (level != nullptr) {
        level->StartScreenFlash(12, 12, 2000, winningTeam, 0, 0, 1000, 8.0f);
    }
}
