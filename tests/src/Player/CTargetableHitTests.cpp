// Hits become damage: bullets with their body factors and team rules, explosions with their falloff,
// area hits, damage zones, the hit marker and the damage effect; and a hitscan shot kills a dummy.
#include "Player/CTargetableComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Level/CZone.h"
#include "Objects/CDamageComponent.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentDamage.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentTargetable.h"

#include "ProjectileTestWorld.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// Records the messages its object hears (19: a teammate was hit).
class MessageLog : public IComponent {
public:
    explicit MessageLog(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    // Messages() finds the log by this number, so 51 has to match there.
    int32_t GetTypeId() const override { return 51; }
    // The parameter is kept as a bare pointer and the tests only compare its address, so it need
    // not outlive the call that sent it.
    void OnMessage(int message, void* parameter) override { heard.emplace_back(message, parameter); }
    std::vector<std::pair<int, void*>> heard;
};

// Events carry their points as plain arrays. Taking the array by reference with its size makes a
// field of another length fail to compile.
void Store(float (&out)[3], const vector3df& v) {
    out[0] = v.X;
    out[1] = v.Y;
    out[2] = v.Z;
}

class TargetableHitTest : public tests::ProjectileWorldTest {
protected:
    void SetUp() override {
        ProjectileWorldTest::SetUp();
        // MakeShooter puts its shooters in this zone. Without the reference it would not count as
        // active, and their shots would do no damage.
        zone.AddActiveRef();
        global.AddReceiver(EVENT_TARGET_DEAD, &events);
        global.AddReceiver(EVENT_BULLET_HIT, &events);
        global.Update();
    }
    // The zone is a member of this fixture and is destroyed before the members of the base, so
    // every object has to let go of it here. The base is torn down last because the steps before
    // it still need the objects and the level.
    void TearDown() override {
        for (const std::unique_ptr<CGameObject>& object : objects) {
            if (object != nullptr) { // the player went to the level
                object->SetZone(nullptr);
            }
        }
        // The player's slot in the list is empty, so the loop above cannot reach it; the level is
        // asked for it instead.
        if (CGameObject* player = level.GetPlayer()) {
            player->SetZone(nullptr);
        }
        ProjectileWorldTest::TearDown();
    }
    // A shooter in an active zone, of a team, listening to its messages.
    CGameObject& MakeShooter(uint8_t team = 1) {
        CGameObject& shooter = MakeObject();
        shooter.SetTeam(team);
        shooter.SetZone(&zone);
        // The same log is registered twice: as a component so that Messages() can look it up, and
        // as a listener so that OnMessage is called.
        auto* log = new MessageLog(&shooter);
        shooter.AddComponent(log);
        shooter.AddMessageListener(log);
        return shooter;
    }
    // The cast is unchecked, so this is only for objects from MakeShooter, which carry the log.
    static MessageLog& Messages(CGameObject& shooter) { return *static_cast<MessageLog*>(shooter.GetComponent(51)); }
    // A dummy at the origin, its health listened to.
    CGameObject& Dummy(tests::HealthListener*& listener) {
        // The listener comes back through the reference parameter, since the return value is the
        // dummy itself.
        CGameObject& dummy = TakeDummy({0, 0, 0});
        auto* health = static_cast<CHealthComponent*>(dummy.GetComponent(COMPONENT_HEALTH));
        listener = &Listen(*health, 52);
        return dummy;
    }
    // A bullet across the dummy at the height, from -y to +y.
    EvBulletHitObject Bullet(float height, CGameObject* shooter, float damage = 10.0f) {
        // This overload hides the inherited Bullet() that takes no arguments and returns the
        // projectile's record, which is why the tests call that one by its qualified name.
        EvBulletHitObject bullet;
        Store(bullet.pointA, {0, -5, height});
        Store(bullet.pointB, {0, 5, height});
        // Objects are named by the number of their handle, and 0 stands for no shooter.
        bullet.shooter = shooter != nullptr ? shooter->GetHandle().ToNumber() : 0;
        // The projectile has to be an object that still exists, or the target ignores the hit, so
        // the fixture keeps one for all bullets.
        bullet.projectile = projectile.GetHandle().ToNumber();
        bullet.damage = damage;
        bullet.radius = 0.05f;
        bullet.weaponId = 3;
        bullet.damageKind = 2;
        return bullet;
    }
    static float Health(const CGameObject& object) { return object.GetHealth(); }

