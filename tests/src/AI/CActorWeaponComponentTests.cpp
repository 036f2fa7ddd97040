/*
 * Fires an actor's weapon in a small level and checks what comes of it: projectiles drawn from a
 * pool, their start and aim points, spread, sounds, muzzle flash and messages to other devices. A
 * test fills in a weapon record, Arm builds an actor with a muzzle node around it, FireAt shoots,
 * and Flying reads the launched projectiles back out of the pool. TestSession adds a match in
 * which this device hosts or is a client, and decodes the shots in its outgoing packet. Arm has to
 * come before FireAt, since it sets the actor that fires.
 */
#include "AI/CActorWeaponComponent.h"
#include "Math/GameRandom.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "tests/src/Multiplayer/ShotMessageDecoder.h"
#include "Objects/Records/CComponentActorWeapon.h"
#include "Player/CTargetableComponent.h"

#include "tests/src/Player/ProjectileTestWorld.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <memory>

using vantor::core::vector3df;

namespace tests {
namespace {

// A session on this device, hosting it or not.
class TestSession : public GameMpManager {
public:
    // The host's own player 0 is in the match, so that the host's shots land in its packet.
    explicit TestSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = 0;
        AddPlayerDetails("host", 0, 0, nullptr);
        SetPlayerStatusActive(0);
        AddPlayerDetails("client", 1, 1, nullptr);
        SetPlayerStatusActive(1);
        SetWorldBox({{-200, -200, -200}, {200, 200, 200}});
    }
    // What the other devices receive: the host's packet for player 1, a client's broadcast packet.
    std::vector<tests::DecodedShot> Shots(uint8_t type) const {
        std::vector<tests::DecodedShot> shots;
        // Decoding does not empty the packet, so a later call counts earlier shots again: the host
        // test still finds its one full fire message after a short one has gone out.
        for (const tests::DecodedShot& shot :
             tests::DecodeShots(*this, IsServer() ? GetPlayerPacket(1) : GetBroadcastPacket())) {
            if (shot.type == type) {
                shots.push_back(shot);
            }
        }
        return shots;
    }
    std::vector<tests::DecodedShot> GetSentFires() const { return Shots(kMessageFire); }
    std::vector<tests::DecodedShot> GetSentShortFires() const { return Shots(kMessageShortFire); }
};

void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// An actor at the origin whose model has a node "muzzle" at (0, 1, 2), with one actor weapon firing the
// pooled shot template of the projectile world.
class CActorWeaponComponentTest : public ProjectileWorldTest {
protected:
    // Template ids next to kShot. kActor is also the weapon id expected on a shot, which names its
    // weapon by the template of the actor carrying it.
    static constexpr int32_t kFlash = 810;
    static constexpr int32_t kActor = 811;
    static constexpr int32_t kKindShot = 812;
    const vector3df kMuzzle{0.0f, 1.0f, 2.0f};

    void SetUp() override {
        ProjectileWorldTest::SetUp();
        SetRandomSeed(7);
    }

