// The single-award achievements that the multiplayer code triggers, and the host's shot accuracy.

#include "Progress/CPlayerStats.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CProjectileComponent.h"

#include "bkf/Text.h"

#include <algorithm>

namespace {

// Adds the value when new; answers the number of distinct values.
std::size_t AddDistinct(std::vector<int32_t>& values, int32_t value) {
    // The search before the insertion keeps the list free of duplicates, which makes its size the
    // distinct count. A repeated value returns the size unchanged.
    if (std::find(values.begin(), values.end(), value) == values.end()) {
        values.push_back(value);
    }
    return values.size();
}

// The session when this device hosts it: the volleys are counted there only.
GameMpManager* HostedSession() {
    GameMpManager* session = GameMpManager::Get();
    return session != nullptr && session->IsMultiplayer() && session->IsServer() ? session : nullptr;
}

} // namespace

// --- Single awards ---------------------------------------------------------------------------------------

void CPlayerStats::MarkObject(CGameObject* object) {
    // An open gate means a running match, which is why the session is used below without a null
    // test.
    if (!CanTrigger(71)) {
        return;
    }
    // A new mark replaces the previous one, so just the latest object can earn the award. A null
    // object leaves an empty handle but still stamps the time.
    m_markedObject = object != nullptr ? object->GetHandle() : ObjectHandle();
    m_markedTime = GameMpManager::Get()->GetMatchTime();
}

void CPlayerStats::TriggerAchievement71(CGameObject* object) {
    if (!CanTrigger(71)) {
        return;
    }
    // The limit is exclusive: with a mark at 40000, entering at 54999 gives 14999 and awards,
    // while 55000 gives 15000 and does not.
    if (object != nullptr && object->GetHandle() == m_markedObject && m_markedTime >= 0 &&
        GameMpManager::Get()->GetMatchTime() - m_markedTime < kMarkedObjectWindowMs) {
        Award(71);
        return;
    }
    // A wrong object, a null one or a late entry uses up the mark. Entering the right object
    // afterwards earns nothing until MarkObject runs again.
    m_markedTime = -1;
    m_markedObject.Reset();
}

void CPlayerStats::ArmAchievement68() {
    if (CanTrigger(68)) {
        m_achievement68Armed = true;
    }
}

void CPlayerStats::TriggerAchievement68() {
    if (!CanTrigger(68) || !m_achievement68Armed) {
        return;
    }
    // Each count consumes one arming, so ArmAchievement68 must run again before the next trigger
    // counts. Arming twice in a row still yields one count.
    m_achievement68Armed = false;
    if (++m_achievement68Count == 10) {
        Award(68);
    }
}

void CPlayerStats::TriggerAchievement69() {
    // This one counts even once 69 is awarded.
    if (!IsGateOpen()) {
        return;
    }
    // The cap stops the counter at 10 however often this runs. Later calls still reach
    // AwardIfNotSet, which has to tell whether the flag is already set.
    if (m_achievement69Count < 10) {
        ++m_achievement69Count;
    }
    if (m_achievement69Count >= 10) {
        AwardIfNotSet(69);
    }
}

void CPlayerStats::TriggerAchievement72(int32_t value) {
    // The gate is tested first, so a value seen while it is closed is not remembered. Values 5, 7,
    // 5, 9, 2 give sizes 1, 2, 2, 3, 4, and the fifth call awards.
    if (CanTrigger(72) && AddDistinct(m_achievement72Values, value) == 4) {
        Award(72);
    }
}

void CPlayerStats::TriggerAchievement73(int32_t value) {
    if (CanTrigger(73) && AddDistinct(m_achievement73Values, value) == 3) {
        Award(73);
    }
}

void CPlayerStats::TriggerAchievement75() {
    // The short circuit keeps the counter still while the trigger is not allowed, so just the
    // calls made under an open gate lead up to the fifth.
    if (CanTrigger(75) && ++m_achievement75Count == 5) {
        Award(75);
    }
}

void CPlayerStats::TriggerAchievement76(const char* playerName) {
    // Rejecting null and empty names first keeps nameless entries out of the history and gives the
    // comparison below a real string.
    if (playerName == nullptr || playerName[0] == '\0' || !CanTrigger(76)) {
        return;
    }
    for (KilledHistory& entry : m_killHistory) {
        // Letter case is ignored, so "ABC" and "abc" share one entry and one count.
        if (bkf::Stricmp(entry.name.c_str(), playerName) == 0) {
            if (++entry.count == 10) {
                Award(76);
            }
            return;
        }
    }
    // Reached just when no entry matched, which keeps names unique. The entry starts at 1, so the
    // tenth call for the same name awards.
    m_killHistory.push_back({1, playerName});
}

void CPlayerStats::TriggerAchievement77() {
    if (CanTrigger(77)) {
        Award(77);
    }
}

void CPlayerStats::TriggerAchievement79() {
    if (CanTrigger(79)) {
        Award(79);
    }
}

void CPlayerStats::TriggerAchievement81() {
    if (CanTrigger(81) && ++m_achievement81Count == 5) {
        Award(81);
    }
}

void CPlayerStats::TriggerAchievement82() {
    if (CanTrigger(82)) {
        Award(82);
    }
}

void CPlayerStats::TriggerAchievement84() {
    if (!CanTrigger(84)) {
        return;
    }
    // Persistent: the profile may hand it any value, so it wraps rather than overflows.
    m_achievement84Count = static_cast<int32_t>(static_cast<uint32_t>(m_achievement84Count) + 1u);
    // Equality means that just the step from 9 to 10 awards.
    if (m_achievement84Count == 10) {
        Award(84);
    }
}