    CZone zone;
    // Bound while the fixture is constructed, before SetUp runs; the base is complete by then, so
    // MakeObject can be used.
    CGameObject& projectile = MakeObject();
};

TEST_F(TargetableHitTest, ABulletDealsItsDamageTimesTheBodysFactor) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    CGameObject& shooter = MakeShooter(1);
    struct Case {
        float height;
        float amount;
    };
    // At height 1 the factor is 1, so 10 damage leaves 90. At height 3 it is 3, so 10 becomes 30
    // and leaves 70. Height 6 passes above every body.
    const Case cases[] = {{1.0f, 10.0f}, {3.0f, 30.0f}, {6.0f, 0.0f}};
    for (const Case& c : cases) {
        tests::HealthListener* listener = nullptr;
        CGameObject& dummy = Dummy(listener);
        // SendEvent acts before it returns, so the health can be read on the next line without an
        // update.
        dummy.SendEvent(Bullet(c.height, &shooter));
        EXPECT_EQ(Health(dummy), 100.0f - c.amount) << c.height;
        // Each case expects to start from 100 health, so the used dummy goes back before the next
        // one is taken.
        dummy.ReturnToPool();
    }
    EXPECT_EQ(CountEvents(EVENT_BULLET_HIT), 2) << "a bullet that missed every body is not announced";
}

TEST_F(TargetableHitTest, TeammatesChildrenAndShootersOutsideActiveZonesDoNoDamage) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    tests::HealthListener* listener = nullptr;
    CGameObject& dummy = Dummy(listener);
    dummy.SetTeam(2);

    CGameObject& teammate = MakeShooter(2);
    dummy.SendEvent(Bullet(1.0f, &teammate));
    ASSERT_EQ(Messages(teammate).heard.size(), 1u);
    EXPECT_EQ(Messages(teammate).heard[0].first, 19);
    // The message carries the target that was hit, not the shooter or the bullet.
    EXPECT_EQ(Messages(teammate).heard[0].second, &dummy);
    EXPECT_EQ(CountEvents(EVENT_BULLET_HIT), 0);

    // This shooter is on another team and in the active zone, so only the link to the dummy can
    // stop the damage.
    CGameObject& child = MakeShooter(1);
    ASSERT_TRUE(child.LinkToParent(dummy, dummy.GetSceneNode()));
    dummy.SendEvent(Bullet(1.0f, &child));
    // The team differs from the dummy's, which leaves the missing zone as the only reason for no
    // damage.
    CGameObject& outsider = MakeObject(); // in no zone
    outsider.SetTeam(1);
    dummy.SendEvent(Bullet(1.0f, &outsider));
    dummy.SendEvent(Bullet(1.0f, nullptr));
    // One check covers all the shots so far, because damage from any of them would still show in
    // the health.
    EXPECT_EQ(Health(dummy), 100.0f);
    EXPECT_TRUE(listener->heard.empty());

    // The counter-check: the same shot from an unrelated enemy in the active zone takes 10, so the
    // dummy could be hit all along.
    CGameObject& enemy = MakeShooter(1);
    dummy.SendEvent(Bullet(1.0f, &enemy));
    EXPECT_EQ(Health(dummy), 90.0f);
}

