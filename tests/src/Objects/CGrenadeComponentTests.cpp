#include "Objects/CGrenadeComponent.h"

#include "Events/GameEvents.h"
#include "Level/CGameObjectPool.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentGrenade.h"
#include "tests/support/RecordingDecalManager.h"
#include "Render/CEffectsManager.h"

#include "ComponentWorldFixture.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/CollisionMeshWriter.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

class CGrenadeComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        // A floor of surface type 3 at z = 0 and a ceiling at z = 3.
        WriteData("floor.col", WriteCollisionMesh({MakeFloorGroup("", 20.0f, 0.0f, 3)}));
        WriteData("ceiling.col", WriteCollisionMesh({MakeFloorGroup("", 20.0f, 3.0f, 7)}));
        MakeGeometry("floor.bdae", {}, true);
        global.AddReceiver(EVENT_GRENADE_EXPLODE, &explosions);
        global.Update();
        const std::string effectLibrary = tools::WriteEffectLibraryWithEmitters({"boom"});
        ASSERT_TRUE(effects.LoadLibrary(reinterpret_cast<const uint8_t*>(effectLibrary.data()), effectLibrary.size()));
        level.InitEffectPools();
    }
    void TearDown() override {
        // The pooled grenades go before the libraries they were built from.
        level.DestroyPools();
        level.SetObjectManager(level.GetObjectLibrary());
        libraries.clear();
        ComponentWorldTest::TearDown();
    }
    CCollisionComponent* MakeGeometry(const char* model, const vector3df& position, bool isStatic) {
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = model;
        record.isStatic = isStatic;
        CGameObject& object = MakeObject(3);
        object.SetPosition(position);
        auto* collision = AddComponent<CCollisionComponent>(object, COMPONENT_COLLISION, &record);
        object.Init(nullptr);
        object.LoadSceneNode();
        return collision;
    }
    static CComponentGrenade Grenade(bool sticky) {
        CComponentGrenade record;
        record.FuseMs = 1000;
        record.ExplosionDamage = 50.0f;
        record.ExplosionRadius = 4.0f;
        record.ThrowSpeed = 5.0f;
        record.Sticky = sticky;
        record.TripwireLength = 5.0f;
        record.ExplosionFlag = 1;
        record.ExplosionEffect = "boom";
        record.ExplosionTemplateId = -1;
        record.ExplosionShortValue = 6;
        record.ExplosionFloatValue = 9;
        record.HitDecals = {{1, 5, 2.0f}, {3, 2, 0.5f}};
        return record;
    }
    // A grenade of the record taken from its pool, at the position. Each record has a template of its own,
    // in a library the level's pools build that template's objects from.
    CGrenadeComponent* MakeGrenade(const CComponentGrenade& record, const vector3df& position) {
        const int32_t templateId = kFirstGrenadeTemplate + static_cast<int32_t>(libraries.size());
        CObjectLibraryWriter writer;
        writer.AddTemplate(templateId).Add(record, false);
        const std::string bytes = writer.Build();
        std::vector<char> copy(bytes.begin(), bytes.end());
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        libraries.push_back(std::make_unique<CGameObjectManager>(0, stream));
        level.SetObjectManager(libraries.back().get());
        CGameObject* grenade = level.AcquireObject(templateId);
        EXPECT_NE(grenade, nullptr);
        grenade->AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new tests::BoxNode({})));
        grenade->Init(nullptr);
        grenade->SetActive(true);
        grenade->SetPosition(position);
        return static_cast<CGrenadeComponent*>(grenade->GetComponent(CGrenadeComponent::kTypeId));
    }
    // Frames of the grenade's object as the zone runs them; answers the lowest height it passed.
    float Fly(CGrenadeComponent& grenade, int frames, int ms = 50) {
        CGameObject& object = *grenade.GetOwner();
        float lowest = object.GetPosition().Z;
        for (int i = 0; i < frames && grenade.GetState() != CGrenadeComponent::STATE_INACTIVE; ++i) {
            object.PreUpdate();
            grenade.Update(ms);
            lowest = std::min(lowest, object.GetPosition().Z);
        }
        return lowest;
    }

    // The first grenade of a test is of the grenades' own template; the others follow it.
    static constexpr int32_t kFirstGrenadeTemplate = 38;

    tests::RecordingDecalManager decals;
    CEffectsManager effects;
    tests::EventLog explosions;
    std::vector<std::unique_ptr<CGameObjectManager>> libraries;
};

