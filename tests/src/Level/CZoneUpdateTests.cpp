// The level's per-frame passes over its zones: the pre-update that loads and unloads the objects' nodes,
// the four update passes with the player side in pass 4 and the objects outside zones; arrivals and
// departures, and objects and zones that go while the other still lists or names them.
#include "Events/GlobalEventManager.h"
#include "Level/CGameObjectPool.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Player/CGameCamera.h"
#include "Player/PlayerComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs "<object id>.<call>" for the passes and the node messages it hears.
class PassProbe : public IComponent {
public:
    PassProbe(CGameObject* owner, Log& log) : IComponent(owner), m_log(log) {}
    // A listener needs a type id of its own.
    int32_t GetTypeId() const override { return 3; }
    void PreUpdate() override { Note("pre"); }
    void Update(int elapsedMs) override { Note("update" + std::to_string(elapsedMs)); }
    void OnMessage(int message, void* /*parameter*/) override {
        // Other messages are dropped, so the expected logs list only loading (24) and unloading
        // (25).
        if (message == CGameObject::MSG_LOAD_SCENE_NODE || message == CGameObject::MSG_UNLOAD_SCENE_NODE) {
            Note("message" + std::to_string(message));
        }
    }

private:
    // The id is read at the time of the call, so the probe may be attached before or after its
    // owner gets one.
    void Note(const std::string& call) { m_log.push_back(std::to_string(GetOwner()->GetId()) + "." + call); }
    Log& m_log;
};

// The player behaviour's late step and camera follow, logged.
class PlayerProbe : public PlayerComponent {
public:
    PlayerProbe(CGameObject* owner, Log& log) : PlayerComponent(owner), m_log(log) {}
    // Replaces the real late step, so the test sees the call and its arguments, as in "late20,1",
    // without any player logic running.
    void LateUpdate(int elapsedMs, int flag) override {
        m_log.push_back("late" + std::to_string(elapsedMs) + "," + std::to_string(flag));
    }
    void UpdateCameraFollow(int elapsedMs) override { m_log.push_back("follow" + std::to_string(elapsedMs)); }

private:
    Log& m_log;
};

// A behaviour of the player that only has a type id and an enabled flag (a jeep, a mounted gun, a cinematic).
class RideMark : public IComponent {
public:
    RideMark(CGameObject* owner, int32_t typeId) : IComponent(owner), m_typeId(typeId) {}
    // The id is given per instance, which lets one class stand for any of the behaviours that the
    // zone pass looks up by type.
    int32_t GetTypeId() const override { return m_typeId; }
    void Update(int /*elapsedMs*/) override {}

private:
    int32_t m_typeId;
};

// The fixture owns the plain objects and the level owns the zone and the player. Probes write into
// one shared log, so the order of its entries is the order of calls across all objects.
class ZoneUpdateTest : public ::testing::Test {
protected:
    // The body runs after all members are constructed, so the level is ready to take over the
    // zone, which is therefore not deleted here.
    ZoneUpdateTest() { level.GetZoneManager()->AddZone(&zone); }

    // An active object with a probe, in the zone (applied at the zone's next pre-update) when one is given.
    CGameObject* AddObject(int32_t id, int32_t pass, CZone* zone) {
        objects.push_back(std::make_unique<CGameObject>(1));
        CGameObject* object = objects.back().get();
        object->SetId(id);
        object->SetUpdatePass(pass);
        auto* probe = new PassProbe(object, log);
        object->AddComponent(probe);
        // Being a component brings the probe the pre-update and update calls; the node messages
        // reach it only as a listener.
        object->AddMessageListener(probe);
        object->SetActive(true);
        if (zone != nullptr) {
            zone->AddObject(object);
        }
        return object;
    }
    // Hands an object of the test over to the level as its player.
    void MakePlayer(CGameObject* object) {
        // The moved-out slot stays in the list as a null pointer, so the object has one owner and
        // later calls simply pass over that slot.
        for (std::unique_ptr<CGameObject>& owned : objects) {
            if (owned.get() == object) {
                level.SetPlayer(std::move(owned));
            }
        }
    }