TEST_F(TargetableHitTest, ThePlayerDamagesOnlyWhatItsDataAllows) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    CGameObject& player = MakeShooter(1);
    // The level takes the object over, which leaves the empty slot that TearDown skips.
    MakePlayer(player);
    for (const bool allowed : {false, true}) {
        CComponentTargetable data = tools::SampleDummyTargetable();
        data.playerCanDamage = allowed;
        // The effect is named in both passes, so the flag alone decides whether it appears.
        data.hitEffect = "spark";
        CGameObject& target = MakeObject();
        AddComponent<CHealthComponent>(target, COMPONENT_HEALTH, &Keep(HealthData()));
        // The component gets a pointer to its record, and data ends with this pass of the loop, so
        // the record goes through Keep instead of being passed by its own address.
        auto* targetable = AddComponent<CTargetableComponent>(target, COMPONENT_TARGETABLE, &Keep(data));
        target.Init(nullptr);
        target.SetActive(true);
        // No frame runs between activation and the shot, so the bodies are brought up to date by
        // hand.
        targetable->UpdateBodies();
        Subscribe(target);
        target.SendEvent(Bullet(1.0f, &player));
        EXPECT_EQ(target.GetHealth(), allowed ? 90.0f : 100.0f);
        EXPECT_EQ(targetable->GetHitEffect() != nullptr, allowed) << "no hit effect either";
    }
}

TEST_F(TargetableHitTest, AShotWhoseProjectileLeftTheWorldIsIgnored) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    CGameObject& shooter = MakeShooter(1);
    tests::HealthListener* listener = nullptr;
    CGameObject& dummy = Dummy(listener);
    EvBulletHitObject bullet = Bullet(1.0f, &shooter);
    // Shooter, team and path are those of a shot that would hit, so the missing projectile is the
    // only thing that can stop it.
    bullet.projectile = 0;
    dummy.SendEvent(bullet);
    EXPECT_EQ(Health(dummy), 100.0f);
    EXPECT_EQ(CountEvents(EVENT_BULLET_HIT), 0);
}

TEST_F(TargetableHitTest, TheHitMarkerShowsOnlyForThePlayersFlaggedShots) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    CGameObject& player = MakeShooter(1);
    MakePlayer(player);
    CGameObject& other = MakeShooter(1);
    struct Case {
        CGameObject* shooter;
        int32_t weapon;
        uint8_t flag;
        int32_t duration; // 0: no marker
    };
    // Weapon 9007 shows the marker twice as long as weapon 3. The third case lacks the flag, and
    // the last has it but was not fired by the player.
    const Case cases[] = {{&player, 9007, 1, 150}, {&player, 3, 1, 75}, {&player, 3, 0, 0}, {&other, 3, 1, 0}};
    for (const Case& c : cases) {
        tests::HealthListener* listener = nullptr;
        CGameObject& dummy = Dummy(listener);
        // Clears the marker of the case before; otherwise its 75 would still be there when the
        // next case expects 0.
        level.ShowHitMarker({}, 0, 0.0f);
        EvBulletHitObject bullet = Bullet(3.0f, c.shooter);
        bullet.weaponId = c.weapon;
        bullet.projectileFlag = c.flag;
        dummy.SendEvent(bullet);
        EXPECT_EQ(level.GetHitMarker().durationMs, c.duration) << c.weapon << " " << int(c.flag);
        if (c.duration > 0) {
            // The marker shows the damage after the body's factor: 10 times 3 at this height.
            EXPECT_EQ(level.GetHitMarker().amount, 30.0f);
            EXPECT_NEAR(level.GetHitMarker().point.Z, 3.0f, 0.05f);
        }
        dummy.ReturnToPool();
    }
}

TEST_F(TargetableHitTest, Weapon15186MakesAnAreaHitOfKind13) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    CGameObject& shooter = MakeShooter(1);
    for (const bool reacts : {false, true}) {
        CComponentTargetable data = tools::SampleDummyTargetable();
        data.reactsToAreaHits = reacts;
        CGameObject& target = MakeObject();
        auto* health = AddComponent<CHealthComponent>(target, COMPONENT_HEALTH, &Keep(HealthData()));
        auto* targetable = AddComponent<CTargetableComponent>(target, COMPONENT_TARGETABLE, &Keep(data));
        tests::HealthListener& listener = Listen(*health, 52);
        target.Init(nullptr);
        target.SetActive(true);
        targetable->UpdateBodies();
        Subscribe(target);
        EvBulletHitObject bullet = Bullet(1.0f, &shooter, 12.0f);
        // The weapon's number alone turns this otherwise ordinary bullet into an area hit.
        bullet.weaponId = 15186;
        target.SendEvent(bullet);
        // The bullet crosses the body in both passes, yet the 12 damage counts only if the record
        // reacts to area hits: 100 - 12 = 88.
        EXPECT_EQ(target.GetHealth(), reacts ? 88.0f : 100.0f);
        EXPECT_EQ(CountEvents(EVENT_BULLET_HIT), 0) << "an area hit is no bullet";
        (void)listener;
    }
}