TEST_F(CGrenadeComponentTest, AThrownGrenadeFliesBouncesAndExplodesWhenItsFuseRunsOut) {
    CGrenadeComponent* grenade = MakeGrenade(Grenade(false), {0.0f, 0.0f, 2.0f});
    grenade->Throw({1.0f, 0.0f, 0.0f}, {}, nullptr, 38, -1);
    EXPECT_EQ(grenade->GetState(), CGrenadeComponent::STATE_FLYING);
    EXPECT_EQ(grenade->GetVelocity(), vector3df(5.0f, 0.0f, 0.0f));

    // Falling from 2 units takes about 0.64 s; the bounce sends it up at half speed.
    float lowest = Fly(*grenade, 13);
    const vector3df before = grenade->GetVelocity();
    lowest = std::min(lowest, Fly(*grenade, 2));
    EXPECT_GT(lowest, -0.01f);
    EXPECT_LT(before.Z, 0.0f);
    EXPECT_GT(grenade->GetVelocity().Z, 0.0f);
    EXPECT_NEAR(grenade->GetVelocity().X, 2.5f, 0.01f);

    // The fuse of 1000 ms is compared with "greater than".
    Fly(*grenade, 5); // 1000 ms in all
    EXPECT_EQ(grenade->GetTimer(), 1000);
    EXPECT_EQ(grenade->GetState(), CGrenadeComponent::STATE_FLYING);
    EXPECT_TRUE(explosions.ids.empty());
    CGameObject* object = grenade->GetOwner();
    const ObjectHandle life = object->GetHandle();
    Fly(*grenade, 1);
    EXPECT_EQ(grenade->GetState(), CGrenadeComponent::STATE_INACTIVE);
    ASSERT_EQ(explosions.ids.size(), 1u);
    const auto& explosion = explosions.As<EvGrenadeExplode>(0);
    EXPECT_EQ(explosion.centre[0], object->GetPosition().X);
    EXPECT_EQ(explosion.damage, 50.0f);
    EXPECT_EQ(explosion.radius, 4.0f);
    EXPECT_EQ(explosion.flag, 1);
    EXPECT_EQ(explosion.shortValue, 6);
    // The announcement names the grenade by the handle its listeners hold; its return to the pool after it
    // renewed the handle.
    EXPECT_EQ(explosion.exploding, life.ToNumber());
    EXPECT_EQ(life.Get(), nullptr);
    EXPECT_EQ(explosion.reportId, 38); // the template id when no report id was given
    EXPECT_EQ(explosion.value, 10);
    EXPECT_EQ(explosion.floatValue, 9.0f);
    EXPECT_FALSE(object->IsTakenFromPool());
    EXPECT_FALSE(object->IsVisible());
    // The explosion effect came from its pool and stands where the grenade exploded.
    const int32_t pool = level.FindEffectPool("boom");
    ASSERT_GE(pool, 0);
    const CEffectPool& booms = *level.GetEffectPools()[static_cast<size_t>(pool)].pool;
    EXPECT_EQ(booms.GetCapacity(), 2);
    ASSERT_EQ(booms.GetInUseCount(), 1);
    EXPECT_EQ(booms.GetEffect(0)->GetEmitters().front()->getPosition().X, explosion.centre[0]);
}

TEST_F(CGrenadeComponentTest, ThrowSpeedGrowsWithTheSecondVector) {
    const struct {
        vector3df second;
        float speed;
    } cases[] = {
        {{1.0f, 0.0f, 0.0f}, 10.0f},
        {{-1.0f, 0.0f, 0.0f}, 5.0f},
        {{0.5f, 0.0f, 0.0f}, 7.5f},
    };
    for (const auto& c : cases) {
        CGrenadeComponent* grenade = MakeGrenade(Grenade(false), {0.0f, 0.0f, 2.0f});
        grenade->Throw({1.0f, 0.0f, 0.0f}, c.second, nullptr, 38, -1);
        EXPECT_EQ(grenade->GetSpeed(), c.speed);
    }
}