    GlobalEventManager global;
    CLevel level;
    // The level's.
    CZone& zone = *new CZone;
    Log log;
    std::vector<std::unique_ptr<CGameObject>> objects;
};

TEST_F(ZoneUpdateTest, AnActiveZoneLoadsOnceAndRunsItsPassesLastToFirst) {
    AddObject(1, 4, &zone);
    AddObject(2, 1, &zone);
    AddObject(3, 4, &zone);
    MakePlayer(AddObject(9, 8, nullptr));
    CGameObject* outside = AddObject(7, 4, nullptr);
    level.GetZoneManager()->AddGlobalObject(outside);

    // One reference is enough to make the zone active; the arrivals queued above are applied in
    // the update that follows.
    zone.AddActiveRef();
    level.Update(40);
    // Load messages go in list order, pre-updates and updates from last to first. Object 2 is in
    // pass 1 and so updates before 3 and 1 of pass 4. The player, although set to pass 8, still
    // comes before the outside object 7.
    EXPECT_EQ(log, (Log{"1.message24", "2.message24", "3.message24", "3.pre", "2.pre", "1.pre", "7.pre", "9.pre",
                        "2.update40", "3.update40", "1.update40", "9.update40", "7.update40"}));
    EXPECT_EQ(level.GetLevelTime(), 40);

    log.clear();
    level.Update(20); // loaded already: no second load
    EXPECT_EQ(log.front(), "3.pre");

    log.clear();
    // Drops the only reference, so the next update finds the zone inactive.
    zone.ReleaseActiveRef();
    level.Update(20); // gone inactive: unloaded once, its objects stand still
    EXPECT_EQ(log, (Log{"1.message25", "2.message25", "3.message25", "7.pre", "9.pre", "9.update20", "7.update20"}));
    log.clear();
    level.Update(20);
    // The unload messages aren't repeated. Objects outside the zone go on as before.
    EXPECT_EQ(log, (Log{"7.pre", "9.pre", "9.update20", "7.update20"}));
}

TEST_F(ZoneUpdateTest, InactiveObjectsInZonesAreNotUpdated) {
    zone.AddActiveRef();
    AddObject(1, 4, &zone)->SetActive(false);
    AddObject(3, 4, &zone);

    // Applies the queued arrivals and loads the zone, which logs calls of its own; the log is
    // cleared after it so that only the update is compared.
    zone.PreUpdate(0);
    log.clear();
    zone.Update(16, 4);
    EXPECT_EQ(log, (Log{"3.update16"}));
}

TEST_F(ZoneUpdateTest, AnObjectThatChangesItsPassRunsInTheNewPassAtOnce) {
    zone.AddActiveRef();
    CGameObject* object = AddObject(1, 4, nullptr);
    object->SetZone(&zone);
    zone.PreUpdate(0);
    log.clear();
    zone.Update(16, 2);
    EXPECT_TRUE(log.empty()) << "no object of the zone runs in pass 2";

    // Between two pre-updates, and while the zone sleeps and wakes again.
    object->SetUpdatePass(2);
    // No pre-update runs after the change, so the zone must go by the object's present pass and
    // not by a grouping made earlier.
    zone.Update(16, 2);
    EXPECT_EQ(log, (Log{"1.update16"}));
    zone.ReleaseActiveRef();
    // With no reference left, this pre-update puts the zone to sleep; the next change of pass
    // happens while it isn't being updated.
    zone.PreUpdate(0);
    object->SetUpdatePass(8);
    zone.AddActiveRef();
    log.clear();
    zone.PreUpdate(0);
    zone.Update(16, 8);
    // The former pass must now yield nothing; a second update entry here would mean that the
    // object is still listed under pass 2.
    zone.Update(16, 2);
    EXPECT_EQ(log, (Log{"1.message24", "1.pre", "1.update16"}));
}

