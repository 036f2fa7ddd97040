/*
 * Checks how an object keeps its angles, its axes and its scene node in agreement, and how moving
 * it decides which zone it is in. The rotation tests set an orientation in one form (angles,
 * quaternion or direction) and read it back in another. The zone tests share two zones joined by a
 * portal, move an object with or without the zone step, and look at its zone, its subscriptions
 * and the messages sent to other players. Where an exact match is not possible because of
 * rounding, ExpectNear compares the values.
 */
#include "Objects/CGameObject.h"

#include "Events/EventIds.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentBase.h"
#include "TestComponent.h"

#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantor::Ptr;
using vantor::core::matrix4;
using vantor::core::quaternion;
using vantor::core::vector3df;

// Compares each coordinate with a tolerance of 0.00001; the text says which vector failed, since
// the failing line is the same for all callers.
void ExpectNear(const vector3df& actual, const vector3df& expected, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, 1e-5f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-5f) << what;
}

// A quaternion about the z axis by the given degrees.
quaternion AboutZ(float degrees) {
    // A quaternion holds the sine and cosine of half the angle, here converted to radians. For 60
    // degrees that gives z = sin 30 = 0.5 and w = cos 30, about 0.866.
    const float half = degrees * 0.5f * 0.017453292f;
    return quaternion(0.0f, 0.0f, std::sin(half), std::cos(half));
}

// Fixes the conventions: right is x, forward is y and up is z at rest, and a positive turn about z
// takes x towards y. Right therefore ends at (0, 1, 0) and forward at (-1, 0, 0).
TEST(CGameObjectRotation, NinetyDegreesAboutZTurnsTheAxes) {
    CGameObject object(1);
    object.SetRotation(0.0f, 0.0f, 90.0f);
    ExpectNear(object.GetRightAxis(), {0, 1, 0}, "right");
    ExpectNear(object.GetForwardAxis(), {-1, 0, 0}, "forward");
    ExpectNear(object.GetUpAxis(), {0, 0, 1}, "up");
}

TEST(CGameObjectRotation, NodeQuaternionRoundTripsThroughTheAngles) {
    const vector3df cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {10, 20, 30}, {-40, 15, 170}};
    for (const vector3df& angles : cases) {
        CGameObject object(1);
        object.SetSceneNode(Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
        object.SetRotation(angles.X, angles.Y, angles.Z);
        const vector3df right = object.GetRightAxis();
        const vector3df forward = object.GetForwardAxis();
        quaternion q;
        object.GetRotationQuat(q);
        EXPECT_NEAR(q.getLengthSQ(), 1.0f, 1e-5f);

        // The copy has no scene node, so its angles and axes must come from the quaternion alone.
        CGameObject copy(1);
        copy.SetRotationQuat(q);
        ExpectNear(copy.GetRightAxis(), right, "right");
        ExpectNear(copy.GetForwardAxis(), forward, "forward");
        // The angles come back as they went in, within (-180, 180].
        ExpectNear(copy.GetRotation(), angles, "angles");
    }
}

TEST(CGameObjectRotation, QuaternionFromMatrixInvertsTheMatrixOfAQuaternion) {
    matrix4 identity;
    quaternion q;
    EXPECT_EQ(QuaternionFromMatrix(q, identity), quaternion(0, 0, 0, 1));
    matrix4 halfTurnAboutX;
    // Elements 5 and 10 are the y and z entries of the diagonal. Negating both turns y and z
    // around and leaves x, a half turn about x. A quaternion and its negative describe the same
    // rotation; this check pins the negative one.
    halfTurnAboutX.M[5] = -1.0f;
    halfTurnAboutX.M[10] = -1.0f;
    EXPECT_EQ(QuaternionFromMatrix(q, halfTurnAboutX), quaternion(-1, 0, 0, 0));

    const quaternion source = AboutZ(60.0f);
    matrix4 m;
    m.setRotationFromQuaternion(source);
    QuaternionFromMatrix(q, m);
    EXPECT_NEAR(q.Z, source.Z, 1e-6f);
    EXPECT_NEAR(q.W, source.W, 1e-6f);
}

