/*
 * Chooses where a participant enters a multiplayer match and returns the spawn point's id, or -1
 * when there is none. ChooseSpawnPoint gathers the points of all zones, filters them by the
 * match's mode and by who or what stands nearby, and then picks at random, in some modes near an
 * ally. PickTeamSpawnPoint looks only at the enabled flag and the team, so it does not depend on
 * where anybody stands. Both read the zones and the session without changing them.
 */
#include "Level/CLevel.h"

#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Math/CapsuleTests.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

#include <array>
#include <limits>

namespace {

// A spawn point that passed the tests.
struct TSpawn {
    int32_t id;
    vantor::core::vector3df position;
    float distance;
};

// Without any candidate every spawn point is taken, zone by zone; a zone stops adding once the list holds this
// many, so every later zone still adds its first.
constexpr size_t kFallbackListSize = 12;
// Keep-away distances from opponents: mode 7, modes 3 and 4, the others; and from teammates in team modes.
constexpr float kOpponentDistanceCoop = 1.0f;
constexpr float kOpponentDistanceTeamBases = 5.0f;
constexpr float kOpponentDistance = 10.0f;
constexpr float kTeammateDistance = 3.0f;

// Also covers a handle that no longer leads to an object; neither that nor a dead vehicle or mech
// blocks a spawn point.
bool IsLiving(const CGameObject* object) {
    return object != nullptr && !object->IsDead();
}

// Every test of a spawn point for the participant in slot a but the mode-independent enabled flag.
bool PassesSpawnTests(const GameMpManager& session, int32_t a, const CSpawnPointObject& point, float radius) {
    const int32_t mode = session.GetGameMode();
    const std::vector<MpPlayer>& players = session.GetPlayers();
    // The index is not checked here; ChooseSpawnPoint has already compared it with the size of the
    // player list.
    const MpPlayer& self = players[static_cast<size_t>(a)];
    const int32_t team = point.GetTeam();
    // These modes use only the points that belong to no team, which carry team 0.
    if ((mode == 0 || mode == 1 || mode == 2 || mode == 5) && team != 0) {
        return false;
    }
    // Keeps a participant from returning to the point used last, except in mode 7.
    if (mode != 7 && point.GetId() == self.lastSpawnPointId) {
        return false;
    }
    if ((mode == 3 || mode == 4) && team != self.team) {
        return false;
    }
    // In mode 7 a point's team is a slot number plus one: slot 0 may use points of team 0 and team
    // 1, slot 1 those of team 0 and team 2.
    if (mode == 7 && team != 0 && team != a + 1) {
        return false;
    }
    const bool teamMode = session.IsTeamGameMode();
    const float keepAway = mode == 7                  ? kOpponentDistanceCoop
                           : (mode == 3 || mode == 4) ? kOpponentDistanceTeamBases
                                                      : kOpponentDistance;
    const vantor::core::vector3df& at = point.GetPosition();
    for (size_t i = 0; i < players.size(); ++i) {
        const MpPlayer& other = players[i];
        if (static_cast<int32_t>(i) == a || !session.IsPlayerActive(static_cast<int32_t>(i)) ||
            other.gameObject == nullptr) {
            continue;
        }
        const float distance = other.gameObject->GetPosition().getDistanceFrom(at);
        // Outside the team modes everyone counts as an opponent, even with an equal team number.
        // At a keep-away of 5, an opponent 4 units off rejects the point, while a teammate at that
        // distance does not, being beyond 3.
        const bool teammate = teamMode && other.team == self.team;
        if (!teammate && distance < keepAway) {
            return false;
        }
        if (teammate && distance < kTeammateDistance) {
            return false;
        }
    }
    for (const ObjectHandle& handle : session.GetVehicles()) {
        const CGameObject* vehicle = handle.Get();
        if (!IsLiving(vehicle)) {
            continue;
        }
        // Two spheres overlap when their centres are closer than the sum of their radii; comparing
        // squares saves the root. Radii of 3 and 1 reject a point whose squared distance is below
        // 16, and exactly touching still passes.
        const float reach = vehicle->GetCollisionRadius() + radius;
        if (reach * reach > vehicle->GetPosition().getDistanceFromSQ(at)) {
            return false;
        }
    }
    for (const ObjectHandle& handle : session.GetMechs()) {
        const CGameObject* mech = handle.Get();
        if (!IsLiving(mech)) {
            continue;
        }
        // The X scale stands for the whole figure. The capsule's axis rises from the mech's
        // position along Y: height 4 and radius 1 at scale 2 give an axis of 8 and a radius of 2.
        const float scale = mech->GetScale().X;
        SCapsule capsule;
        capsule.start = mech->GetPosition();
        capsule.end = capsule.start + vantor::core::vector3df(0.0f, mech->GetCollisionHeight() * scale, 0.0f);
        capsule.radius = mech->GetCollisionRadius() * scale;
        if (TestCapsuleSphere(capsule, SSphere{at, radius})) {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t CLevel::ChooseSpawnPoint(int32_t playerIndex) const {
    GameMpManager* session = GameMpManager::Get();
    // Besides guarding the index, this ensures that the list has a first player for front() below.
    if (session == nullptr || playerIndex < 0 || static_cast<size_t>(playerIndex) >= session->GetPlayers().size()) {
        return -1;
    }
    const std::vector<MpPlayer>& players = session->GetPlayers();
    const CGameObject* first = players.front().gameObject;
    // The first player's radius stands in for every participant's size, and without an object the
    // tests use a radius of 0.
    const float radius = first != nullptr ? first->GetCollisionRadius() : 0.0f;

    std::vector<TSpawn> candidates;
    for (const CZone* zone : m_zoneManager.GetZones()) {
        for (const CSpawnPointObject* point : zone->GetSpawnPoints()) {
            if (point->IsActive() && PassesSpawnTests(*session, playerIndex, *point, radius)) {
                candidates.push_back({point->GetId(), point->GetPosition(), std::numeric_limits<float>::max()});
            }
        }
    }
    // This list ignores the enabled flag and every test, so a disabled or occupied point can be
    // returned rather than none.
    if (candidates.empty()) {
        for (const CZone* zone : m_zoneManager.GetZones()) {
            for (const CSpawnPointObject* point : zone->GetSpawnPoints()) {
                candidates.push_back({point->GetId(), point->GetPosition(), std::numeric_limits<float>::max()});
                // The break leaves only the current zone. Zones of 10, 5 and 5 points add 10, then
                // 2, then 1, which makes 13 entries.
                if (candidates.size() >= kFallbackListSize) {
                    break;
                }
            }
        }
    }
    if (candidates.empty()) {
        return -1;
    }
    // The upper bound has to be exclusive, since the result is used as an index. It is drawn
    // before the ally branch, so a call that ends near an ally draws twice.
    const int r = RandomRange(0, static_cast<int>(candidates.size()));

    const int32_t mode = session->GetGameMode();
    if ((session->IsTeamGameMode() && mode != 3) || mode == 7) {
        // The candidate nearest to each other living ally (teammates; in mode 7 everyone).
        std::vector<int32_t> nearTeammates;
        const int32_t team = players[static_cast<size_t>(playerIndex)].team;
        for (size_t i = 0; i < players.size(); ++i) {
            const MpPlayer& other = players[i];
            if (static_cast<int32_t>(i) == playerIndex || !session->IsPlayerActive(static_cast<int32_t>(i)) ||
                other.gameObject == nullptr || (mode != 7 && other.team != team)) {
                continue;
            }
            const vantor::core::vector3df& at = other.gameObject->GetPosition();
            // The strict comparison keeps the earlier candidate when two are equally near.
            const TSpawn* nearest = &candidates.front();
            for (const TSpawn& candidate : candidates) {
                if (candidate.position.getDistanceFromSQ(at) < nearest->position.getDistanceFromSQ(at)) {
                    nearest = &candidate;
                }
            }
            // A candidate is entered once per ally, so one that is nearest to several is likelier:
            // with two allies nearest to point 4 and one to point 9, point 4 has two chances in
            // three.
            nearTeammates.push_back(nearest->id);
        }
        // Without an ally the random candidate drawn above is used.
        if (!nearTeammates.empty()) {
            return nearTeammates[static_cast<size_t>(RandomRange(0, static_cast<int>(nearTeammates.size())))];
        }
    }
    return candidates[static_cast<size_t>(r)].id;
}

int32_t CLevel::PickTeamSpawnPoint(int32_t team) const {
    const GameMpManager* session = GameMpManager::Get();
    // Without a session the mode counts as 0, which puts all enabled points in one list.
    const int32_t mode = session != nullptr ? session->GetGameMode() : 0;
    const bool byTeam = mode == 3 || mode == 4 || mode == 7;
    // Every enabled spawn point goes into its team's list (one list outside the team modes); a spawn point of
    // a team outside 0 to 2 goes in none.
    std::array<std::vector<int32_t>, 3> lists;
    for (const CZone* zone : m_zoneManager.GetZones()) {
        for (const CSpawnPointObject* point : zone->GetSpawnPoints()) {
            if (!point->IsActive()) {
                continue;
            }
            const int32_t list = byTeam ? point->GetTeam() : 0;
            if (list >= 0 && list < static_cast<int32_t>(lists.size())) {
                lists[static_cast<size_t>(list)].push_back(point->GetId());
            }
        }
    }
    // Mode 7 ignores the team argument and uses the local player's slot: slot 0 reads list 1, and
    // slot 2 would need list 3, which does not exist, so the answer is -1. An empty list gives -1
    // too, with no fallback to the points of team 0.
    const int32_t wanted = mode == 7 ? (session != nullptr ? session->GetMyPlayerId() + 1 : 0) : byTeam ? team : 0;
    if (wanted < 0 || wanted >= static_cast<int32_t>(lists.size()) || lists[static_cast<size_t>(wanted)].empty()) {
        return -1;
    }
    const std::vector<int32_t>& ids = lists[static_cast<size_t>(wanted)];
    // The first point in zone order is taken without a draw, so the same level gives the same
    // point each time.
    if (mode == 7) {
        return ids.front();
    }
    return ids[static_cast<size_t>(RandomRange(0, static_cast<int>(ids.size())))];
}