TEST_F(ZoneUpdateTest, TheNearestActiveLightIsTheFirstOfEquallyNearOnes) {
    CGameObject* far = AddObject(1, 4, nullptr);
    CGameObject* nearA = AddObject(2, 4, nullptr);
    CGameObject* nearB = AddObject(3, 4, nullptr);
    CGameObject* off = AddObject(4, 4, nullptr);
    CGameObject* target = AddObject(5, 4, nullptr);
    far->SetPosition({10, 0, 0});
    nearA->SetPosition({0, 2, 0});
    nearB->SetPosition({0, -2, 0});
    // The closest of the four at distance 1, but switched off below, so it must not be picked.
    off->SetPosition({0, 1, 0});
    off->SetActive(false);
    EXPECT_EQ(zone.FindNearestLight(*target), nullptr);
    // Lights are listed at once, with no pending step. Their order decides between the two at
    // distance 2: the earlier one wins until it is switched off.
    for (CGameObject* light : {far, nearA, nearB, off}) {
        zone.AddLight(light);
    }
    EXPECT_EQ(zone.FindNearestLight(*target), nearA);
    nearA->SetActive(false);
    EXPECT_EQ(zone.FindNearestLight(*target), nearB);
}

TEST_F(ZoneUpdateTest, AnArrivalAndADepartureBeforeTheApplyCancel) {
    CGameObject* resident = AddObject(1, 4, &zone);
    // Makes the resident a real member first, so that its removal below is a true departure and
    // not the end of a queued arrival.
    zone.ApplyPendingObjects();
    CGameObject* visitor = AddObject(2, 4, nullptr);

    zone.RemoveObject(resident); // removed, then added again: stays, once
    zone.AddObject(resident);
    zone.AddObject(visitor); // added, then removed again: never arrives
    zone.RemoveObject(visitor);
    zone.ApplyPendingObjects();
    EXPECT_EQ(zone.GetObjects(), std::vector<CGameObject*>{resident});
    EXPECT_TRUE(zone.GetPendingAdditions().empty());
    EXPECT_TRUE(zone.GetPendingRemovals().empty());
}

TEST_F(ZoneUpdateTest, ThePlayerSideRunsAfterPassFoursZonesAsItsBehavioursAllow) {
    struct Case {
        const char* name;
        bool playerEnabled;
        bool jetpack;
        bool mountedGun;
        bool jeep;
        bool cinematic;
        Log sideCalls;
    };
    // Jetpack flight stops the late step, and so does a disabled player behaviour, unless a
    // mounted gun is enabled. The camera follow runs except in a jeep or a cinematic. The two
    // conditions are independent of each other.
    const Case cases[] = {
        {"on foot", true, false, false, false, false, {"late20,1", "follow20"}},
        {"flying the jetpack", true, true, false, false, false, {"follow20"}},
        {"on a mounted gun", false, false, true, false, false, {"late20,1", "follow20"}},
        {"behaviour off", false, false, false, false, false, {"follow20"}},
        {"driving a jeep", true, false, false, true, false, {"late20,1"}},
        {"in a cinematic", true, false, false, false, true, {"late20,1"}},
    };
    AddObject(1, 4, &zone);
    // An object of pass 8 marks the end of pass 4: the player side has to be logged before it.
    AddObject(2, 8, &zone);
    zone.AddActiveRef();
    auto camera = std::make_unique<CGameCamera>();
    camera->SetId(6);
    camera->AddComponent(new PassProbe(camera.get(), log));
    camera->SetActive(true);
    level.SetCamera(std::move(camera));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case replaces the one before, so no behaviour or flag carries
        // over.
        CGameObject* player = AddObject(9, 4, nullptr);
        auto* behaviour = new PlayerProbe(player, log);
        player->AddComponent(behaviour);
        behaviour->SetEnabled(c.playerEnabled);
        behaviour->SetMovementState(c.jetpack ? PlayerComponent::kJetpackFlight : 0);
        // All three behaviours are attached in every case and differ only in the enabled flag, so
        // their mere presence must not count.
        for (const auto& [typeId, on] :
             {std::pair{COMPONENT_PLAYER_MACHINE_GUN, c.mountedGun}, std::pair{COMPONENT_PLAYER_JEEP, c.jeep},
              std::pair{COMPONENT_PLAYER_CINEMATIC, c.cinematic}}) {
            auto* ride = new RideMark(player, typeId);
            ride->SetEnabled(on);
            player->AddComponent(ride);
        }
        MakePlayer(player);
        level.GetZoneManager()->PreUpdate(0);
        log.clear();
        level.GetZoneManager()->Update(20);
        // Zone object 1 of pass 4 comes first, then the player and the camera, then the late step
        // and the follow as the case allows, and last object 2 of pass 8.
        Log expected = {"1.update20", "9.update20", "6.update20"};
        expected.insert(expected.end(), c.sideCalls.begin(), c.sideCalls.end());
        expected.push_back("2.update20");
        EXPECT_EQ(log, expected);
    }
}

