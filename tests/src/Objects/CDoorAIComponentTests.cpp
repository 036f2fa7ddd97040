/*
 * Exercises a door that opens for movers near it, locks while enemies are active, and keeps its
 * zone portal, indicator nodes and collision in step with its state row. MakeDoor assembles the
 * door object with its state set, collision and zone link; tests then move the player or an enemy,
 * call Frame and read the row, the lock and the portal. Clips do not end by themselves here: a
 * test calls OnClipEnd or sets the row directly. The multiplayer test swaps in a host and then a
 * client session, where door messages take the place of local decisions on the client.
 */
#include "Objects/CDoorAIComponent.h"

#include "AI/CAIController.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CCollisionObject.h"
#include "Level/CTemplatePortal.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentDoorAI.h"
#include "Objects/Records/CComponentZonesLink.h"

#include "ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// Rows of the door's state tree: "Opening" leads on to "Open", "Closing" to "Closed".
enum EDoorRow { DOOR_CLOSED, DOOR_OPENING, DOOR_OPEN, DOOR_CLOSING };

// A session of the given side with this device's player in slot 0.
class Session : public GameMpManager {
public:
    explicit Session(bool host) {
        // The flag given to Comms is what makes the session host or client. Tests fill in player
        // slot 0 themselves before they make a door.
        m_transport = std::make_unique<Comms>(host);
        m_myPlayerId = 0;
    }
};

class CDoorAIComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        // Ids 5 and 6 are the default link of MakeDoor; 7 belongs to neither side, for a player
        // who stands near the door but in a foreign zone.
        zoneA.SetId(5);
        zoneB.SetId(6);
        elsewhere.SetId(7);
        for (CZone* zone : {&zoneA, &zoneB, &elsewhere}) {
            zone->AddActiveRef();
            level.GetZoneManager()->AddZone(zone);
        }
        // Written before any door exists, because the collision component of MakeDoor names
        // door.bdae as its model and takes its mesh from this file.
        WriteData("door.col", WriteCollisionMesh({MakeFloorGroup("", 1.0f, 0.0f, 3)}));
        player = &MakeObject(42);
        player->SetZone(&zoneA);
        // Both movers start 20 units away, far outside the 2.5 trigger radius, so a door stays
        // shut until a test brings one closer.
        player->SetPosition({20.0f, 0.0f, 0.0f});
        MakePlayer(*player);
        enemy = &MakeObject(80);
        enemy->SetZone(&zoneB);
        enemy->SetPosition({20.0f, 0.0f, 0.0f});
    }
    void TearDown() override {
        // The player and the zones are detached before the base class tears the world down, so
        // that no object still points at a zone during it.
        level.SetPlayer(nullptr);
        for (auto& object : objects) {
            if (object != nullptr) {
                object->SetZone(nullptr);
            }
        }
        ComponentWorldTest::TearDown();
    }
    // A door of radius 2.5 at the origin between the link's zones, with its indicator nodes.
    CDoorAIComponent* MakeDoor(int32_t zoneAId = 5, int32_t zoneBId = 6) {
        // Each call repoints door, states and collision at the new door, and the helpers below
        // follow it; an earlier door stays in the world but is no longer stepped. The box, 2 wide
        // and 3 high from the ground up, is what the portal's expected size comes from.
        door = &MakeObject(97, {{-1.0f, -0.2f, 0.0f}, {1.0f, 0.2f, 3.0f}});
        // The id comes back in the node's name, in the portal's id and in the door messages.
        door->SetId(12);
        for (const char* name : {"green", "red"}) {
            vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(name);
            door->GetSceneNode()->addChild(node);
        }
        // The lists run in the order of EDoorRow. The last one names the row that follows when a
        // clip ends, with -1 for a row that stays.
        states = AddComponent<CStatesSetComponent>(
            *door, COMPONENT_STATE_SET,
            &Keep(States({"Closed", "Opening", "Open", "Closing"}, {2, 23, 1, 23}, {-1, DOOR_OPEN, -1, DOOR_CLOSED})));
        CComponentCollision& collisionRecord = Keep(CComponentCollision{});
        collisionRecord.modelFile = "door.bdae";
        collision = AddComponent<CCollisionComponent>(*door, COMPONENT_COLLISION, &collisionRecord);
        CComponentDoorAI& record = Keep(CComponentDoorAI{});
        record.triggerRadius = 2.5f;
        record.unlockedNode = "green";
        record.lockedNode = "red";
        auto* component = AddComponent<CDoorAIComponent>(*door, COMPONENT_DOOR_AI, &record);
        auto* link = new CComponentZonesLink;
        link->firstZoneId = zoneAId;
        link->secondZoneId = zoneBId;
        component->SetConfiguration(link, true, nullptr);
        // Comes after all three components and the zone link are in place, since the door works
        // with the other two and builds its portal from the link.
        door->Init(nullptr);
        door->SetActive(true);
        return component;
    }
    // Steps the door component alone. The state set is not updated, so a row such as Opening lasts
    // until the test ends its clip.
    void Frame() { door->GetComponent(COMPONENT_DOOR_AI)->Update(16); }
    int Row() const { return states->GetCurrentState(0); }
    bool Shows(const char* name) const { return door->GetSceneNode()->getSceneNodeFromName(name)->isVisible(); }

    // Holds plain pointers to the enemies a test lists, so a test takes them off again before they
    // go away.
    CAIController ai;
    // The level's from SetUp on.
    CZone& zoneA = *new CZone;
    CZone& zoneB = *new CZone;
    CZone& elsewhere = *new CZone;
    CGameObject* player = nullptr;
    CGameObject* enemy = nullptr;
    CGameObject* door = nullptr;
    CStatesSetComponent* states = nullptr;
    CCollisionComponent* collision = nullptr;
};

