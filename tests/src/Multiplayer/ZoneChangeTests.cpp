// Zone changes between devices (message 107 and its wrapping sequence) and the level's visibility zones, which
// send the positions of players who cannot see each other less often.
#include "Level/CZone.h"
#include "Multiplayer/CMPVisibilityComponent.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentMPVisibility.h"

#include "tests/src/Multiplayer/DeathMessageDecoder.h"
#include "tests/src/Multiplayer/ForwardingHost.h"
#include "tests/src/Objects/ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tests::Bytes;
using vantor::core::vector3df;

// Drives the host through raw zone change messages and checks which ones move an object, what is
// passed on to the other players and which sequence is kept. The message is eight bytes with the
// zone id high byte first, so zone 22 from player 0 for object 4 reads 107, 0, 4, 0, 0, 0, 22 and
// then the sequence. The fixture puts three player objects in one zone, and a test either feeds
// messages in or makes the host send its own. The last two tests leave messages aside: they build
// visibility boxes and check which recorded positions count as hidden from each other.
Bytes ZoneChange(uint8_t player, uint8_t object, int32_t zone, uint8_t sequence) {
    const auto id = static_cast<uint32_t>(zone);
    return {GameMpManager::kMessageZoneChange, player, object, static_cast<uint8_t>(id >> 24),
            static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), sequence};
}

class ZoneChangeTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterMultiplayerComponents();
        first.SetId(21);
        second.SetId(22);
        level.GetZoneManager()->AddZone(&first);
        level.GetZoneManager()->AddZone(&second);
        for (CGameObject*& player : players) {
            player = &MakeObject(42);
            player->ChangeZone(&first);
        }
        NewHost();
    }
    // The player objects leave their zones first, while the host and the level still exist; the
    // host goes before the base fixture takes the world down.
    void TearDown() override {
        for (CGameObject* player : players) {
            player->ChangeZone(nullptr);
        }
        host.reset();
        ComponentWorldTest::TearDown();
    }
    // A host whose players 0, 1 and 3 have their objects in the first zone.
    void NewHost() {
        host = std::make_unique<tests::ForwardingHost>();
        for (int i = 0; i < 3; ++i) {
            // An earlier case may have left a player in the second zone, so the start zone is set
            // again each time a host is made.
            players[i]->ChangeZone(&first);
            // Index and player number differ: the third object belongs to player 3, and no object
            // is set here for player 2.
            host->GetPlayer(kSlots[i]).gameObject = players[i];
        }
    }
    // Works only for players 0, 1 and 3, whose object NewHost has set.
    CGameObject& ObjectOf(int32_t slot) { return *host->GetPlayer(slot).gameObject; }
    // A box of the given size standing at the point, turned about z, with its visibility lists.
    CMPVisibilityComponent* VisibilityZone(int32_t id, const vector3df& at, const vector3df& size, float yaw = 0.0f,
                                           std::vector<int32_t> invisible = {}, std::vector<int32_t> visible = {}) {
        CGameObject& object = MakeObject(60);
        object.SetId(id);
        object.SetPosition(at);
        object.SetRotation(0.0f, 0.0f, yaw);
        CComponentBuiltinBox& box = Keep(CComponentBuiltinBox{});
        box.sizeX = size.X;
        box.sizeY = size.Y;
        box.height = size.Z;
        // The box goes on before the visibility component and its Init, whose half extents come
        // from these sizes: 2 by 2 by 3 gives 1, 1 and 1.5.
        AddComponent(object, CMPVisibilityComponent::kBoxTypeId, &box);
        CComponentMPVisibility& lists = Keep(CComponentMPVisibility{});
        // The first list of the record holds the hidden zones, the second the visible ones;
        // swapping them would turn the result round.
        for (const int32_t zone : invisible) {
            lists.zones.push_back({zone});
        }
        for (const int32_t zone : visible) {
            lists.zones2.push_back({zone});
        }
        auto* zone = AddComponent<CMPVisibilityComponent>(object, CMPVisibilityComponent::kTypeId, &lists);
        zone->Init();
        return zone;
    }

    static constexpr int32_t kSlots[3] = {0, 1, 3};
    CGameObject* players[3] = {};
    std::unique_ptr<tests::ForwardingHost> host;
    CZone& first = *new CZone;
    CZone& second = *new CZone;
};