// Angles read from a quaternion are folded into the range around zero, so 270 comes back as -90,
// the same orientation. For a player the y angle is stored as 0 while the axes keep the 30
// degrees: right is (cos 30, 0, -sin 30), about (0.866, 0, -0.5). Angles and axes can thus differ
// for a player.
TEST(CGameObjectRotation, QuaternionOf270AboutZStoresMinus90AndAPlayerDropsOnlyItsYAngle) {
    CGameObject object(1);
    object.SetRotationQuat(AboutZ(270.0f));
    EXPECT_NEAR(object.GetRotation().Z, -90.0f, 1e-3f);
    ExpectNear(object.GetRightAxis(), {0, -1, 0}, "right");

    CGameObject player(1);
    player.AddComponent(new TestComponent(&player, COMPONENT_PLAYER));
    // 30 degrees about y (pitch of the body), then the axes keep the full turn.
    const float half = 15.0f * 0.017453292f;
    player.SetRotationQuat(quaternion(0.0f, std::sin(half), 0.0f, std::cos(half)));
    EXPECT_EQ(player.GetRotation().Y, 0.0f);
    ExpectNear(player.GetRightAxis(), {std::cos(2 * half), 0, -std::sin(2 * half)}, "right");
}

TEST(CGameObjectRotation, SetDirectionBuildsAnOrthonormalFrame) {
    CGameObject object(1);
    // Dividing by the length of a zero vector would give NaN in the axes and spread to whatever
    // uses them.
    object.SetDirection({0, 0, 0}, {0, 0, 1}); // a zero direction stays unnormalised: no NaN
    EXPECT_FALSE(std::isnan(object.GetRightAxis().X));

    // The length of 2 must be taken out, giving forward (-1, 0, 0). Right is the cross product of
    // forward and up, which is (0, 1, 0): the same frame as a turn of 90 degrees about z.
    object.SetDirection({-2, 0, 0}, {0, 0, 1});
    ExpectNear(object.GetForwardAxis(), {-1, 0, 0}, "forward");
    ExpectNear(object.GetRightAxis(), {0, 1, 0}, "right");
    ExpectNear(object.GetUpAxis(), {0, 0, 1}, "up");
    ExpectNear(object.GetRotation(), {0, 0, 90}, "angles");
}

// The stored angle is the plain sum, 300 + 120 = 420, so callers may see values beyond 360. The
// axes match a turn of 60 degrees: right is (cos 60, sin 60, 0).
TEST(CGameObjectRotation, RotateAddsWithoutWrapping) {
    CGameObject object(1);
    object.RotateZ(300.0f);
    object.RotateZ(120.0f);
    EXPECT_EQ(object.GetRotation().Z, 420.0f);
    ExpectNear(object.GetRightAxis(), {0.5f, std::sqrt(3.0f) / 2, 0}, "right");
}