TEST_F(CDoorAIComponentTest, ADoorBetweenTwoZonesBuildsItsDoorwayPortal) {
    CDoorAIComponent* component = MakeDoor();
    EXPECT_STREQ(door->GetSceneNode()->getName(), "Door 12");
    ASSERT_NE(component->GetPortal(), nullptr);
    const CTemplatePortal& portal = *component->GetPortal()->GetTemplate();
    EXPECT_EQ(portal.id, 12);
    // The box's middle is at 1.5. With a height of 3.3 around 1.35 the portal reaches from -0.3 to
    // 3.0: level with the top of the box and a little below the floor.
    EXPECT_EQ(portal.position, vector3df(0.0f, 0.0f, 1.5f - 0.15f));
    EXPECT_EQ(portal.rotation, vector3df(90.0f, 0.0f, 0.0f));
    EXPECT_EQ(portal.width, 2.0f);
    EXPECT_FLOAT_EQ(portal.height, 3.3f);
    EXPECT_EQ(portal.zoneAId, 5);
    EXPECT_EQ(portal.zoneBId, 6);
    EXPECT_EQ(level.GetZoneManager()->GetPortals().size(), 1u);
    EXPECT_EQ(level.GetCollisionZoneSet().GetComponents(0).back(), collision);

    // Linked into the level, the portal stands upright in the doorway.
    ASSERT_TRUE(component->GetPortal()->Init());
    component->GetPortal()->SetOpen(true);
    EXPECT_NEAR(component->GetPortal()->GetCorner(0).Z, 1.35f + 1.65f, 1e-5f);
    EXPECT_NEAR(component->GetPortal()->GetCorner(0).Y, 0.0f, 1e-5f);
    // The segment passes the portal's plane y = 0 at height 1, inside its extent.
    EXPECT_TRUE(component->GetPortal()->IsCrossedBy({0.0f, -1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}));

    // With -1 for one side there is no pair of zones to join, so no portal is made.
    CDoorAIComponent* anyZone = MakeDoor(5, -1);
    EXPECT_EQ(anyZone->GetPortal(), nullptr);
}

TEST_F(CDoorAIComponentTest, ThePlayerOpensItAtTheTriggerDistanceAndAnEnemyOnlyWithinIt) {
    CDoorAIComponent* component = MakeDoor();
    EXPECT_EQ(component->GetTriggerDistanceSquared(), 6); // 2.5 squared, truncated
    // Squared distances are compared with 6, not 6.25. 2.45 gives 6.0025 and is already too far,
    // although it is below the radius of 2.5. (1, 2, 1) gives exactly 6, which is enough for a
    // player but not for an enemy; (1, 2, 0) gives 5 and lets the enemy in.
    const struct {
        const char* what;
        CGameObject** mover;
        vector3df position;
        bool opens;
    } cases[] = {
        {"a player at 2.45", &player, {2.45f, 0.0f, 0.0f}, false},
        {"a player exactly at the distance", &player, {1.0f, 2.0f, 1.0f}, true},
        {"an enemy exactly at the distance", &enemy, {1.0f, 2.0f, 1.0f}, false},
        {"an enemy within it", &enemy, {1.0f, 2.0f, 0.0f}, true},
    };
    for (const auto& c : cases) {
        // All cases share one door, so the row and both movers are put back first; otherwise the
        // previous case would decide this one.
        states->SetState(0, DOOR_CLOSED, 0, -1);
        player->SetPosition({20.0f, 0.0f, 0.0f});
        enemy->SetPosition({20.0f, 0.0f, 0.0f});
        (*c.mover)->SetPosition(c.position);
        // Enemies count while the AI lists them; then the door would lock, so it is held unlocked.
        component->KeepUnlocked(*c.mover == enemy);
        if (*c.mover == enemy) {
            ai.AddActiveEnemy(enemy);
        }
        Frame();
        EXPECT_EQ(Row(), c.opens ? DOOR_OPENING : DOOR_CLOSED) << c.what;
        ai.RemoveActiveEnemy(enemy);
    }
}