TEST_F(TargetableHitTest, ExplosionsFallOffFromTheNearestBodySurface) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    struct Case {
        float x;      // the explosion's distance from the body's axis, at the body's height
        float damage; // reach 10, 40 damage
    };
    // The body's radius is 0.5: its surface lies 0.5 nearer.
    const Case cases[] = {{10.5f, 0.0f}, {0.5f, 40.0f}, {5.5f, 20.0f}, {20.0f, 0.0f}};
    // Damage falls linearly to zero at the reach. At x = 5.5 the surface is 5 away, so 40 * (1 - 5
    // / 10) = 20. At 10.5 it is exactly 10 away and nothing is left; at 0.5 the explosion touches
    // the surface and deals all 40.
    for (const Case& c : cases) {
        tests::HealthListener* listener = nullptr;
        CGameObject& dummy = Dummy(listener);
        EvGrenadeExplode explosion;
        Store(explosion.centre, {c.x, 0, 1});
        explosion.damage = 40.0f;
        explosion.radius = 10.0f;
        explosion.value = 10;
        dummy.SendEvent(explosion);
        EXPECT_NEAR(Health(dummy), 100.0f - c.damage, 1e-3f) << c.x;
        dummy.ReturnToPool();
    }
}

TEST_F(TargetableHitTest, ABodylessTargetMeasuresExplosionsFromItsPosition) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    // Only the start flag is set and the record gets no bodies, so there is no surface to measure
    // from and no UpdateBodies call is needed.
    CComponentTargetable data;
    data.activeAtStart = true;
    CGameObject& target = MakeObject();
    target.SetPosition({0, 0, 0});
    AddComponent<CHealthComponent>(target, COMPONENT_HEALTH, &Keep(HealthData()));
    AddComponent<CTargetableComponent>(target, COMPONENT_TARGETABLE, &Keep(data));
    target.Init(nullptr);
    target.SetActive(true);
    Subscribe(target);
    EvGrenadeExplode explosion;
    Store(explosion.centre, {5, 0, 0});
    explosion.damage = 40.0f;
    explosion.radius = 10.0f;
    target.SendEvent(explosion);
    // The full distance of 5 counts, with no radius taken off: 40 * (1 - 5 / 10) = 20, which
    // leaves 80.
    EXPECT_NEAR(target.GetHealth(), 80.0f, 1e-3f);
}

TEST_F(TargetableHitTest, AFlashFadesWithoutDamageAndTeammatesExplosionsHurtNobody) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    tests::HealthListener* listener = nullptr;
    CGameObject& dummy = Dummy(listener);
    dummy.SetTeam(2);
    EvGrenadeExplode flash;
    Store(flash.centre, {1, 0, 1});
    flash.damage = 40.0f;
    flash.radius = 10.0f;
    // The damage and reach would hurt the dummy at this distance, so it is this flag that keeps
    // its health whole.
    flash.flag = 1;
    flash.shortValue = 1000;
    dummy.SendEvent(flash);
    EXPECT_EQ(Health(dummy), 100.0f);

    CGameObject& teammate = MakeShooter(2);
    // The copy keeps centre, damage and reach. With the flag cleared it is a real explosion 0.5
    // from the surface, worth 38 damage if the team rule did not stop it.
    EvGrenadeExplode explosion = flash;
    explosion.flag = 0;
    explosion.source = teammate.GetHandle().ToNumber();
    dummy.SendEvent(explosion);
    EXPECT_EQ(Health(dummy), 100.0f);
    ASSERT_EQ(Messages(teammate).heard.size(), 1u);
    // A teammate's explosion is reported with the same message as a teammate's bullet.
    EXPECT_EQ(Messages(teammate).heard[0].first, 19);
}