    // The shot library plus a flash template and a shot whose data has the kind byte set.
    void BuildWeaponLibrary(const CComponentProjectile& shot) {
        // The old pools go before the library is replaced, so that no pool built from the former
        // templates is left to serve the new ones.
        level.DestroyPools();
        level.InitEffectPools();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(shot, true);
        writer.AddTemplate(kFlash).Add(HealthData(), true);
        CComponentProjectile kind = shot;
        kind.Kind = true;
        writer.AddTemplate(kKindShot).Add(kind, true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    // The usual aim (0, 101, 2) lies 100 from the muzzle, twice the shot distance, so the cut to
    // 50 shows: from (0, 1, 2) the shot gets the aim point (0, 51, 2).
    static CComponentActorWeapon WeaponData() {
        CComponentActorWeapon data;
        data.projectileTemplate = kShot;
        data.shotDistance = 50.0f;
        data.attachNode = "muzzle";
        data.flashTimeMs = 100;
        return data;
    }
    // Makes a new actor on each call and points actor at it; one armed before stays in the world.
    // A library is built only when there is none yet, so a test that wants another bullet calls
    // BuildWeaponLibrary first.
    CActorWeaponComponent& Arm(const CComponentActorWeapon& data) {
        if (library == nullptr) {
            BuildWeaponLibrary(Bullet());
        }
        actor = &MakeObject(kActor);
        const vantor::Ptr<vantor::scene::ISceneNode> muzzle(new vantor::scene::CEmptySceneNode(0));
        muzzle->setName("muzzle");
        muzzle->setPosition(kMuzzle);
        actor->GetSceneNode()->addChild(muzzle);
        auto* weapon = AddComponent<CActorWeaponComponent>(*actor, CActorWeaponComponent::kTypeId, &Keep(data));
        weapon->Init();
        // The flash template has no model: the flash gets a plain node to hang on the muzzle.
        if (CGameObject* flash = weapon->GetFlashObject()) {
            flash->AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
        }
        // Comes last, because here the weapon finds its muzzle node and hangs the flash on it;
        // both nodes must exist by then.
        weapon->OnSceneNodeLoaded();
        return *weapon;
    }
    void FireAt(CActorWeaponComponent& weapon, const vector3df& aim, CGameObject* target = nullptr, bool lead = false,
                const vector3df& motion = {}, int32_t motionMs = 0) {
        weapon.Fire(aim, actor, false, target, lead, motion, motionMs);
    }
    // The shots of the template that are flying.
    std::vector<CProjectileComponent*> Flying(int32_t templateId = kShot) const {
        // Being taken from the pool is not enough to count, since a projectile still held on the
        // weapon is taken as well; it must be active too. The order is that of the pool's slots,
        // and a template without a pool gives an empty list.
        std::vector<CProjectileComponent*> shots;
        const CGameObjectPool* pool = level.FindObjectPool(templateId);
        for (int32_t i = 0; pool != nullptr && i < pool->GetCapacity(); ++i) {
            CGameObject* object = pool->GetObject(i);
            auto* shot = static_cast<CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE));
            if (object->IsTakenFromPool() && shot->IsActive()) {
                shots.push_back(shot);
            }
        }
        return shots;
    }