void CPlayerStats::TriggerAchievement85() {
    if (CanTrigger(85)) {
        Award(85);
    }
}

void CPlayerStats::TriggerAchievement86() {
    if (CanTrigger(86)) {
        Award(86);
    }
}

void CPlayerStats::TriggerAchievement87() {
    if (CanTrigger(87) && ++m_achievement87Count == 5) {
        Award(87);
    }
}

void CPlayerStats::TriggerAchievement94() {
    if (CanTrigger(94)) {
        Award(94);
    }
}

// --- Last two standing -----------------------------------------------------------------------------------

void CPlayerStats::TestLastTwoStanding() {
    // The session is dereferenced without a test, so callers must make sure that one exists.
    GameMpManager* session = GameMpManager::Get();
    const MpPlayer* me = session->GetMyMpPlayer();
    if (IsAchieved(80) || me == nullptr) {
        return;
    }
    int32_t teamPlayers = 0;
    int32_t deadPlayers = 0;
    for (const MpPlayer& player : session->GetPlayers()) {
        if (player.active && player.team == me->team) {
            ++teamPlayers;
            deadPlayers += player.dead ? 1 : 0;
        }
    }
    if (!m_lastTwoStanding) {
        // Exactly two of the team are alive; with nobody dead at all the award comes at once.
        if (teamPlayers - 2 == deadPlayers) {
            m_lastTwoStanding = true;
            if (deadPlayers == 0) {
                Award(80);
            }
        }
    } else if (deadPlayers == 0) {
        Award(80);
    }
}

void CPlayerStats::ClearLastTwoStanding(int32_t playerA, int32_t playerB) {
    GameMpManager* session = GameMpManager::Get();
    const MpPlayer* me = session != nullptr ? session->GetMyMpPlayer() : nullptr;
    if (me == nullptr) {
        return;
    }
    const int32_t myId = session->GetMyPlayerId();
    const MpPlayer* other = session->FindPlayer(playerB);
    // A team member as playerB ends the run unless playerA is the local player. The local player
    // as playerB ends it whoever playerA is, even when the lookup found nobody.
    if ((other != nullptr && other->team == me->team && myId != playerA) || playerB == myId) {
        m_lastTwoStanding = false;
    }
}

// --- Shot accuracy ---------------------------------------------------------------------------------------

void CPlayerStats::BeginVolley(int32_t playerId) {
    GameMpManager* session = HostedSession();
    if (session == nullptr) {
        return;
    }
    // The volley is counted at its start, whereas EndShot adds at most one hit for it at its end.
    if (MpPlayer* player = session->FindPlayer(playerId)) {
        ++player->volleyCount;
    }
    // Shots of an earlier volley that never reached EndVolley are dropped here.
    m_shotIds.clear();
    // The number is static, so volleys keep distinct ids even across instances; -1 is left to mean
    // no volley.
    m_volleyId = s_volleyNumber++;
    m_volleyPlayer = playerId;
    m_recording = true;
}

int32_t CPlayerStats::AddShot(int32_t shotId) {
    if (HostedSession() == nullptr || !m_recording) {
        return -1;
    }
    m_shotIds.push_back(shotId);
    return m_volleyId;
}

void CPlayerStats::EndVolley() {
    if (HostedSession() == nullptr || !m_recording) {
        return;
    }
    // The shot list is copied, which frees the member for the next volley. RecordHit and EndShot
    // search the pending list alone, so they find a volley from this point on.
    m_pendingVolleys.push_back({m_volleyId, m_volleyPlayer, m_shotIds, {}});
    m_recording = false;
}

void CPlayerStats::RecordHit(const TDamageInfo& damage) {
    if (HostedSession() == nullptr || damage.source == nullptr) {
        return;
    }
    const auto* projectile =
        static_cast<const CProjectileComponent*>(damage.source->GetComponent(COMPONENT_PROJECTILE));
    if (projectile == nullptr || projectile->GetVolleyId() == -1) {
        return;
    }
    for (SPendingVolley& volley : m_pendingVolleys) {
        if (volley.volleyId == projectile->GetVolleyId()) {
            // The damage is stored as a copy, and EndShot asks just whether the list is empty.
            volley.damages.push_back(damage);
        }
    }
}

void CPlayerStats::EndShot(int32_t volleyId, int32_t shotId) {
    GameMpManager* session = HostedSession();
    if (session == nullptr || volleyId == -1) {
        return;
    }
    for (auto volley = m_pendingVolleys.begin(); volley != m_pendingVolleys.end();) {
        if (volley->volleyId != volleyId) {
            ++volley;
            continue;
        }
        // With shots 11, 12 and 13, the ends of 11 and 12 leave the volley pending and the end of
        // 13 settles it. An unknown shot id removes nothing.
        volley->shotIds.remove(shotId);
        if (!volley->shotIds.empty()) {
            ++volley;
            continue;
        }
        // The volley's last shot ended: it hit when any of its shots did damage.
        if (!volley->damages.empty() && session->IsPlayerActive(volley->playerId)) {
            // Several damages still make one hit. The activity test above comes first so that a
            // player who has left is not looked up.
            ++session->GetPlayer(volley->playerId).hitCount;
            session->UpdateAccuracy(volley->playerId, false);
        }
        // Erasing returns the next element, so this branch must not advance the iterator itself.
        volley = m_pendingVolleys.erase(volley);
    }
}