TEST_F(ZoneUpdateTest, AnObjectDestroyedWhileQueuedLeavesEveryZoneAtOnce) {
    auto& other = *new CZone;
    level.GetZoneManager()->AddZone(&other);
    zone.AddActiveRef();
    other.AddActiveRef();
    auto queued = std::make_unique<CGameObject>(1);
    queued->SetZone(&zone);
    auto moving = std::make_unique<CGameObject>(1);
    moving->SetZone(&zone);
    // Both objects become members here. Afterwards one stays a plain member, while the other is at
    // once a departing member, an arrival elsewhere and a light.
    zone.ApplyPendingObjects();
    moving->SetZone(&other); // a departure queued here, an arrival there
    zone.AddLight(moving.get());

    // Destruction alone has to clear each of these lists. No apply runs before the checks, so a
    // pointer left behind would show up in them.
    queued.reset();
    moving.reset();
    EXPECT_TRUE(zone.GetPendingAdditions().empty());
    EXPECT_TRUE(zone.GetPendingRemovals().empty());
    EXPECT_TRUE(zone.GetObjects().empty());
    EXPECT_TRUE(zone.GetLights().empty());
    EXPECT_TRUE(other.GetPendingAdditions().empty());
    level.Update(16); // walks nothing that went
    EXPECT_TRUE(other.GetObjects().empty());
}

TEST_F(ZoneUpdateTest, AZoneTornDownLeavesItsPooledObjectAndThePlayerAliveWithoutAZone) {
    auto& doomed = *new CZone;
    level.GetZoneManager()->AddZone(&doomed);
    doomed.AddActiveRef();
    CGameObjectPool pool(nullptr, 5, -1);
    CGameObject* pooled = AddObject(1, 4, nullptr);
    // An owning pool tells the zone that the object isn't its to delete.
    pooled->SetOwningPool(&pool);
    pooled->SetZone(&doomed);
    CGameObject* player = AddObject(9, 4, nullptr);
    player->AddComponent(new PlayerComponent(player));
    player->SetZone(&doomed);
    player->SetKeepsZoneActive(true);
    MakePlayer(player);
    // Neither pooled nor the player, and held by no other owner, so this one goes with the zone.
    auto* owned = new CGameObject(1);
    owned->AddComponent(new PassProbe(owned, log));
    owned->SetZone(&doomed);
    level.Update(16);
    // Three objects were given the zone but two are listed: the player knows its zone without
    // being in the zone's object list.
    ASSERT_EQ(doomed.GetObjects().size(), 2u);

    // The zone has to sign off from the level's zone list and from the survivors, since all of
    // them would otherwise keep a pointer to it.
    delete &doomed;
    EXPECT_EQ(level.GetZoneManager()->GetZones(), std::vector<CZone*>{&zone});
    EXPECT_EQ(pooled->GetZone(), nullptr);
    EXPECT_EQ(player->GetZone(), nullptr);
    // The request to keep the zone active ends with the zone, so it can't carry over to the next
    // one the player enters.
    EXPECT_FALSE(player->KeepsZoneActive());
    level.Update(16); // the player and the pooled object still run; nothing reaches the zone
    pooled->SetZone(&zone);
    // The remaining zone holds no active reference, yet its queued arrival is applied, so a
    // sleeping zone still takes objects in.
    level.Update(16);
    EXPECT_EQ(zone.GetObjects(), std::vector<CGameObject*>{pooled});
}

} // namespace
