// Pooled objects die once, fade and go back to their pools (or stay as corpses), and come back whole.
#include "Player/CHealthComponent.h"

#include "Level/CGameObjectPool.h"
#include "Objects/CGameObjectManager.h"

#include "HealthMaterials.h"
#include "HealthTestWorld.h"
#include "tests/src/Objects/TestComponent.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests follow pooled bodies through death, the end of the fade and the return to the pool.
// SetUp builds a library with three variants of one soldier, Take gets a body from the level and
// fits it with clips and a witness component, and Run moves its clock on. The outcome is read from
// the pool's in-use count and from the witness, which counts resets, loads and unloads. Bodies are
// reused between takes, so these counts are compared with a value read beforehand.
constexpr int32_t kSoldier = 700;
constexpr int32_t kCorpse = 701;
constexpr int32_t kNoDeathClip = 702;
// The type id of the behaviour that counts what the object does to its components.
constexpr int32_t kWitness = 50;

class HealthPoolTest : public tests::HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        vantor::collada::CColladaFactory::setDefault(&factory);
        WriteData("fx.bdae", tests::WriteHealthEffectScene());
        CComponentHealth soldier = HealthData();
        soldier.deathFadeFile = "fx.bdae";
        soldier.deathFadeMaterialName = "fade";
        soldier.deathAnimations = {{"die", 1.0f}};
        // Both variants are copied once the soldier's fade and clip are set, so each differs from
        // it in one field.
        CComponentHealth corpse = soldier;
        corpse.keepCorpse = true;
        CComponentHealth noDeathClip = soldier;
        // Take adds the clips "idle" and "die" but none of this name, so the death finds nothing
        // to play.
        noDeathClip.deathAnimations = {{"missing", 1.0f}};
        CObjectLibraryWriter writer;
        writer.AddTemplate(kSoldier).Add(soldier, false);
        writer.AddTemplate(kCorpse).Add(corpse, false);
        writer.AddTemplate(kNoDeathClip).Add(noDeathClip, false);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        // The pooled objects go first, while the library and the material factory they were built
        // with still exist. The level then leaves the library before it is destroyed.
        level.DestroyPools();
        level.SetObjectManager(level.GetObjectLibrary());
        library.reset();
        vantor::collada::CColladaFactory::setDefault(nullptr);
        HealthWorldTest::TearDown();
    }

    // An object of the template from its pool, animated, with a witness behaviour, its node loaded as a zone
    // would; an object coming back from its pool keeps what it was given the first time.
    CHealthComponent& Take(int32_t templateId) {
        CGameObject* object = level.AcquireObject(templateId);
        EXPECT_NE(object, nullptr);
        // A reused body still has the components added on its first take; without this check it
        // would get a second set.
        if (object->GetComponent(COMPONENT_ANIMATED) == nullptr) {
            AddAnimation(*object, {{"idle", 1000}, {"die", 800}});
            object->AddComponent(new TestComponent(object, kWitness));
            object->OnNodesChanged();
        }
        // Needed for a new body and a reused one alike, because the fade material is added when
        // the node loads.
        object->LoadSceneNode();
        return *dynamic_cast<CHealthComponent*>(object->GetComponent(COMPONENT_HEALTH));
    }
    static TestComponent& Witness(const CHealthComponent& health) {
        // The static cast holds because Take puts a TestComponent, and nothing else, under this
        // id.
        return *static_cast<TestComponent*>(health.GetOwner()->GetComponent(kWitness));
    }
    int32_t InUse(int32_t templateId) const { return level.FindObjectPool(templateId)->GetInUseCount(); }
    static void Run(CGameObject& object, int milliseconds) {
        // Time passes in whole steps of 100 ms, so a length that is not a multiple is rounded up:
        // 1600 makes 16 updates.
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 100) {
            object.Update(100);
        }
    }

    tests::HealthMaterialFactory factory;
    std::unique_ptr<CGameObjectManager> library;
};

TEST_F(HealthPoolTest, TheDeathClipsEndFadesTheBodyAndHandsItBackToItsPool) {
    CHealthComponent& health = Take(kSoldier);
    CGameObject& body = *health.GetOwner();
    tests::HealthListener& listener = Listen(health);
    // Taken while the body lives, to show later that a handle stops resolving once the body is
    // back in its pool.
    const ObjectHandle handle = body.GetHandle();
    const int resetsBefore = Witness(health).resetCalls;
    ASSERT_EQ(InUse(kSoldier), 1);

    const TDamageInfo damage = Hit(500.0f);
    body.ApplyDamage(&damage, false, false);
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DYING);
    // The "die" clip lasts 800 ms, so the eighth step reaches its end and turns dying into dead.
    Run(body, 800);
    EXPECT_EQ(listener.Messages().back(), CHealthComponent::kMessageDead);
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DEAD);
    // The step that ends the clip takes nothing from the fade, which starts with its full time.
    EXPECT_EQ(health.GetDeathFadeTime(), CHealthComponent::kDeathFadeMs);
    EXPECT_TRUE(body.IsActive());

    // Uses up the fade exactly. It ends when its time falls below 0, so the body stays active
    // until the extra millisecond.
    Run(body, 1500);
    EXPECT_TRUE(body.IsActive()) << "the fade has not run out";
    body.Update(1);
    EXPECT_FALSE(body.IsActive());
    EXPECT_EQ(InUse(kSoldier), 0);
    EXPECT_EQ(handle.Get(), nullptr);
    // The component can still be read because the pool keeps the body; a single reset shows that
    // it went back once.
    EXPECT_EQ(Witness(health).resetCalls, resetsBefore + 1);
}