TEST_F(CDoorAIComponentTest, OpensAndClosesThroughItsStatesWithItsPortal) {
    CDoorAIComponent* component = MakeDoor();
    Frame();
    EXPECT_EQ(Row(), DOOR_CLOSED);
    EXPECT_FALSE(component->GetPortal()->IsOpen());
    player->SetPosition({1.0f, 1.0f, 0.0f});
    Frame();
    EXPECT_EQ(Row(), DOOR_OPENING);
    // The portal opens together with the start of the opening clip, not at its end, so the zone
    // behind is reachable while the door still moves.
    EXPECT_TRUE(component->GetPortal()->IsOpen());
    states->OnClipEnd(0);
    EXPECT_EQ(Row(), DOOR_OPEN);
    Frame();
    EXPECT_EQ(Row(), DOOR_OPEN);
    player->SetPosition({20.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(Row(), DOOR_CLOSING);
    states->OnClipEnd(0);
    // One more frame lets the door see that its row has reached Closed before the portal is read.
    Frame();
    EXPECT_EQ(Row(), DOOR_CLOSED);
    EXPECT_FALSE(component->GetPortal()->IsOpen());
}

TEST_F(CDoorAIComponentTest, ActiveEnemiesLockItUnlessItIsHeldOpen) {
    CDoorAIComponent* component = MakeDoor();
    EXPECT_TRUE(Shows("green"));
    EXPECT_FALSE(Shows("red"));
    // At 50 units this enemy is far beyond the trigger radius: the lock depends on the list of
    // active enemies, not on their distance.
    CGameObject farEnemy(80);
    farEnemy.SetPosition({50.0f, 0.0f, 0.0f});
    ai.AddActiveEnemy(&farEnemy);
    Frame();
    EXPECT_TRUE(component->IsLocked());
    EXPECT_TRUE(Shows("red"));
    EXPECT_FALSE(Shows("green"));
    EXPECT_FALSE(component->GetPortal()->GetSecondFlag());
    player->SetPosition({1.0f, 1.0f, 0.0f});
    Frame();
    EXPECT_EQ(Row(), DOOR_CLOSED); // a locked door opens for nobody

    // The enemy is still listed, so holding open outweighs the lock; the player at a squared
    // distance of 2 then opens the door.
    component->HoldOpen(true);
    Frame();
    EXPECT_FALSE(component->IsLocked());
    EXPECT_FALSE(Shows("red"));
    EXPECT_EQ(Row(), DOOR_OPENING);

    component->HoldClosed(true); // keeps it shut but does not lock it
    EXPECT_FALSE(component->IsHeldOpen());
    // Puts the door fully open with the player still in range, so that only the hold can be the
    // reason it closes.
    states->SetState(0, DOOR_OPEN, 0, -1);
    Frame();
    EXPECT_EQ(Row(), DOOR_CLOSING);
    ai.RemoveActiveEnemy(&farEnemy);
}

TEST_F(CDoorAIComponentTest, AnyZoneCountsWhenTheLinkNamesNone) {
    MakeDoor(5, -1);
    player->SetZone(&elsewhere);
    player->SetPosition({1.0f, 1.0f, 0.0f});
    Frame();
    EXPECT_EQ(Row(), DOOR_OPENING);

    // The player has not moved. Only the link differs, so the zone test alone keeps this second
    // door shut.
    MakeDoor(5, 6);
    Frame();
    EXPECT_EQ(Row(), DOOR_CLOSED); // the player's zone is neither of the door's
}

TEST_F(CDoorAIComponentTest, TheHostTellsEveryChangeAndAClientDoorFollowsItAlone) {
    {
        // The block ends the host session before the client one is made.
        Session host(true);
        host.GetPlayer(0).active = true;
        host.GetPlayer(0).gameObject = player;
        MakeDoor();
        player->SetPosition({1.0f, 1.0f, 0.0f});
        Frame();
        // The door's id 12 stands directly before the code. Comparing the whole packet also shows
        // that opening sent this one change and nothing else.
        const std::vector<uint8_t> open = {81, 0, 0, 0, 12, CDoorAIComponent::CODE_OPEN};
        EXPECT_EQ(host.GetBroadcastPacket(), open);
    }
    // The host of a match without enemies never locks its door, so it never sends an unlock: the
    // client's door is open to players from the start, whatever enemies the client sees itself.
    Session client(false);
    client.GetPlayer(0).active = true;
    client.GetPlayer(0).gameObject = player;
    CDoorAIComponent* component = MakeDoor();
    // Makes the door known to the zone manager, so that an incoming message can be matched to it
    // by its id.
    level.GetZoneManager()->AddGlobalObject(door);
    ai.AddActiveEnemy(enemy);
    Frame();
    EXPECT_FALSE(component->IsLocked());
    // The player is still at (1, 1, 0), close enough to open the door in a game without a session.
    EXPECT_EQ(Row(), DOOR_CLOSED) << "only the host opens it";
    EXPECT_TRUE(client.GetBroadcastPacket().empty()); // only the host sends

    const uint8_t lock[] = {81, 0, 0, 0, 12, CDoorAIComponent::CODE_LOCK};
    ASSERT_TRUE(client.HandleDoorStateMessage(lock, sizeof lock));
    Frame();
    EXPECT_TRUE(component->IsLocked());
    EXPECT_TRUE(Shows("red"));
    const uint8_t unlock[] = {81, 0, 0, 0, 12, CDoorAIComponent::CODE_UNLOCK};
    ASSERT_TRUE(client.HandleDoorStateMessage(unlock, sizeof unlock));
    Frame();
    EXPECT_FALSE(component->IsLocked());

    // Open while the host has it open, although nobody is near it on this device.
    player->SetPosition({20.0f, 0.0f, 0.0f});
    const uint8_t open[] = {81, 0, 0, 0, 12, CDoorAIComponent::CODE_OPEN};
    ASSERT_TRUE(client.HandleDoorStateMessage(open, sizeof open));
    // No frame lies between the message and this check: the message itself starts the opening.
    EXPECT_EQ(Row(), DOOR_OPENING);
    states->SetState(0, DOOR_OPEN, 0, -1);
    // Several frames with the player 20 units away would start the closing if the client still
    // judged by distance.
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
    }
    EXPECT_EQ(Row(), DOOR_OPEN);
    const uint8_t close[] = {81, 0, 0, 0, 12, CDoorAIComponent::CODE_CLOSE};
    ASSERT_TRUE(client.HandleDoorStateMessage(close, sizeof close));
    EXPECT_EQ(Row(), DOOR_CLOSING);
    ai.RemoveActiveEnemy(enemy);

    // No door has the id 13, so the message is refused.
    const uint8_t unknown[] = {81, 0, 0, 0, 13, CDoorAIComponent::CODE_OPEN};
    EXPECT_FALSE(client.HandleDoorStateMessage(unknown, sizeof unknown));
    // Five bytes end just before the code, so the message is too short to act on.
    EXPECT_FALSE(client.HandleDoorStateMessage(open, 5));
}

TEST_F(CDoorAIComponentTest, SavesItsThreeFlags) {
    CDoorAIComponent* component = MakeDoor();
    component->HoldOpen(true);
    component->SetLocked(true);
    CDataStream stream(8);
    component->SaveState(stream);
    // One byte per flag: held open, held closed, locked. The explicit length of 3 is needed
    // because the zero in the middle would otherwise end the string.
    EXPECT_EQ(std::string(stream.GetData(), static_cast<size_t>(stream.GetSize())), std::string("\x01\x00\x01", 3));
    CDoorAIComponent* restored = MakeDoor();
    // Saving left the position behind the last byte, so it goes back to the start before loading.
    stream.SetPosition(0);
    restored->LoadState(stream);
    EXPECT_TRUE(restored->IsHeldOpen());
    EXPECT_FALSE(restored->IsHeldClosed());
}

TEST_F(CDoorAIComponentTest, ItsCollisionFollowsTheDoorWhileItMoves) {
    MakeDoor();
    ASSERT_EQ(collision->GetBodies().size(), 1u);
    Frame(); // the first update brings the collision to the node
    door->SetPosition({0.0f, 0.0f, 2.0f});
    Frame(); // closed: not moving, the collision stays
    vector3df point;
    vector3df normal;
    // The ray runs from height 5 down to 1. It misses a collision left at height 0 and would hit
    // one that had followed the door to 2.
    EXPECT_TRUE(physics.RayTest({0.5f, 0.0f, 5.0f}, {0.5f, 0.0f, 1.0f}, point, normal, 1, 0xFFFF) == false);
    // Opening counts as moving, so the next frame carries the collision to the door's height and
    // the same ray now hits at 2.
    states->SetState(0, DOOR_OPENING, 0, -1);
    Frame();
    ASSERT_TRUE(physics.RayTest({0.5f, 0.0f, 5.0f}, {0.5f, 0.0f, 1.0f}, point, normal, 1, 0xFFFF));
    EXPECT_NEAR(point.Z, 2.0f, 1e-4f);
}

} // namespace