TEST_F(CGrenadeComponentTest, ScriptThrowsNeedAllEightArguments) {
    CGrenadeComponent* grenade = MakeGrenade(Grenade(false), {0.0f, 0.0f, 2.0f});
    std::vector<paramData> params(7);
    params[0].floatValue = 1.0f;
    Command(*grenade->GetOwner(), "throw", params);
    EXPECT_EQ(grenade->GetState(), CGrenadeComponent::STATE_INACTIVE);
    CGameObject thrower(1);
    params.resize(8);
    params[6].object = &thrower;
    params[7].intValue = 38;
    Command(*grenade->GetOwner(), "throw", params);
    EXPECT_EQ(grenade->GetState(), CGrenadeComponent::STATE_FLYING);
    EXPECT_EQ(grenade->GetThrower(), &thrower);
}

TEST_F(CGrenadeComponentTest, AnNpcThrowReachesItsTargetInAnArc) {
    CComponentGrenade record = Grenade(false);
    record.ThrowSpeed = 25.0f;
    CGrenadeComponent* grenade = MakeGrenade(record, {0.0f, 0.0f, 1.0f});
    grenade->ThrowAt({10.0f, 0.0f, 1.0f});
    EXPECT_NEAR(grenade->GetVelocity().X, 20.0f, 1e-4f);
    EXPECT_NEAR(grenade->GetVelocity().Z, 2.45f, 1e-4f);

    // A target at the hand gives no arc to divide by: the grenade is dropped.
    CGrenadeComponent* dropped = MakeGrenade(record, {0.0f, 0.0f, 1.0f});
    dropped->ThrowAt({0.0f, 0.0f, 1.0f});
    EXPECT_EQ(dropped->GetVelocity(), vector3df());
    EXPECT_EQ(dropped->GetState(), CGrenadeComponent::STATE_FLYING);
}

TEST_F(CGrenadeComponentTest, AMineSticksAlongTheNormalWithItsTripwireAndDetonates) {
    MakeGeometry("ceiling.bdae", {}, true);
    CGrenadeComponent* mine = MakeGrenade(Grenade(true), {0.0f, 0.0f, 1.0f});
    mine->Throw({0.0f, 0.0f, -1.0f}, {}, nullptr, 38, 5);
    Fly(*mine, 10);
    ASSERT_EQ(mine->GetState(), CGrenadeComponent::STATE_STUCK);
    EXPECT_NEAR(mine->GetOwner()->GetPosition().Z, 0.0f, 1e-4f);
    EXPECT_NEAR(mine->GetTripwireLength(), 3.0f, 1e-4f); // cut by the ceiling

    // Something of an actor's group crossing the wire sets it off.
    WriteData("post.col", WriteCollisionMesh({MakeFloorGroup("", 0.5f, 0.0f, 1)}));
    CComponentCollision& postRecord = Keep(CComponentCollision{});
    postRecord.modelFile = "post.bdae";
    CGameObject& post = MakeObject(4);
    post.SetPosition({5.0f, 0.0f, 1.5f});
    auto* postCollision = AddComponent<CCollisionComponent>(post, COMPONENT_COLLISION, &postRecord);
    postCollision->SetCollisionFilter(0x0040, 0xFFFF);
    post.Init(nullptr);
    post.LoadSceneNode();
    Fly(*mine, 1);
    EXPECT_EQ(mine->GetState(), CGrenadeComponent::STATE_STUCK);
    post.SetPosition({0.0f, 0.0f, 1.5f});
    postCollision->Update(16);
    Fly(*mine, 1);
    EXPECT_EQ(mine->GetState(), CGrenadeComponent::STATE_INACTIVE);
    ASSERT_EQ(explosions.ids.size(), 1u);
    EXPECT_EQ(explosions.As<EvGrenadeExplode>(0).reportId, 5);
    // The explosion's decal is that of the floor's surface type.
    ASSERT_EQ(decals.GetDecalCount(), 1);
    EXPECT_EQ(decals.GetLastDecal().kind, 1);
    EXPECT_EQ(decals.GetLastDecal().size, 0.5f);
}

