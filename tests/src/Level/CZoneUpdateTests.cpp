// The level's per-frame passes over its zones: the pre-update that loads and unloads the objects' nodes,
// the four update passes with the player in pass 4 and the objects outside zones.
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponent.h"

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
        if (message == CGameObject::MSG_LOAD_SCENE_NODE || message == CGameObject::MSG_UNLOAD_SCENE_NODE) {
            Note("message" + std::to_string(message));
        }
    }

private:
    void Note(const std::string& call) { m_log.push_back(std::to_string(GetOwner()->GetId()) + "." + call); }
    Log& m_log;
};

class ZoneUpdateTest : public ::testing::Test {
protected:
    // An active object with a probe, in the zone (applied at the zone's next pre-update) when one is given.
    CGameObject* AddObject(int32_t id, int32_t pass, CZone* zone) {
        objects.push_back(std::make_unique<CGameObject>(1));
        CGameObject* object = objects.back().get();
        object->SetId(id);
        object->SetUpdatePass(pass);
        auto* probe = new PassProbe(object, log);
        object->AddComponent(probe);
        object->AddMessageListener(probe);
        object->SetActive(true);
        if (zone != nullptr) {
            zone->AddObject(object);
        }
        return object;
    }
    // Hands an object of the test over to the level as its player.
    void MakePlayer(CGameObject* object) {
        for (std::unique_ptr<CGameObject>& owned : objects) {
            if (owned.get() == object) {
                level.SetPlayer(std::move(owned));
            }
        }
    }

    GlobalEventManager global;
    CLevel level;
    CZone zone;
    Log log;
    std::vector<std::unique_ptr<CGameObject>> objects;
};

TEST_F(ZoneUpdateTest, AnActiveZoneLoadsOnceAndRunsItsPassesLastToFirst) {
    level.GetZoneManager()->AddZone(&zone);
    AddObject(1, 4, &zone);
    AddObject(2, 1, &zone);
    AddObject(3, 4, &zone);
    MakePlayer(AddObject(9, 8, nullptr));
    CGameObject* outside = AddObject(7, 4, nullptr);
    level.GetZoneManager()->AddOutsideObject(outside);

    zone.AddActiveRef();
    level.Update(40);
    EXPECT_EQ(log, (Log{"1.message24", "2.message24", "3.message24", "3.pre", "2.pre", "1.pre", "7.pre", "9.pre",
                        "2.update40", "3.update40", "1.update40", "9.update40", "7.update40"}));
    EXPECT_EQ(level.GetLevelTime(), 40);

    log.clear();
    level.Update(20); // loaded already: no second load
    EXPECT_EQ(log.front(), "3.pre");

    log.clear();
    zone.ReleaseActiveRef();
    level.Update(20); // gone inactive: unloaded once, its objects stand still
    EXPECT_EQ(log, (Log{"1.message25", "2.message25", "3.message25", "7.pre", "9.pre", "9.update20", "7.update20"}));
    log.clear();
    level.Update(20);
    EXPECT_EQ(log, (Log{"7.pre", "9.pre", "9.update20", "7.update20"}));
}

TEST_F(ZoneUpdateTest, InactiveObjectsInZonesAreNotUpdated) {
    level.GetZoneManager()->AddZone(&zone);
    zone.AddActiveRef();
    AddObject(1, 4, &zone)->SetActive(false);
    AddObject(3, 4, &zone);

    zone.PreUpdate(0);
    log.clear();
    zone.Update(16, 4);
    EXPECT_EQ(log, (Log{"3.update16"}));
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
    off->SetPosition({0, 1, 0});
    off->SetActive(false);
    EXPECT_EQ(zone.FindNearestLight(*target), nullptr);
    for (CGameObject* light : {far, nearA, nearB, off}) {
        zone.AddLight(light);
    }
    EXPECT_EQ(zone.FindNearestLight(*target), nearA);
    nearA->SetActive(false);
    EXPECT_EQ(zone.FindNearestLight(*target), nearB);
}

} // namespace