// Sequences run from 0 to 253. A value a little below the last one is late, as 5 after 7, while 0
// after 253 is so far below that it counts as the next one after the wrap.
TEST_F(ZoneChangeTest, SequencesWrapAndALateChangeIsDropped) {
    struct Step {
        uint8_t sequence;
        bool applied;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        uint8_t lastKept;
    };
    const Case cases[] = {
        {"the wrap from 253 to 0", {{252, true}, {253, true}, {0, true}, {1, true}}, 1},
        {"5 after 7", {{7, true}, {5, false}}, 7},
        {"200 after 10: not below by less than half the range", {{10, true}, {200, true}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last sequence is kept in the host, so each case needs a new one to begin without the
        // values of the case before.
        NewHost();
        CGameObject& mover = ObjectOf(1);
        for (const Step& step : c.steps) {
            CZone& from = *mover.GetZone();
            // The target is the zone the object is not in, so an applied change is always seen as
            // a move and a dropped one as staying.
            CZone& to = &from == &first ? second : first;
            host->ResetPlayerPackets();
            host->Receive(host->link->devices[0], ZoneChange(1, 1, to.GetId(), step.sequence));
            EXPECT_EQ(mover.GetZone(), step.applied ? &to : &from) << int(step.sequence);
            EXPECT_EQ(tests::MessagesOfType(host->Packet(3), GameMpManager::kMessageZoneChange).size(), 1u)
                << "the host passes it on unchanged; the others test the sequence themselves";
            EXPECT_TRUE(host->Packet(1).empty()) << "never back to the sender";
        }
        // A dropped change must not lower the kept value: after 7 and then 5 it is still 7.
        EXPECT_EQ(host->GetZoneChangeSequence(1), c.lastKept);
    }
}

TEST_F(ZoneChangeTest, UnknownObjectsAndZonesChangeNothing) {
    // The sequences rise from 1 to 3 over the three messages, so none of them can be refused
    // merely for coming late.
    host->Receive(host->link->devices[0], ZoneChange(1, 1, 999, 1));
    EXPECT_EQ(ObjectOf(1).GetZone(), &first) << "a zone the level does not have";
    host->Receive(host->link->devices[0], ZoneChange(1, 77, second.GetId(), 2));
    EXPECT_EQ(ObjectOf(1).GetZone(), &first);
    host->Receive(host->link->devices[0], ZoneChange(3, 3, second.GetId(), 3));
    EXPECT_EQ(ObjectOf(3).GetZone(), &first) << "a device speaking for another player";
}

TEST_F(ZoneChangeTest, ThePlayersVehicleFollowsItsPlayer) {
    CGameObject& vehicle = MakeObject(40);
    vehicle.ChangeZone(&first);
    // The message names only the player's object; the host finds the vehicle through this handle
    // and moves it along.
    host->GetPlayer(1).vehicleObject = vehicle.GetHandle();
    host->Receive(host->link->devices[0], ZoneChange(1, 1, second.GetId(), 1));
    EXPECT_EQ(ObjectOf(1).GetZone(), &second);
    EXPECT_EQ(vehicle.GetZone(), &second);
    // The vehicle is not among the fixture's players, so TearDown would leave it in its zone.
    vehicle.ChangeZone(nullptr);
}

TEST_F(ZoneChangeTest, OwnChangesCountTheirSequenceFirstAndWrap) {
    // The count is raised before it is sent, so these calls use 1 to 252 and the next two carry
    // 253 and 0. It runs on although the object changes from 0 to 4.
    for (int i = 0; i < 252; ++i) {
        host->SendZoneChange(0, 0, first.GetId());
    }
    host->ResetOutgoingPacket();
    host->SendZoneChange(0, 4, second.GetId());
    host->SendZoneChange(0, 4, second.GetId());
    EXPECT_EQ(host->GetBroadcastPacket(), (Bytes{107, 0, 4, 0, 0, 0, 22, 253, 107, 0, 4, 0, 0, 0, 22, 0}));
}

TEST_F(ZoneChangeTest, TheBoxStandsOnItsOrigin) {
    const CMPVisibilityComponent* upright = VisibilityZone(1, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 3.0f});
    EXPECT_EQ(upright->GetHalfExtents(), vector3df(1.0f, 1.0f, 1.5f));
    struct Case {
        vector3df point;
        bool inside;
    };
    // The box reaches from its origin up to its height, here z 0 to 3, and its faces belong to it:
    // z 3 is inside, 3.01 is not.
    for (const Case& c : {Case{{0.0f, 0.0f, 3.0f}, true},
                          {{1.0f, -1.0f, 0.0f}, true},
                          {{0.0f, 0.0f, -0.01f}, false},
                          {{0.0f, 0.0f, 3.01f}, false},
                          {{1.01f, 0.0f, 1.0f}, false}}) {
        EXPECT_EQ(upright->IsPointInside(c.point), c.inside) << c.point.X << " " << c.point.Y << " " << c.point.Z;
    }
    // Unturned, the box would reach 2 along x and 0.5 along y, and both answers below would be the
    // other way round.
    const CMPVisibilityComponent* turned = VisibilityZone(2, {10.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 2.0f}, 90.0f);
    EXPECT_TRUE(turned->IsPointInside({10.0f, 1.9f, 1.0f})) << "its long side runs along y once turned";
    EXPECT_FALSE(turned->IsPointInside({11.9f, 0.0f, 1.0f}));
}

TEST_F(ZoneChangeTest, ListsAreCompletedFromTheOtherZones) {
    // A names only a hidden zone, so the rest become visible to it; C names only a visible one, so
    // the rest become hidden.
    CMPVisibilityComponent* a = VisibilityZone(101, {0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 5.0f}, 0.0f, {102});
    CMPVisibilityComponent* b = VisibilityZone(102, {50.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 5.0f});
    CMPVisibilityComponent* c = VisibilityZone(103, {110.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 5.0f}, 0.0f, {}, {101});
    ASSERT_EQ(host->GetMPVisibilityZones().size(), 3u);
    // Completing the lists needs the ids of the other zones, so it runs once all three exist.
    host->CreateCompleteVisibilityList();
    EXPECT_EQ(a->GetVisibleZones(), (std::vector<int32_t>{103}));
    EXPECT_EQ(b->GetInvisibleZones(), (std::vector<int32_t>{101, 103})) << "no list: every other zone is hidden";
    EXPECT_EQ(c->GetInvisibleZones(), (std::vector<int32_t>{102}));

    // Player 0 stands in A, player 1 in B (hidden from A), player 3 in C, outside any zone is visible.
    const vector3df places[] = {{0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {110.0f, 0.0f, 0.0f}};
    const int32_t slots[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        // Visibility is judged from the recorded positions; the player objects themselves are not
        // moved here.
        host->GetPlayer(slots[i]).positionHistory.Record(places[i], 10);
    }
    EXPECT_FALSE(host->ArePlayersVisible(0, 1));
    EXPECT_EQ(host->GetPositionRate(0, 1), 5) << "a player in a hidden zone is sent at the lower rate";
    EXPECT_TRUE(host->ArePlayersVisible(0, 3));
    // Player 3 is 110 away and player 1 only 50, yet player 1 gets the lower rate: the zone lists
    // decide, not the distance.
    EXPECT_EQ(host->GetPositionRate(0, 3), 10) << "far, not hidden";
    EXPECT_FALSE(host->ArePlayersVisible(3, 1));
    // The box ends at height 5, so a newer position at 9 takes player 1 out of B.
    host->GetPlayer(1).positionHistory.Record({50.0f, 0.0f, 9.0f}, 20);
    EXPECT_TRUE(host->ArePlayersVisible(0, 1)) << "above the box: in no zone";
}

} // namespace