    CGameObject* actor = nullptr;
};

TEST_F(CActorWeaponComponentTest, ArmingResolvesSoundsCountsThePoolAndMakesAHiddenFlashOnTheMuzzle) {
    CComponentActorWeapon data = WeaponData();
    data.flashTemplate = kFlash;
    // The middle name has no sound and is dropped, so the ids close up to 4 and 6.
    data.fireSounds = {{"s4"}, {"nope"}, {"s6"}};
    CActorWeaponComponent& weapon = Arm(data);
    EXPECT_EQ(weapon.GetFireSoundIds(), (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(weapon.GetSpread(), 0.0f);
    EXPECT_EQ(weapon.GetFlashTimer(), -1);
    ASSERT_NE(level.FindObjectPool(kShot), nullptr);
    ASSERT_NE(weapon.GetFlashObject(), nullptr);
    EXPECT_FALSE(weapon.GetFlashObject()->IsVisible());
    ASSERT_TRUE(weapon.GetAttachNode());
    EXPECT_EQ(weapon.GetFlashObject()->GetSceneNode()->getParent(), weapon.GetAttachNode().get());

    // The flash object outlives the model, so it must let go of the muzzle here, or it would stay
    // hung on a node of the unloaded model.
    weapon.OnSceneNodeUnloaded();
    EXPECT_FALSE(weapon.GetAttachNode());
    EXPECT_EQ(weapon.GetFlashObject()->GetSceneNode()->getParent(), nullptr);
}

TEST_F(CActorWeaponComponentTest, ShotsLeaveTheMuzzleTowardsTheAimPointAndShowTheFlashForItsTime) {
    CComponentActorWeapon data = WeaponData();
    data.flashTemplate = kFlash;
    CActorWeaponComponent& weapon = Arm(data);
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    const std::vector<CProjectileComponent*> shots = Flying();
    ASSERT_EQ(shots.size(), 1u);
    ExpectNear(shots[0]->GetStartPoint(), kMuzzle);
    ExpectNear(shots[0]->GetAimPoint(), kMuzzle + vector3df(0.0f, 50.0f, 0.0f));
    EXPECT_EQ(shots[0]->GetShooter(), actor);
    EXPECT_EQ(shots[0]->GetWeaponId(), kActor);
    EXPECT_EQ(shots[0]->GetDamageKind(), CActorWeaponComponent::kShotKind);

    EXPECT_TRUE(weapon.GetFlashObject()->IsVisible());
    // 60 and 40 add up to the flash time of 100; the flash goes out on reaching it, not one update
    // later.
    weapon.Update(60);
    EXPECT_TRUE(weapon.GetFlashObject()->IsVisible());
    weapon.Update(40);
    EXPECT_FALSE(weapon.GetFlashObject()->IsVisible());
}

TEST_F(CActorWeaponComponentTest, SpreadGrowsByItsStepUpToTheMaximumAndKeepsTheShotDistance) {
    CComponentActorWeapon data = WeaponData();
    data.maxSpread = 10.0f;
    data.spreadStep = 4.0f;
    CActorWeaponComponent& weapon = Arm(data);
    // Each shot adds the step, cut at the maximum: 4, 8, then 12 cut to 10, then 10 again.
    for (const float expected : {4.0f, 8.0f, 10.0f, 10.0f}) {
        FireAt(weapon, {0.0f, 101.0f, 2.0f});
        EXPECT_EQ(weapon.GetSpread(), expected);
    }
    for (const CProjectileComponent* shot : Flying()) {
        const vector3df offset = shot->GetAimPoint() - kMuzzle;
        // Spread turns the direction and leaves its length alone. Two turns of up to 10 degrees
        // each keep at least cos(10) x cos(10), about 0.97, of the length along Y: 48.5 of 50.
        EXPECT_NEAR(offset.getLength(), 50.0f, 1e-3f);
        // Within 10 degrees of the aim on either turn.
        EXPECT_GE(offset.Y / 50.0f, std::cos(0.1745f) * std::cos(0.1745f) - 1e-4f);
    }
    weapon.Init();
    EXPECT_EQ(weapon.GetSpread(), 0.0f);
}

TEST_F(CActorWeaponComponentTest, FireSoundsPlayInTurnStartingWithTheSecond) {
    CComponentActorWeapon data = WeaponData();
    data.fireSounds = {{"s1"}, {"s2"}, {"s3"}};
    CActorWeaponComponent& weapon = Arm(data);
    for (int i = 0; i < 4; ++i) {
        FireAt(weapon, {0.0f, 101.0f, 2.0f});
    }
    // The index moves on before the sound is picked, so from 0 it runs 1, 2, 0, 1, which are the
    // ids 2, 3, 1, 2.
    EXPECT_EQ(sound.played, (std::vector<int32_t>{2, 3, 1, 2}));
}

TEST_F(CActorWeaponComponentTest, TheProjectileOnTheWeaponFiresOnceUntilArmedAgainAndGoesBackToItsPool) {
    CComponentActorWeapon data = WeaponData();
    data.projectileOnWeapon = true;
    CActorWeaponComponent& weapon = Arm(data);
    ASSERT_NE(weapon.GetProjectileOnWeapon(), nullptr);
    EXPECT_EQ(ObjectsInUse(kShot), 1);

    // Arming again hands the held one back instead of deleting it.
    weapon.Prepare();
    EXPECT_EQ(ObjectsInUse(kShot), 1);

    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    EXPECT_EQ(Flying().size(), 1u);
    EXPECT_EQ(weapon.GetProjectileOnWeapon(), nullptr);
    // With nothing held, this shot launches nothing instead of drawing another from the pool; the
    // one still in use is the first shot.
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    EXPECT_EQ(Flying().size(), 1u);
    EXPECT_EQ(ObjectsInUse(kShot), 1);

    weapon.Init();
    ASSERT_NE(weapon.GetProjectileOnWeapon(), nullptr);
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    EXPECT_EQ(Flying().size(), 2u);
}

TEST_F(CActorWeaponComponentTest, WithoutAnAttachNodeOrTemplateOnlyTheFlashShows) {
    CComponentActorWeapon data = WeaponData();
    data.flashTemplate = kFlash;
    // The model has no node of this name, so a shot has no place to start from; the flash timer is
    // set all the same.
    data.attachNode = "elsewhere";
    CActorWeaponComponent& weapon = Arm(data);
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    EXPECT_TRUE(Flying().empty());
    EXPECT_EQ(weapon.GetFlashTimer(), 100);

    // The second node stands in for the missing one.
    weapon.SetAttachNode(true, actor->GetSceneNode());
    EXPECT_TRUE(weapon.GetSecondNodeFlag());
    FireAt(weapon, {0.0f, 101.0f, 0.0f});
    ASSERT_EQ(Flying().size(), 1u);
    ExpectNear(Flying()[0]->GetStartPoint(), {0.0f, 0.0f, 0.0f});

    CComponentActorWeapon never = WeaponData();
    never.projectileTemplate = -1;
    CActorWeaponComponent& idle = Arm(never);
    idle.Fire({0.0f, 101.0f, 2.0f}, actor, false, nullptr, false, {}, 0);
    EXPECT_EQ(Flying().size(), 1u);
}

TEST_F(CActorWeaponComponentTest, FiringAlongTheFacingGoesHorizontallyFromTheOwnerThroughTheMuzzle) {
    CActorWeaponComponent& weapon = Arm(WeaponData());
    // The aim point to the side is ignored. From the owner (0, 0, 0) through the muzzle (0, 1, 2)
    // the direction is (0, 1, 0) once the height is dropped.
    weapon.Fire({100.0f, 0.0f, 0.0f}, actor, true, nullptr, false, {}, 0);
    ASSERT_EQ(Flying().size(), 1u);
    ExpectNear(Flying()[0]->GetAimPoint(), kMuzzle + vector3df(0.0f, 50.0f, 0.0f));

    // Only X and Y count: (3, 4) over its length 5 is (0.6, 0.8), and the height difference of 9
    // has no effect.
    ExpectNear(CActorWeaponComponent::ComputeFacingDirection({1, 1, 0}, {4, 5, 9}), {0.6f, 0.8f, 0.0f});
    // Straight above the owner no horizontal direction is left to normalise; the fixed (-1, 0, 0)
    // takes its place.
    ExpectNear(CActorWeaponComponent::ComputeFacingDirection({1, 1, 0}, {1, 1, 9}), {-1.0f, 0.0f, 0.0f});
}

TEST_F(CActorWeaponComponentTest, LeadMeetsATargetRunningAtTheMuzzleAndNeverAStandingOne) {
    const vector3df muzzle(0.0f, 0.0f, 0.0f);
    const vector3df target(0.0f, 100.0f, 0.0f);
    // 1 higher than the target, which tells a lead added to the aim point from one added to the
    // target's position.
    const vector3df aim(0.0f, 100.0f, 1.0f);
    // u = 10 / 1000 per ms, s = 0.1 per ms: they meet after d / (u + s).
    const vector3df running(0.0f, -10.0f, 0.0f);
    // About 909 ms: by then the target has come 9.1 closer, to Y 90.9, and the shot has flown 0.1
    // x 909, the same 90.9.
    const float t = 100.0f / 0.11f;
    ExpectNear(CActorWeaponComponent::LeadAimPoint(aim, muzzle, target, running, 1000, 0.1f),
               aim + vector3df(0.0f, -0.01f * t, 0.0f));
    // Running away faster than the shot: no positive root, the time the shot needs for the distance.
    ExpectNear(CActorWeaponComponent::LeadAimPoint(aim, muzzle, target, {0.0f, 200.0f, 0.0f}, 1000, 0.1f),
               aim + vector3df(0.0f, 0.2f * 1000.0f, 0.0f));
    // Standing, no time, no speed or no distance: the aim point itself.
    ExpectNear(CActorWeaponComponent::LeadAimPoint(aim, muzzle, target, {0.0f, 0.0005f, 0.0f}, 1000, 0.1f), aim);
    // Time and speed are divisors, and a zero distance gives no direction to close in along, so
    // each of the three needs its own way out.
    ExpectNear(CActorWeaponComponent::LeadAimPoint(aim, muzzle, target, running, 0, 0.1f), aim);
    ExpectNear(CActorWeaponComponent::LeadAimPoint(aim, muzzle, target, running, 1000, 0.0f), aim);
    ExpectNear(CActorWeaponComponent::LeadAimPoint(aim, muzzle, muzzle, running, 1000, 0.1f), aim);

    // Fired: the shot heads for the led point.
    CActorWeaponComponent& weapon = Arm(WeaponData());
    CGameObject& runner = MakeObject(kDummy);
    runner.SetPosition({100.0f, 1.0f, 2.0f});
    FireAt(weapon, {100.0f, 1.0f, 2.0f}, &runner, true, {-10.0f, 0.0f, 0.0f}, 1000);
    ASSERT_EQ(Flying().size(), 1u);
    const vector3df led = vector3df(100.0f, 1.0f, 2.0f) + vector3df(-0.01f * t, 0.0f, 0.0f) - kMuzzle;
    ExpectNear(Flying()[0]->GetAimPoint(), kMuzzle + led / led.getLength() * 50.0f);
}

TEST_F(CActorWeaponComponentTest, AClientShowsTheShotButLaunchesAndTakesNothing) {
    TestSession session(false);
    CComponentActorWeapon data = WeaponData();
    data.flashTemplate = kFlash;
    data.fireSounds = {{"s1"}, {"s2"}};
    CActorWeaponComponent& weapon = Arm(data);
    // Registered, so that the empty packets below come from the client's role and not from an
    // actor unknown to the session.
    session.RegisterNetObject(actor);
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    EXPECT_TRUE(weapon.GetFlashObject()->IsVisible());
    EXPECT_EQ(sound.played, (std::vector<int32_t>{2}));
    EXPECT_EQ(ObjectsInUse(kShot), 0);
    EXPECT_TRUE(session.GetSentFires().empty());
    EXPECT_TRUE(session.GetSentShortFires().empty());
}

TEST_F(CActorWeaponComponentTest, TheHostReplicatesShotsOfANetworkedVisibleShooter) {
    TestSession session(true);
    session.AddWeaponType(kActor);
    CActorWeaponComponent& weapon = Arm(WeaponData());
    // The first of three shots: the actor is not registered yet, so the shot flies here but no
    // message goes out.
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    EXPECT_TRUE(session.GetSentFires().empty());

    // A shooter without an NPC behaviour is networked as a targetable object.
    actor->AddComponent(new CTargetableComponent(actor));
    session.RegisterNetObject(actor);
    actor->SetNodeVisible(false);
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    EXPECT_TRUE(session.GetSentFires().empty());

    actor->SetNodeVisible(true);
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    ASSERT_EQ(session.GetSentFires().size(), 1u);
    const tests::DecodedShot fire = session.GetSentFires()[0];
    ExpectNear(fire.origin, kMuzzle, 0.01f);
    ExpectNear(fire.direction, vector3df(0.0f, 1.0f, 0.0f), 1e-4f);
    EXPECT_EQ(fire.size, 22u) << "an NPC's shot: a body of 19 bytes, flags 0";
    EXPECT_EQ(fire.flags, 0);
    EXPECT_EQ(fire.weaponId, kActor);
    EXPECT_EQ(fire.shooterId, session.GetNpcNetworkId(actor));
    // FireAt was given no target, and 3 with 255 is how the message says so.
    EXPECT_EQ(fire.targetKind, 3);
    EXPECT_EQ(fire.targetId, 255);
    EXPECT_NEAR(fire.time, session.GetMatchTime(), 50) << "sent at the current time";
    EXPECT_EQ(Flying().size(), 3u);

    // A projectile with the kind byte goes out as the short message.
    CComponentActorWeapon kindData = WeaponData();
    kindData.projectileTemplate = kKindShot;
    CActorWeaponComponent& kindWeapon = Arm(kindData);
    // Arm has replaced actor, so the new one needs its own targetable component and registration
    // before it counts as networked.
    actor->AddComponent(new CTargetableComponent(actor));
    session.RegisterNetObject(actor);
    FireAt(kindWeapon, {0.0f, 101.0f, 2.0f});
    ASSERT_EQ(session.GetSentShortFires().size(), 1u);
    EXPECT_EQ(session.GetSentShortFires()[0].shooterId, session.GetNpcNetworkId(actor));
    EXPECT_EQ(session.GetSentFires().size(), 1u);
}

TEST_F(CActorWeaponComponentTest, ABeamSmoothingOfZeroFollowsInNoTime) {
    CComponentActorWeapon data = WeaponData();
    data.beamSmoothing = 4.0f;
    EXPECT_EQ(Arm(data).GetFollowTimeMs(), 750);
    data.beamSmoothing = 0.0f;
    EXPECT_EQ(Arm(data).GetFollowTimeMs(), 0);
}

TEST_F(CActorWeaponComponentTest, HeldProjectilesGoneElsewhereAreNotTouched) {
    CComponentActorWeapon data = WeaponData();
    data.projectileOnWeapon = true;
    data.flashTemplate = kFlash;
    CActorWeaponComponent& weapon = Arm(data);
    ASSERT_NE(weapon.GetProjectileOnWeapon(), nullptr);
    // Hands the projectile back to the pool without telling the weapon, which has to notice before
    // it fires it or returns it a second time.
    level.ReleaseAll();
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    weapon.Prepare();
    // Goes further and deletes the pooled objects, so the weapon must report no projectile rather
    // than a pointer to freed memory.
    level.DestroyPools();
    EXPECT_EQ(weapon.GetProjectileOnWeapon(), nullptr);
    FireAt(weapon, {0.0f, 101.0f, 2.0f});
    weapon.Update(16);
    // The actor goes with its weapon and flash.
    objects.clear();
}

} // namespace
} // namespace tests