TEST(CGameObjectBaseRecord, AppliesIdPlacementAndFlags) {
    CGameObject object(1);
    // The node is set first so that the record's position, scale and visibility can be checked on
    // it.
    object.SetSceneNode(Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
    auto* record = new CComponentBase;
    record->id = 501;
    record->position = {1, 2, 3};
    record->rotation = {0, 0, 90};
    record->scale = {2, 2, 2};
    record->visible = false;
    record->savesTransform = true;
    // Passing true hands the record to the object, which frees it when another record replaces it.
    // The pointer must not be used after that.
    object.ApplyBaseRecord(record, true);
    EXPECT_EQ(object.GetId(), 501);
    EXPECT_EQ(object.GetSceneNode()->getPosition(), vector3df(1, 2, 3));
    EXPECT_EQ(object.GetSceneNode()->getScale(), vector3df(2, 2, 2));
    EXPECT_FALSE(object.GetSceneNode()->isVisible());
    ExpectNear(object.GetRightAxis(), {0, 1, 0}, "right");
    EXPECT_TRUE(object.SavesTransform());
    object.ApplyBaseRecord(new CComponentBase, true); // the first owned record is freed
}

// --- Zones ------------------------------------------------------------------------------------------

// Two zones joined by a 4 x 4 portal in the plane y = 0; zone A lies at negative y.
class CGameObjectZoneTest : public ::testing::Test {
protected:
    // Runs before each zone test. The portal spans x and z from -2 to 2, and both zones must know
    // it for a crossing to be found from either side. AddZone passes the two zones to the level,
    // so the fixture does not delete them.
    void SetUp() override {
        a.SetId(1);
        b.SetId(2);
        const vector3df corners[4] = {{2, 0, 2}, {-2, 0, 2}, {-2, 0, -2}, {2, 0, -2}};
        portal.SetCorners(corners);
        portal.SetZones(&a, &b);
        a.AddPortal(&portal);
        b.AddPortal(&portal);
        level.GetZoneManager()->AddZone(&a);
        level.GetZoneManager()->AddZone(&b);
    }

    // An object in zone A at (0, -1, 0), listening for zone-change messages.
    std::unique_ptr<CGameObject> MakeObjectInA(int32_t typeId = 50) {
        auto object = std::make_unique<CGameObject>(1);
        auto* component = new TestComponent(object.get(), typeId);
        object->AddComponent(component);
        object->AddMessageListener(component);
        // The listener is registered before Init, yet the tests expect no message from entering
        // the first zone. The position is then set without a zone step, so that placing the object
        // cannot itself count as a move.
        object->Init(&a);
        object->SetPositionKeepZone({0, -1, 0});
        return object;
    }

    // The object leaves its zone while the zones still exist. A test that has already released its
    // object leaves nothing to do here.
    void TearDown() override {
        if (object) {
            object->SetZone(nullptr);
        }
    }

    GlobalEventManager global;
    CLevel level;
    // The level's from SetUp on.
    CZone& a = *new CZone;
    CZone& b = *new CZone;
    CZonePortal portal;
    std::unique_ptr<CGameObject> object;
};

TEST_F(CGameObjectZoneTest, WalkingThroughThePortalChangesZoneAndTellsTheListeners) {
    object = MakeObjectInA();
    auto* listener = static_cast<TestComponent*>(object->GetComponents()[0]);
    // The straight line from (0, -1, 0) to (0, 1, 0) meets the plane y = 0 at the origin, inside
    // the portal.
    object->SetPosition({0, 1, 0});
    EXPECT_EQ(object->GetZone(), &b);
    EXPECT_EQ(listener->messages, std::vector<int>{CGameObject::MSG_ZONE_CHANGED});

    // The line from (0, 1, 0) to (5, -1, 0) crosses y = 0 at x = 2.5, just outside the portal's
    // edge at 2. The object then stands on zone A's side while still counted in zone B: the zone
    // follows crossings, not coordinates.
    object->SetPosition({5, -1, 0}); // a jump beside the portal keeps the zone
    EXPECT_EQ(object->GetZone(), &b);
    object->SetPositionKeepZone({0, 1, 0});
    object->SetPositionKeepZone({0, -1, 0}); // across the portal without a zone step
    EXPECT_EQ(object->GetZone(), &b);
}

TEST_F(CGameObjectZoneTest, ZoneChangeMovesTheObjectsSubscriptionsAndTheSameZoneDoesNothing) {
    object = MakeObjectInA();
    auto* listener = new ListeningComponent(object.get(), 60);
    object->AddComponent(listener);
    listener->Subscribe(EVENT_TARGET_HIT);
    object->EventManager::Update();
    a.Update();
    ASSERT_TRUE(a.HasReceiver(EVENT_TARGET_HIT, object.get()));

    // Setting the current zone again must queue nothing. Comparing the queue length catches a
    // needless leave and enter that the receiver table alone would not show.
    const size_t queued = a.GetQueuedOperationCount();
    object->SetZone(&a);
    EXPECT_EQ(a.GetQueuedOperationCount(), queued);

    object->SetZone(&b);
    // Each zone applies its own half of the move: the first drops the object as a receiver, the
    // second takes it in.
    a.Update();
    b.Update();
    EXPECT_FALSE(a.HasReceiver(EVENT_TARGET_HIT, object.get()));
    EXPECT_TRUE(b.HasReceiver(EVENT_TARGET_HIT, object.get()));
}

// A player subscribes with the global manager directly, not through its zone, so the receiver is
// looked up there and a change of zone must leave it alone.
TEST_F(CGameObjectZoneTest, PlayerChangesZoneButStaysSubscribedGlobally) {
    object = MakeObjectInA(COMPONENT_PLAYER);
    auto* listener = new ListeningComponent(object.get(), 60);
    object->AddComponent(listener);
    listener->Subscribe(EVENT_TARGET_HIT);
    object->EventManager::Update();
    global.Update();
    ASSERT_TRUE(global.HasReceiver(EVENT_TARGET_HIT, object.get()));

    object->SetPosition({0, 1, 0});
    EXPECT_EQ(object->GetZone(), &b);
    global.Update();
    EXPECT_TRUE(global.HasReceiver(EVENT_TARGET_HIT, object.get()));
    a.ApplyPendingObjects();
    b.ApplyPendingObjects();
    EXPECT_TRUE(b.GetObjects().empty()); // players are in no zone's object list
}

// A multiplayer manager with a session of the test's choosing.
class SessionMpManager : public GameMpManager {
public:
    // Fills in the transport and the player id directly, so that a test can pick the role, host or
    // client, without going through the steps of joining a session.
    SessionMpManager(bool hosting, int32_t playerId) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = playerId;
    }
};