TEST_F(TargetableHitTest, TheDamageEffectStartsOnceAtItsHealthPercentage) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    CGameObject& shooter = MakeShooter(1);
    CComponentTargetable data = tools::SampleDummyTargetable();
    data.damageEffect = "smoke";
    data.damageEffectHealthPercent = 50.0f;
    CGameObject& target = MakeObject();
    AddComponent<CHealthComponent>(target, COMPONENT_HEALTH, &Keep(HealthData()));
    AddComponent<CTargetableComponent>(target, COMPONENT_TARGETABLE, &Keep(data));
    target.Init(nullptr);
    target.SetActive(true);
    static_cast<CTargetableComponent*>(target.GetComponent(COMPONENT_TARGETABLE))->UpdateBodies();
    Subscribe(target);
    // The effects are counted against this starting number, so any already in use do not matter.
    const int32_t before = EffectsInUse("smoke");
    target.SendEvent(Bullet(1.0f, &shooter, 49.0f));
    EXPECT_EQ(EffectsInUse("smoke"), before) << "51 percent";
    // Brings the health from 51 to exactly 50, which shows that the limit itself already starts
    // the effect.
    target.SendEvent(Bullet(1.0f, &shooter, 1.0f));
    EXPECT_EQ(EffectsInUse("smoke"), before + 1) << "exactly 50 percent";
    // At 49 the health is still under the limit, but the running effect must not be joined by a
    // second one.
    target.SendEvent(Bullet(1.0f, &shooter, 1.0f));
    EXPECT_EQ(EffectsInUse("smoke"), before + 1) << "not again while it runs";
}

TEST_F(TargetableHitTest, AHitscanShotKillsTheDummyAndItsDeathArrivesNextUpdate) {
    CComponentProjectile data = tests::ProjectileWorldTest::Bullet();
    data.InstantTravel = true;
    // Near and far damage are equal, so the distance does not matter, and 200 is more than the
    // dummy's 100 health.
    data.NearDamage = 200.0f;
    data.FarDamage = 200.0f;
    BuildLibrary(data);
    CGameObject& player = MakeShooter(1);
    MakePlayer(player);
    CGameObject& dummy = TakeDummy({0, 20, 0});
    CProjectileComponent& shot = TakeShot();
    shot.Fire({0, 0, 1}, {0, 40, 1}, 2, &player, 3, 10000.0f, -1, 1.0f, 1, 0, 0);
    // With instant travel a single update covers the whole path, hits the dummy and ends the shot.
    shot.GetOwner()->Update(33);
    EXPECT_FALSE(shot.IsActive());
    EXPECT_TRUE(dummy.IsDead());
    // The dummy stands at y = 20 and its body has a radius of 0.5, so the near surface is at 19.5.
    EXPECT_NEAR(shot.GetPosition().Y, 19.5f, 0.05f) << "stopped at the body";
    // The dummy is already dead here, but its death is posted, not sent: receivers hear of it only
    // when the global events are updated.
    EXPECT_EQ(CountEvents(EVENT_TARGET_DEAD), 0);
    global.Update();
    ASSERT_EQ(CountEvents(EVENT_TARGET_DEAD), 1);
    EXPECT_EQ(level.GetMissionStatistics().shotsWithoutHit, 0);
    EXPECT_EQ(level.GetHitMarker().durationMs, 75);
}

