// A finished shot makes its impact once: hit sound, impact effect, decal, explosion, visual object, pool.
#include "Player/CProjectileComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "GameThread/GameThreadState.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Render/CTracerSceneNode.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/video/CNullDriver.h"

#include "ProjectileTestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vantor::core::vector3df;

// Fixture for what happens when a flight ends. Most tests put a floor or a body below the origin,
// let a shot drop on it and compare sounds, effects and decals with the counts before.
class ProjectileImpactTest : public tests::ProjectileWorldTest {
protected:
    // Fires a shot of the library straight down from the height onto whatever lies below the origin.
    CProjectileComponent& ShootDown(float from, CGameObject* shooter = nullptr) {
        // The shot may already be back in its pool when the caller gets the reference, so it
        // serves to inspect the ended flight, not to start a new one.
        CProjectileComponent& shot = TakeShot();
        shot.Fire({0, 0, from}, {0, 0, -100}, 2, shooter, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
        Fly(shot);
        return shot;
    }
};

// The draw r walks through the row's weights until their running sum exceeds it. Row 3 becomes 30,
// 30, 40: a draw of 29 gives the first sound, 30 the second and 60 the third.
TEST_F(ProjectileImpactTest, TheHitSoundIsDrawnOverTheRowsWeights) {
    CComponentProjectile data = Bullet();
    data.HitSoundWeightTotal = 100;
    data.HitSounds = {{3, {{"s0", 30.0f}, {"s1", 30.0f}, {"s2", -1.0f}}},
                      {1, {{"s5", 50.0f}, {"zz", 50.0f}}}, // an unknown sound is dropped
                      {4, {{"zz", 100.0f}}},                // a row of unknown sounds is dropped
                      {6, {{"s7", 10.0f}, {"s8", 20.0f}}}};
    BuildLibrary(data);
    // The table belongs to the component before any shot is fired, so the test can ask for draws
    // directly. Rows 3, 1 and 6 remain, and the default row is the one for surface 1, at index 1.
    const CProjectileComponent& shot = TakeShot();
    ASSERT_EQ(shot.GetHitSoundTable().size(), 3u);
    EXPECT_EQ(shot.GetDefaultHitSoundRow(), 1);
    struct Case {
        int32_t surface;
        int32_t r;
        int32_t sound;
    };
    const Case cases[] = {
        {3, 0, 0},   {3, 29, 0},  {3, 30, 1}, {3, 59, 1}, {3, 60, 2}, {3, 99, 2},
        {9, 60, 2},                 // no row of its own: row 0
        {-1, 10, 5}, {-1, 50, -1},  // no surface recorded: the default row; its weights end at 50
        {6, 29, 8},  {6, 30, -1},   // the weights add up to 30: a draw of 30 or more plays nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shot.ChooseHitSound(c.surface, c.r), c.sound) << c.surface << " " << c.r;
    }
}

// A placed shot does not fly: Fire puts it at the aim point and plays the hit sound at once. The
// two sounds hold 100 of the 200 each, so a draw over only 100 would never reach the second.
TEST_F(ProjectileImpactTest, APlacedShotDrawsItsHitSoundOverTheWholeTotal) {
    CComponentProjectile data = Bullet();
    data.Placed = true;
    data.HitSoundWeightTotal = 200;
    data.HitSounds = {{1, {{"s0", 100.0f}, {"s1", -1.0f}}}}; // the default row: no aim test recorded a surface
    BuildLibrary(data);
    int second = 0;
    for (int i = 0; i < 40; ++i) {
        CProjectileComponent& shot = TakeShot();
        sound.played.clear();
        shot.Fire({0, 0, 0}, {0, 5, 0}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
        ASSERT_EQ(sound.played.size(), 1u);
        second += sound.played[0] == 1 ? 1 : 0;
        EXPECT_EQ(shot.GetOwner()->GetPosition(), vector3df(0, 5, 0)) << "placed at the aim point";
        EXPECT_TRUE(shot.IsActive()) << "a placed shot stays until its template takes it away";
        // The test returns the shot itself, because a placed one would stay in use through all
        // forty rounds.
        shot.GetOwner()->ReturnToPool();
    }
    // About 20 of the 40 draws should give the second sound. The limits are wide because the draws
    // are random.
    EXPECT_GT(second, 5) << "draws above 100 reach the second sound";
    EXPECT_LT(second, 35);
}

// Surface 7 has no row and falls back to the first one for both effect and decal. Surface 22
// suppresses only the effect; its decal still comes from the first row.
TEST_F(ProjectileImpactTest, AnUnknownSurfaceTakesTheFirstEffectAndDecalRowButSurface22NoEffect) {
    CComponentProjectile data = Bullet();
    data.HitEffects = {{kFloorSurface, "spark", -1}, {5, "smoke", -1}};
    data.HitDecals = {{kFloorSurface, 2, 0.5f}, {5, 3, 1.0f}};
    BuildLibrary(data);
    struct Case {
        int8_t surface;
        const char* effect; // the pool whose effect plays, or null
    };
    const Case cases[] = {{5, "smoke"}, {7, "spark"}, {22, nullptr}};
    float height = 0.0f;
    for (const Case& c : cases) {
        // Each floor lies 10 below the last and the shot starts 5 above it, so it begins beneath
        // the earlier floors and can meet only the new one.
        height -= 10.0f;
        MakeWideFloor(height, c.surface);
        const int decalsBefore = decals.GetDecalCount();
        // Effects of earlier cases may still be in use, so only the difference made by this shot
        // is compared.
        const int32_t spark = EffectsInUse("spark");
        const int32_t smoke = EffectsInUse("smoke");
        ShootDown(height + 5.0f);
        // The second letter tells the two pool names apart, p for spark and m for smoke; a null
        // name expects neither.
        EXPECT_EQ(EffectsInUse("spark") - spark, c.effect != nullptr && c.effect[1] == 'p' ? 1 : 0) << c.surface;
        EXPECT_EQ(EffectsInUse("smoke") - smoke, c.effect != nullptr && c.effect[1] == 'm' ? 1 : 0) << c.surface;
        ASSERT_EQ(decals.GetDecalCount(), decalsBefore + 1);
        // Row kinds 3 and 2 arrive as 2 and 1, since the decal system counts from zero.
        EXPECT_EQ(decals.GetLastDecal().kind, c.surface == 5 ? 2 : 1);
        EXPECT_NEAR(decals.GetLastDecal().position.Z, height, 1e-4f);
    }
}

TEST_F(ProjectileImpactTest, FinishRunsOnceAndPoolsTheShot) {
    CComponentProjectile data = Bullet();
    data.HitSoundWeightTotal = 100;
    data.HitSounds = {{kFloorSurface, {{"s3", -1.0f}}}};
    data.HitDecals = {{kFloorSurface, 1, 0.5f}};
    BuildLibrary(data);
    MakeWideFloor(0.0f);
    CProjectileComponent& shot = ShootDown(5.0f);
    EXPECT_EQ(decals.GetDecalCount(), 1);
    EXPECT_EQ(sound.played, std::vector<int32_t>{3});
    EXPECT_EQ(ObjectsInUse(kShot), 0);
    // The shot has already ended and gone back to its pool. A second Finish, even one with every
    // argument true, must not repeat the decal or the sound.
    shot.Finish(true, true, true);
    EXPECT_EQ(decals.GetDecalCount(), 1);
    EXPECT_EQ(sound.played.size(), 1u);
}

// The shooter is on team 1, so the first dummy is a teammate and the second is not. Only the
// impact effect depends on this; sound and decal come in both cases.
TEST_F(ProjectileImpactTest, AHitOnATeammateKeepsSoundAndDecalButShowsNoEffect) {
    CComponentProjectile data = Bullet();
    data.HitEffects = {{-1, "spark", -1}};
    data.HitSoundWeightTotal = 100;
    data.HitSounds = {{1, {{"s2", -1.0f}}}}; // the default row: a body records no surface
    data.HitDecals = {{-1, 1, 0.5f}};
    BuildLibrary(data);
    for (const uint8_t team : {1, 2}) {
        CGameObject& dummy = TakeDummy({0, 0, 0});
        dummy.SetTeam(team);
        CGameObject& shooter = MakeObject();
        shooter.SetTeam(1);
        const int32_t sparks = EffectsInUse("spark");
        sound.played.clear();
        const int decalsBefore = decals.GetDecalCount();
        ShootDown(10.0f, &shooter);
        EXPECT_EQ(EffectsInUse("spark") - sparks, team == 1 ? 0 : 1) << int(team);
        EXPECT_EQ(sound.played.size(), 1u);
        EXPECT_EQ(decals.GetDecalCount(), decalsBefore + 1);
        // The dummy is taken away so that the next shot cannot hit it in place of the new one at
        // the same spot.
        dummy.ReturnToPool();
    }
}

// The visual object rides on the shot as its child. After a flight of 2 units it goes back to its
// pool with the shot; after 5 it is detached, scaled along Y and left in the world.
TEST_F(ProjectileImpactTest, AVisualObjectOfAShortFlightIsPooledAndOfAMiddleOneStretched) {
    CComponentProjectile data = Bullet();
    data.VisualObject = kVisual;
    BuildLibrary(data);
    struct Case {
        float length;
        bool pooled;
    };
    const Case cases[] = {{2.0f, true}, {5.0f, false}};
    float height = 0.0f;
    for (const Case& c : cases) {
        height -= 20.0f;
        MakeWideFloor(height);
        CProjectileComponent& shot = TakeShot();
        shot.Fire({0, 0, height + c.length}, {0, 0, height - 10}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
        // The pointer is fetched before the flight, because the shot lets go of its visual object
        // when it ends.
        CGameObject* visual = shot.GetVisualObject();
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(visual->GetParentObject(), shot.GetOwner());
        Fly(shot);
        EXPECT_EQ(shot.GetVisualObject(), nullptr);
        EXPECT_EQ(visual->IsTakenFromPool(), !c.pooled) << c.length;
        if (!c.pooled) {
            EXPECT_EQ(visual->GetScale(), vector3df(1.0f, 0.25f, 1.0f));
            EXPECT_EQ(visual->GetParentObject(), nullptr);
            // The shot no longer owns the detached object, so the test has to give it back.
            visual->ReturnToPool();
        }
    }
}

// A tracer shot that hits at once: its scene node is a tracer under the scene's global root that spans the flight
// from the muzzle to the hit; the shot stays out of its pool while the tracer shows whole and then fades, and goes
// back once the tracer has faded out. Fired again, the same tracer spans the new flight at full colour.
TEST_F(ProjectileImpactTest, AnInstantTracerSpansItsFlightAndFadesBeforeThePoolTakesTheShotBack) {
    const vantor::Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {64, 64}));
    const vantor::Ptr<CVeskSceneManager> scene(new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller));
    // The scene manager must be set before the library is built and a shot taken, since the shot's
    // tracer node is placed in that scene.
    SetSceneManager(scene.get());
    CComponentProjectile data = Bullet();
    data.InstantTravel = true;
    data.Tracer = true;
    data.TrailTexture = "trail.tga";
    data.TrailWidth = 0.05f;
    data.BeamDuration = 50;
    data.BeamFadeRate = 4.0f;
    BuildLibrary(data);
    MakeWideFloor(0.0f);
    // The second, longer flight shows that neither the length nor the faded state of the first
    // tracer carries over.
    for (const float height : {5.0f, 8.0f}) {
        CProjectileComponent& shot = TakeShot();
        auto* tracer = dynamic_cast<CTracerSceneNode*>(shot.GetOwner()->GetSceneNode().get());
        ASSERT_NE(tracer, nullptr);
        EXPECT_EQ(tracer->getParent(), scene->GetGlobalRoot());
        shot.Fire({1, 2, height}, {1, 2, -10}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
        shot.GetOwner()->Update(16);
        EXPECT_FALSE(shot.IsActive()) << "the hit ends the flight at once";
        EXPECT_EQ(ObjectsInUse(kShot), 1) << "kept while its tracer shows";
        // The shot drops straight onto the floor at 0, so the length of the flight equals its
        // starting height.
        EXPECT_NEAR(tracer->GetLength(), height, 1e-3f);
        EXPECT_EQ(shot.GetOwner()->GetPosition(), vector3df(1, 2, height)) << "the tracer starts at the muzzle";
        EXPECT_TRUE(tracer->isVisible());
        // Whole for 50 ms (four frames of 16), then 64 alpha steps a frame: 255 is gone in four more.
        int frames = 0;
        // The limit of 100 frames keeps a shot that never returns to its pool from hanging the
        // test.
        while (ObjectsInUse(kShot) > 0 && frames < 100) {
            shot.GetOwner()->Update(16);
            ++frames;
        }
        // Four whole frames and four fading ones make eight; one more or less is accepted.
        EXPECT_GE(frames, 7) << height;
        EXPECT_LE(frames, 9) << height;
        EXPECT_FALSE(tracer->isVisible());
    }
    // The scene dies with this test, so the global pointer to it is cleared first and later tests
    // do not reach a destroyed scene.
    SetSceneManager(nullptr);
}

// Takes a shot of the same pool and fires it when it hears an explosion.
class ExplosionReceiver : public IEventRecv {
public:
    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override {
        // The event is copied, so the test can still read it after the flight. The cast holds
        // because this receiver is registered for the explosion event only.
        explosion = *static_cast<const EvGrenadeExplode*>(event);
        if (react) {
            react();
        }
    }
    EvGrenadeExplode explosion;
    std::function<void()> react;
};

// The explosion goes out while the ending shot is still in use. Were it pooled first, a receiver
// could take the same object and fire it, and the rest of the old shot's ending would then cut the
// new flight short.
TEST_F(ProjectileImpactTest, AnExplosiveShotAnnouncesItsExplosionBeforeItGoesBackToItsPool) {
    CComponentProjectile data = Bullet();
    data.ExplosionDamage = 50.0f;
    data.ExplosionRadius = 4.0f;
    BuildLibrary(data);
    MakeWideFloor(0.0f);
    CGameObject& shooter = MakeObject();
    ExplosionReceiver receiver;
    CProjectileComponent* second = nullptr;
    CGameObject* first = nullptr;
    receiver.react = [&] {
        // Only the first explosion fires a second shot, so the receiver cannot set off a chain.
        if (second == nullptr) {
            second = &TakeShot();
            second->Fire({0, 0, 50}, {0, 100, 50}, 2, nullptr, 9, 10000.0f, -1, 1.0f, 0, 0, 0);
        }
    };
    global.AddReceiver(EVENT_GRENADE_EXPLODE, &receiver);
    global.Update();
    CProjectileComponent& shot = TakeShot();
    first = shot.GetOwner();
    shot.Fire({0, 0, 5}, {0, 0, -100}, 2, &shooter, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
    Fly(shot);
    const EvGrenadeExplode& explosion = receiver.explosion;
    EXPECT_EQ(explosion.damage, 50.0f);
    EXPECT_EQ(explosion.radius, 4.0f);
    EXPECT_EQ(explosion.value, 10);
    EXPECT_EQ(explosion.reportId, 7);
    // The shooter is a plain object and not the player, which is reported as index 255.
    EXPECT_EQ(explosion.playerIndex, 255);
    EXPECT_EQ(explosion.source, shooter.GetHandle().ToNumber());
    EXPECT_EQ(explosion.direction[2], -1.0f);
    EXPECT_NEAR(explosion.centre[2], 0.0f, 1e-4f);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetOwner(), first) << "the ending shot was still in use";
    EXPECT_TRUE(second->IsActive());
    // The first shot does go back to its pool once the announcement is over.
    EXPECT_FALSE(first->IsTakenFromPool());
    second->GetOwner()->Update(33);
    EXPECT_TRUE(second->IsActive()) << "the new flight goes on";
}

// Only shots fired by the player enter the mission statistics, so the second one, without a
// shooter, changes nothing. Striking the floor does not count as a hit, which makes the player's
// one shot a miss as well.
TEST_F(ProjectileImpactTest, ThePlayersShotsAndMissesAreCounted) {
    BuildLibrary(Bullet());
    MakeWideFloor(0.0f);
    CGameObject& player = MakeObject();
    MakePlayer(player);
    ShootDown(5.0f, &player);
    ShootDown(5.0f); // nobody's shot
    EXPECT_EQ(level.GetMissionStatistics().shotsFired, 1);
    EXPECT_EQ(level.GetMissionStatistics().shotsWithoutHit, 1);
}

} // namespace