TEST_F(HealthPoolTest, EveryWayOfDyingReachesThePoolOnce) {
    const std::vector<std::pair<const char*, std::function<void(CHealthComponent&)>>> deaths = {
        {"SetHealth(0)", [](CHealthComponent& health) { health.SetHealth(0.0f); }},
        {"Kill twice",
         [](CHealthComponent& health) {
             health.Kill();
             health.Kill();
         }},
        {"a death without a clip or ragdoll",
         [](CHealthComponent& health) {
             const TDamageInfo damage = Hit(100.0f);
             health.TakeDamage(&damage, false, false);
         }},
    };
    for (const auto& [name, die] : deaths) {
        SCOPED_TRACE(name);
        CHealthComponent& health = Take(kNoDeathClip);
        CGameObject& body = *health.GetOwner();
        // Read anew for each way of dying, since Take may hand out the body that the previous case
        // gave back.
        const int resetsBefore = Witness(health).resetCalls;
        die(health);
        EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DEAD);
        // 1600 ms is one step more than the 1500 ms fade, enough to take its time below 0.
        Run(body, 1600);
        // The body is already back in its pool, so this second kill must not start another fade or
        // release it again.
        health.Kill();
        Run(body, 1600);
        EXPECT_FALSE(body.IsActive());
        EXPECT_EQ(InUse(kNoDeathClip), 0);
        EXPECT_EQ(Witness(health).resetCalls, resetsBefore + 1);
    }
}

TEST_F(HealthPoolTest, AKeptCorpseStaysWithItsBehavioursUnloaded) {
    CHealthComponent& health = Take(kCorpse);
    CGameObject& body = *health.GetOwner();
    const int unloadsBefore = Witness(health).nodeUnloads;
    health.Kill();
    Run(body, 1600);
    // The fade has run out here too, but with keepCorpse set the body stays active and is still
    // counted as in use.
    EXPECT_TRUE(body.IsActive());
    EXPECT_EQ(InUse(kCorpse), 1);
    // What ends for a corpse is its behaviours: they are unloaded once, while the object itself
    // remains.
    EXPECT_EQ(Witness(health).nodeUnloads, unloadsBefore + 1);
    EXPECT_TRUE(health.IsDeathFadeDone());
}

// A match brings a kept corpse back where it lies: alive at full health, the behaviours its death unloaded loaded
// once again (a second raise loads nothing more), and it can be hurt and die again.
TEST_F(HealthPoolTest, AKeptCorpseRaisedForRespawnLoadsItsBehavioursOnceAndDiesAgain) {
    CHealthComponent& health = Take(kCorpse);
    CGameObject& body = *health.GetOwner();
    health.Kill();
    Run(body, 1600);
    ASSERT_TRUE(health.IsDeathFadeDone());
    const int loadsBefore = Witness(health).nodeLoads;
    // Already includes the unload of the first death, so the +1 at the end stands for the second
    // death alone.
    const int unloadsBefore = Witness(health).nodeUnloads;

    health.RaiseForRespawn();
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_ALIVE);
    EXPECT_FALSE(body.IsDead());
    EXPECT_EQ(health.GetHealth(), 100.0f);
    EXPECT_EQ(Witness(health).nodeLoads, loadsBefore + 1);
    health.RaiseForRespawn();
    EXPECT_EQ(Witness(health).nodeLoads, loadsBefore + 1) << "nothing was unloaded since";

    const TDamageInfo damage = Hit(30.0f);
    health.TakeDamage(&damage, false, false);
    EXPECT_EQ(health.GetHealth(), 70.0f);
    // The second death has to work like the first: another fade, another unload, and still no
    // return to the pool.
    health.Kill();
    Run(body, 1600);
    EXPECT_TRUE(body.IsActive());
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DEAD);
    EXPECT_EQ(Witness(health).nodeUnloads, unloadsBefore + 1);
    EXPECT_EQ(InUse(kCorpse), 1);
}

TEST_F(HealthPoolTest, ABodyReusedAfterItsFadeLivesAndDiesAgain) {
    CHealthComponent& first = Take(kSoldier);
    CGameObject* body = first.GetOwner();
    first.Kill();
    Run(*body, 1600);
    ASSERT_EQ(InUse(kSoldier), 0);

    // Two rounds, so that a body which has already been reused is itself reused.
    for (int round = 0; round < 2; ++round) {
        CHealthComponent& again = Take(kSoldier);
        EXPECT_TRUE(again.GetOwner()->IsActive());
        EXPECT_EQ(again.GetState(), CHealthComponent::STATE_ALIVE);
        EXPECT_EQ(again.GetHealth(), 100.0f);
        // Nothing of the earlier death may cling to the body: it is active, alive, at full health
        // and open to damage.
        EXPECT_FALSE(again.IsInvulnerable());
        const TDamageInfo damage = Hit(30.0f);
        again.TakeDamage(&damage, false, false);
        EXPECT_EQ(again.GetHealth(), 70.0f);
        // 100 - 30 leaves 70, so this hit takes the health exactly to 0 and kills without the kill
        // flag.
        const TDamageInfo fatal = Hit(70.0f);
        again.TakeDamage(&fatal, false, false);
        // 800 ms for the death clip, then 1600 to run past the fade of 1500.
        Run(*again.GetOwner(), 800 + 1600);
        EXPECT_EQ(InUse(kSoldier), 0);
    }
}

} // namespace