TEST_F(CGrenadeComponentTest, DetonationExplodesEveryGrenadeInUseOutsideASession) {
    CGrenadeComponent* mine = MakeGrenade(Grenade(true), {0.0f, 0.0f, 1.0f});
    CGrenadeComponent* grenade = MakeGrenade(Grenade(false), {0.0f, 0.0f, 5.0f});
    grenade->Throw({1.0f, 0.0f, 0.0f}, {}, nullptr, 38, -1);
    global.PostEvent(EvDetonate());
    global.Update();
    EXPECT_EQ(explosions.ids.size(), 2u);
    EXPECT_EQ(mine->GetState(), CGrenadeComponent::STATE_INACTIVE);
    global.PostEvent(EvDetonate()); // neither is in use any more
    global.Update();
    EXPECT_EQ(explosions.ids.size(), 2u);
}

TEST_F(CGrenadeComponentTest, AStickyGrenadeExplodesOnAMovingObjectInsteadOfSticking) {
    WriteData("lift.col", WriteCollisionMesh({MakeFloorGroup("", 2.0f, 0.0f, 3)}));
    MakeGeometry("lift.bdae", {0.0f, 0.0f, 1.0f}, false);
    CGrenadeComponent* mine = MakeGrenade(Grenade(true), {0.0f, 0.0f, 2.0f});
    mine->Throw({0.0f, 0.0f, -1.0f}, {}, nullptr, 38, -1);
    Fly(*mine, 10);
    EXPECT_EQ(mine->GetState(), CGrenadeComponent::STATE_INACTIVE);
    EXPECT_EQ(explosions.ids.size(), 1u);
}

// The thrower may go before its grenade lands: back to its pool, or destroyed. The grenade then has no
// thrower, and its explosion names the thrower's old handle, which finds nothing.
TEST_F(CGrenadeComponentTest, AGrenadeOutlivesItsThrower) {
    for (const bool pooled : {true, false}) {
        CGameObject* thrower = nullptr;
        if (pooled) {
            thrower = MakeGrenade(Grenade(false), {})->GetOwner();
        } else {
            thrower = &MakeObject(42);
        }
        const ObjectHandle throwerHandle = thrower->GetHandle();
        CGrenadeComponent* grenade = MakeGrenade(Grenade(false), {0.0f, 0.0f, 2.0f});
        grenade->Throw({1.0f, 0.0f, 0.0f}, {}, thrower, 38, -1);
        EXPECT_EQ(grenade->GetThrower(), thrower);
        if (pooled) {
            thrower->ReturnToPool();
        } else {
            objects.back().reset();
        }
        EXPECT_EQ(grenade->GetThrower(), nullptr) << "pooled " << pooled;
        explosions.ids.clear();
        explosions.records.clear();
        Fly(*grenade, 30);
        EXPECT_EQ(grenade->GetState(), CGrenadeComponent::STATE_INACTIVE);
        ASSERT_EQ(explosions.ids.size(), 1u) << "pooled " << pooled;
        EXPECT_EQ(explosions.As<EvGrenadeExplode>(0).source, throwerHandle.ToNumber());
    }
}

// A session on the local network in which this device is player 0.
class LocalSession : public GameMpManager {
public:
    LocalSession() {
        m_transport = std::make_unique<Comms>(false);
        m_myPlayerId = 0;
    }
};