TEST_F(CGameObjectZoneTest, InASessionOnlyTheOwnerOfAnNpcMovesItBetweenZones) {
    struct Case {
        const char* name;
        bool server;
        CZone* expectedZone;
        size_t messageBytes;
    };
    const Case cases[] = {{"client keeps the zone", false, &a, 0}, {"server changes and tells", true, &b, 8}};
    for (const Case& c : cases) {
        // Constructing the manager is enough to put the session in force; nothing passes it to the
        // object. It is created before the object moves and lives until the end of the round.
        SessionMpManager mp(c.server, 0);
        object = MakeObjectInA(COMPONENT_NPC);
        object->SetPosition({0, 1, 0});
        EXPECT_EQ(object->GetZone(), c.expectedZone) << c.name;
        ASSERT_EQ(mp.GetBroadcastPacket().size(), c.messageBytes) << c.name;
        if (c.messageBytes != 0) {
            // The 2 matches the id SetUp gave zone B, and the closing 1 is the sequence number of
            // the first message.
            const std::vector<uint8_t> expected = {GameMpManager::kMessageZoneChange, 0, 0, 0, 0, 0, 2, 1};
            EXPECT_EQ(mp.GetBroadcastPacket(), expected);
        }
        // The object goes before the manager does at the end of the round, and the next round
        // starts with a new object in zone A.
        object->SetZone(nullptr);
        object.reset();
    }
}

// The 250 messages sent first carry 1 to 250. Clearing the packet drops their bytes but keeps the
// counter, so the next five carry 251, 252, 253, 0 and 1. Each message is 8 bytes long with the
// sequence in its last byte, hence the offset of 7.
TEST_F(CGameObjectZoneTest, ZoneChangeSequenceWrapsAfter253) {
    SessionMpManager mp(true, 3);
    // The sequence runs on across frames; a frame's packet holds fewer than 255 of these messages.
    for (int i = 0; i < 250; ++i) {
        mp.SendZoneChange(3, 7, 9);
    }
    mp.ResetOutgoingPacket();
    for (int i = 0; i < 5; ++i) {
        mp.SendZoneChange(3, 7, 9);
    }
    const std::vector<uint8_t> packet = mp.GetBroadcastPacket();
    ASSERT_EQ(packet.size(), 5u * 8u);
    // The counter moves on before each message: the first one carries 1.
    EXPECT_EQ(packet[2 * 8 + 7], 253);
    EXPECT_EQ(packet[3 * 8 + 7], 0);
    EXPECT_EQ(packet[4 * 8 + 7], 1);
}

} // namespace