TEST_F(TargetableHitTest, ATargetPooledBetweenPostAndDeliveryTakesNothing) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    CGameObject& shooter = MakeShooter(1);
    CGameObject& dummy = TakeDummy({0, 0, 0});
    // Posting only queues the hit on the dummy, unlike SendEvent in the other tests; it would be
    // delivered by the object's next update.
    dummy.PostEvent(Bullet(1.0f, &shooter));
    dummy.ReturnToPool();
    CGameObject& again = TakeDummy({0, 0, 0});
    // If the pool gave out another object, the queued hit could not reach it and the check below
    // would prove nothing.
    ASSERT_EQ(&again, &dummy) << "the pool hands the same object out again";
    // This update would deliver a hit left in the queue, so full health shows that it did not
    // survive the return to the pool.
    again.Update(33);
    EXPECT_EQ(again.GetHealth(), 100.0f);
}

TEST_F(TargetableHitTest, AHundredShotsOfEachKindLeaveEveryObjectPooled) {
    struct Kind {
        bool instant;
        bool explosive;
    };
    const Kind kinds[] = {{false, false}, {true, false}, {false, true}};
    for (const Kind& kind : kinds) {
        CComponentProjectile data = tests::ProjectileWorldTest::Bullet();
        data.InstantTravel = kind.instant;
        data.ExplosionDamage = kind.explosive ? 5.0f : 0.0f;
        data.ExplosionRadius = 3.0f;
        data.Speed = 1000.0f;
        BuildLibrary(data);
        // Catches the shots that pass the dummy. They fall 6 over 30 units, so from height 1 they
        // reach -1 at y = 10, where the dummy stands.
        MakeWideFloor(-1.0f);
        CGameObject& shooter = MakeShooter(1);
        CGameObject& dummy = TakeDummy({0, 10, -1});
        for (int i = 0; i < 100; ++i) {
            CProjectileComponent& shot = TakeShot();
            // Ten parallel tracks from x = -0.5 to 0.4, each flown ten times, so the shots cross
            // the body at different distances from its axis.
            const float x = static_cast<float>(i % 10) * 0.1f - 0.5f;
            shot.Fire({x, 0, 1}, {x, 30, -5}, 2, &shooter, 3, 10000.0f, -1, 1.0f, 0, 0, 0);
            Fly(shot, 33, 100, {&dummy});
        }
        // A single shot that failed to return would stay in use and show up here, whichever way it
        // ended.
        EXPECT_EQ(ObjectsInUse(kShot), 0);
    }
}

TEST_F(TargetableHitTest, EveryTargetableInsideADamageZoneTakesItsDamagePerFrame) {
    BuildLibrary(tests::ProjectileWorldTest::Bullet());
    host.frameTime = 33;
    // A zone of 10 per second: a 4 x 4 x 2 box from the origin up, in the test's zone.
    CGameObject& zoneObject = MakeObject(5);
    CComponentBuiltinBox& box = Keep(CComponentBuiltinBox{});
    box.sizeX = 4.0f;
    box.sizeY = 4.0f;
    box.height = 2.0f;
    AddComponent(zoneObject, CComponentBuiltinBox::kTypeId, &box);
    CComponentDamage& record = Keep(CComponentDamage{});
    record.scale = {1.0f, 1.0f, 1.0f};
    record.active = true;
    record.damagePerSecond = 10;
    auto* damage = AddComponent<CDamageComponent>(zoneObject, CDamageComponent::kTypeId, &record);
    // The damage object and the dummies have to share a zone, so it is started in the same one
    // they are put in below.
    zoneObject.Init(&zone);

    CGameObject& inside = TakeDummy({0, 0, 0});
    CGameObject& outside = TakeDummy({10, 0, 0});
    for (CGameObject* dummy : {&inside, &outside}) {
        dummy->SetZone(&zone);
        // The qualified name runs just the event queue and not a whole frame of the object. The
        // dummies' queues go first and the zone's after them, before the damage is applied.
        dummy->EventManager::Update();
    }
    zone.EventManager::Update();
    damage->Update(33);
    // Each frame takes 10 * 33 / 1000 = 0.33, so two frames make the 0.66 expected below.
    damage->Update(33);
    EXPECT_NEAR(Health(inside), 100.0f - 0.66f, 1e-4f);
    // Ten units along x is well past a box 4 wide, and since nothing is subtracted the comparison
    // can be exact.
    EXPECT_EQ(Health(outside), 100.0f);
}

} // namespace