TEST_F(CGrenadeComponentTest, AThrowFromAnotherDeviceNamesItsThrowerOnlyWhenTheSessionKnowsThePlayer) {
    LocalSession session;
    CGameObject& thrower = MakeObject(42);
    session.GetPlayer(1).active = true;
    session.GetPlayer(1).gameObject = &thrower;
    // Stamped a second ahead of the session clock, so that no catch-up for the time the test takes moves
    // the grenade away from where it arrived.
    const int32_t sent = session.GetSessionTime() + 1000;
    CGrenadeComponent* known = MakeGrenade(Grenade(false), {});
    known->ThrowFromNetwork({0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, {}, 7, sent, 1, 0.0f);
    EXPECT_EQ(known->GetThrower(), &thrower);
    EXPECT_EQ(known->GetSpeed(), 5.0f);
    EXPECT_EQ(known->GetOwner()->GetPosition(), vantor::core::vector3df(0.0f, 0.0f, 2.0f));
    CGrenadeComponent* unknown = MakeGrenade(Grenade(false), {});
    unknown->ThrowFromNetwork({0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, {}, 7, sent, 9, 3.0f);
    EXPECT_EQ(unknown->GetThrower(), nullptr);
    EXPECT_EQ(unknown->GetSpeed(), 3.0f);
    EXPECT_EQ(session.GetPlayers().size(), 2u); // no slot was made for the unknown player
}

TEST_F(CGrenadeComponentTest, AnNpcThrowInALocalSessionIsReplayedAtItsExactSpeed) {
    LocalSession session;
    CComponentGrenade record = Grenade(false);
    record.ThrowSpeed = 25.0f;
    CGrenadeComponent* grenade = MakeGrenade(record, {0.0f, 0.0f, 1.0f});
    grenade->ThrowAt({10.0f, 0.0f, 1.0f}); // (20, 0, 2.45): a speed of 20.149...
    // Message 27: the throw with its speed as the extra value after the 26 bytes of a throw.
    const std::vector<uint8_t> sent = session.GetBroadcastPacket();
    ASSERT_EQ(sent.size(), 30u);
    EXPECT_EQ(sent[0], GameMpManager::kMessageGrenadeThrowExtra);
    const float speed = message_words::GetFloat(sent.data() + 26);
    EXPECT_EQ(speed, grenade->GetSpeed());
    EXPECT_NEAR(speed, 20.1495f, 1e-3f);
    const auto unit = [&](size_t at) {
        return static_cast<float>(message_words::GetHalf(sent.data() + at)) * 2.0f / 65535.0f - 1.0f;
    };
    const vantor::core::vector3df direction(unit(12), unit(14), unit(16));

    // The other device flies it at the speed it was sent, so it lands where this one's does (within the
    // direction's 16-bit steps).
    CGrenadeComponent* replay = MakeGrenade(record, {});
    replay->ThrowFromNetwork({}, direction, direction, -1, session.GetSessionTime() + 1000, -1, speed);
    EXPECT_NEAR(replay->GetVelocity().X, grenade->GetVelocity().X, 2e-3f);
    EXPECT_NEAR(replay->GetVelocity().Z, grenade->GetVelocity().Z, 2e-3f);
}

// A host whose own player is 0 and whose player 1 joined on device 1.
class GrenadeHost : public GameMpManager {
public:
    GrenadeHost() {
        m_transport = std::make_unique<Comms>(true);
        m_myPlayerId = 0;
        AddPlayerDetails("joiner", 1, 1, nullptr);
        SetPlayerStatusActive(1);
        GetPlayer(1).active = true;
    }
};

TEST_F(CGrenadeComponentTest, AThrowTravelsAs26Or27ByItsExtraValueAndFliesAPooledGrenade) {
    CGrenadeComponent* first = MakeGrenade(Grenade(false), {});
    const int32_t type = first->GetOwner()->GetTemplateId();
    GrenadeHost host;
    host.AddGrenadeType(type);
    struct Case {
        float extra;
        uint8_t type;
        size_t size;
    };
    for (const Case c : {Case{0.0f, 26, 26}, Case{-1.0f, 26, 26}, Case{2.5f, 27, 30}}) {
        std::vector<uint8_t> message;
        host.MP_WriteGrenadeThrow(message, {}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, type, 23096, c.extra, 1234, 1);
        ASSERT_EQ(message.size(), c.size) << c.extra;
        EXPECT_EQ(message[0], c.type) << c.extra;
        // Thrower 1, time 1234, the direction's x at the top of its steps, the motion's z at the bottom, grenade
        // index 0 and no weapon index (23096 is not listed).
        EXPECT_EQ(message[1], 1);
        EXPECT_EQ(message_words::GetWord(message.data() + 2), 1234u);
        EXPECT_EQ(message_words::GetHalf(message.data() + 12), 65535);
        EXPECT_EQ(message_words::GetHalf(message.data() + 22), 0);
        EXPECT_EQ(message[24], 0);
        EXPECT_EQ(message[25], 255);
    }
    // The host's write goes to the joiner's packet, not its own.
    host.MP_SendGrenadeThrow({}, {1.0f, 0.0f, 0.0f}, {}, type, -1, 0.0f, -1, -1, -1);
    ASSERT_EQ(host.GetPlayerPacket(1).size(), 26u);
    EXPECT_EQ(host.GetPlayerPacket(1)[1], 0) << "thrower -1 is this device's player";
    EXPECT_TRUE(host.GetPlayerPacket(0).empty());

    // Received, a free grenade of the type flies from the position; an unknown type index throws nothing.
    std::vector<uint8_t> message;
    host.MP_WriteGrenadeThrow(message, {0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, {}, type, -1, 0.0f,
                              host.GetMatchTime() + 1000, 1);
    const int32_t before = level.FindObjectPool(type)->GetInUseCount();
    EXPECT_TRUE(host.HandleGrenadeThrowMessage(message.data(), message.size()));
    EXPECT_EQ(level.FindObjectPool(type)->GetInUseCount(), before + 1);
    message[24] = 7;
    EXPECT_TRUE(host.HandleGrenadeThrowMessage(message.data(), message.size()));
    EXPECT_EQ(level.FindObjectPool(type)->GetInUseCount(), before + 1);
    EXPECT_FALSE(host.HandleGrenadeThrowMessage(message.data(), 20)) << "cut short";
}

TEST_F(CGrenadeComponentTest, AJoinerGetsTheGrenadesLyingArmedAndPlacesItsOwnCopies) {
    // Template 2586, the mines' pool: sticky grenades.
    CObjectLibraryWriter writer;
    writer.AddTemplate(CGrenadeComponent::kMineTemplateId).Add(Grenade(true), false);
    const std::string bytes = writer.Build();
    std::vector<char> copy(bytes.begin(), bytes.end());
    CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
    libraries.push_back(std::make_unique<CGameObjectManager>(0, stream));
    level.SetObjectManager(libraries.back().get());
    CGameObject* lying = level.AcquireObject(CGrenadeComponent::kMineTemplateId);
    CGameObject* flying = level.AcquireObject(CGrenadeComponent::kMineTemplateId);
    ASSERT_NE(lying, nullptr);
    ASSERT_NE(flying, nullptr);
    auto* mine = static_cast<CGrenadeComponent*>(lying->GetComponent(CGrenadeComponent::kTypeId));
    mine->PlaceLying({4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f}, 1);
    EXPECT_EQ(mine->GetState(), CGrenadeComponent::STATE_STUCK);

    std::vector<uint8_t> sent;
    {
        GrenadeHost host;
        host.AddGrenadeType(CGrenadeComponent::kMineTemplateId);
        host.MP_ServerSendLyingGrenades(1);
        sent = host.GetPlayerPacket(1);
        // {57, length 15, one grenade: thrower 1, x, y, z, rotation 0, 0, 90 degrees (64), type index 0}.
        ASSERT_EQ(sent.size(), 15u);
        EXPECT_EQ(sent[0], 57);
        EXPECT_EQ(message_words::GetHalf(sent.data() + 1), 15);
        EXPECT_EQ(sent[3], 1) << "only the armed grenade at rest";
        EXPECT_EQ(sent[4], 1);
        EXPECT_EQ(sent[13], 64);
        EXPECT_EQ(sent[14], 0);
    }
    LocalSession client;
    client.AddGrenadeType(CGrenadeComponent::kMineTemplateId);
    const int32_t before = level.FindObjectPool(CGrenadeComponent::kMineTemplateId)->GetInUseCount();
    EXPECT_TRUE(client.HandleLyingGrenadesMessage(sent.data(), sent.size()));
    CGameObjectPool& pool = *level.FindObjectPool(CGrenadeComponent::kMineTemplateId);
    ASSERT_EQ(pool.GetInUseCount(), before + 1);
    auto* placed = static_cast<CGrenadeComponent*>(pool.GetObject(before)->GetComponent(CGrenadeComponent::kTypeId));
    EXPECT_EQ(placed->GetState(), CGrenadeComponent::STATE_STUCK);
    EXPECT_EQ(placed->GetThrowerPlayerIndex(), 1);
    EXPECT_NEAR(placed->GetOwner()->GetRotation().Z, 90.0f, 1.5f);
    // A count the length does not hold is refused.
    sent[3] = 2;
    EXPECT_FALSE(client.HandleLyingGrenadesMessage(sent.data(), sent.size()));
}

TEST_F(CGrenadeComponentTest, TheSharedProbeLivesAsLongAsAnyGrenade) {
    const int32_t before = CGrenadeComponent::GetProbeUsers();
    {
        CGameObject a(38);
        CGameObject b(38);
        a.AddComponent(new CGrenadeComponent(&a));
        b.AddComponent(new CGrenadeComponent(&b));
        EXPECT_EQ(CGrenadeComponent::GetProbeUsers(), before + 2);
    }
    EXPECT_EQ(CGrenadeComponent::GetProbeUsers(), before);
}

} // namespace
