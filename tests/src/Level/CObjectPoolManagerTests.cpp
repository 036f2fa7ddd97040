// The level's pools: object pools built from the object library by template, effect pools one per
// library effect, and the handles through which their items are kept.
#include "Level/CObjectPoolManager.h"

#include "Data/CDataStream.h"
#include "Events/GlobalEventManager.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"

#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCrate = 10;
// Each object of this template takes another of its template in every update.
constexpr int32_t kSpawner = 20;
// Neither this id nor the one after it is added to the library in SetUp, so both can stand for a
// missing template.
constexpr int32_t kMissingTemplate = 999;

// The pools the spawner behaviour takes from.
CObjectPoolManager* s_poolsOfSpawners = nullptr;

// A behaviour that takes another object of its object's template in every update: the pool that runs
// the update grows under it.
class SpawningComponent : public IComponent {
public:
    explicit SpawningComponent(CGameObject* owner) : IComponent(owner) {}
    // Reports the type id of CComponentAIController, the id under which SetUp registers this
    // class, so a template with that record gets this behaviour instead.
    int32_t GetTypeId() const override { return CComponentAIController::kTypeId; }
    void Update(int /*elapsedMs*/) override {
        // The pointer is null outside a running test, and an update then takes nothing.
        if (s_poolsOfSpawners != nullptr) {
            // The object taken is not kept here. It stays in use in its pool, so each later frame
            // has more spawners to update.
            s_poolsOfSpawners->AcquireObject(m_owner->GetTemplateId());
        }
    }
};

// Gives each test a small object library with two templates, an effect library with four effects
// and a pool manager set up over both.
class CObjectPoolManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Component registrations are shared by the whole program, so they are cleared before this
        // setup and again in TearDown to keep the spawning behaviour out of other tests.
        ClearComponentRegistrations();
        RegisterComponentRecords();
        // Registered after the standard records, so that this id makes a SpawningComponent when
        // the library's objects are built.
        RegisterComponent(CComponentAIController::kTypeId,
                          [](CGameObject* owner) -> IComponent* { return new SpawningComponent(owner); });
        CObjectLibraryWriter writer;
        writer.AddTemplate(kCrate).Add(CComponentBase{}, true);
        writer.AddTemplate(kSpawner).Add(CComponentBase{}, true).Add(CComponentAIController{}, true);
        library = writer.BuildManager();
        pools.SetObjectManager(library.get());

        // The order matters: the tests use the positions fire 0, fire_low 1, _low 2 and smoke 3 as
        // pool indices.
        const std::string effects = tools::WriteEffectLibraryWithEmitters({"fire", "fire_low", "_low", "smoke"});
        // A failed load leaves SetUp at once, and the test body is then skipped while TearDown
        // still runs.
        ASSERT_TRUE(effectLibrary.LoadLibrary(reinterpret_cast<const uint8_t*>(effects.data()), effects.size()));
        // Has to follow the load, since there is one entry for each effect of the loaded library.
        pools.InitEffectPools();
        s_poolsOfSpawners = &pools;
    }
    void TearDown() override {
        // The spawners lose their pool manager before the pools go, so no behaviour can reach
        // pools that are being destroyed.
        s_poolsOfSpawners = nullptr;
        pools.DestroyPools();
        ClearComponentRegistrations();
    }

    // The in-use objects of the template's pool, in pool order.
    std::vector<CGameObject*> InUse(int32_t templateId) const {
        std::vector<CGameObject*> objects;
        const CGameObjectPool* pool = pools.FindObjectPool(templateId);
        // Objects in use fill the front of the pool, so the indices below the in-use count are the
        // ones taken. A template without a pool gives an empty list.
        for (int32_t i = 0; pool != nullptr && i < pool->GetInUseCount(); ++i) {
            objects.push_back(pool->GetObject(i));
        }
        return objects;
    }
    // A hidden emitter counts as finished.
    static void Finish(CPSEffect& effect) {
        for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : effect.GetEmitters()) {
            emitter->setVisible(false);
        }
    }

    GlobalEventManager global;
    CEffectsManager effectLibrary;
    std::unique_ptr<CGameObjectManager> library;
    // Declared last and therefore destroyed first, before the object library it holds a plain
    // pointer to.
    CObjectPoolManager pools;
};

TEST_F(CObjectPoolManagerTest, ObjectPoolsGrowAndTakeBackAsTheirUsersAskThem) {
    using Taken = std::vector<CGameObject*>;
    const struct Case {
        const char* what;
        // Acts on the pools, noting the objects it takes.
        std::function<void(CObjectPoolManager&, Taken&)> act;
        // Expected capacity of the crate pool, or 0 when the case makes no pool.
        int32_t capacity;
        int32_t users;
        // The objects in use afterwards, in pool order, by the index of their taking.
        std::vector<size_t> inUse;
    } cases[] = {
        {"two users build three objects once",
         [](CObjectPoolManager& p, Taken&) {
             // The first user builds three objects. The second raises the user count to 2 and
             // leaves the capacity at 3.
             p.AddObjectPoolRef(kCrate);
             p.AddObjectPoolRef(kCrate);
         },
         3,
         2,
         {}},
        {"a first acquisition without a pool builds two",
         [](CObjectPoolManager& p, Taken& t) { t.push_back(p.AcquireObject(kCrate)); },
         2,
         0,
         {0}},
        {"a fourth acquisition of three grows by two",
         [](CObjectPoolManager& p, Taken& t) {
             // The reference builds three objects, so the first three acquisitions use them up and
             // the fourth makes the pool grow from 3 to 5.
             p.AddObjectPoolRef(kCrate);
             for (int i = 0; i < 4; ++i) {
                 t.push_back(p.AcquireObject(kCrate));
             }
         },
         5,
         1,
         {0, 1, 2, 3}},
        {"releasing the first of three swaps in the third",
         [](CObjectPoolManager& p, Taken& t) {
             p.AddObjectPoolRef(kCrate);
             for (int i = 0; i < 3; ++i) {
                 t.push_back(p.AcquireObject(kCrate));
             }
             // The order 0, 1, 2 becomes 2, 1: the last object in use moves into the freed place,
             // so the front of the pool has no gap.
             t[0]->ReturnToPool();
         },
         3,
         1,
         {2, 1}},
        {"releasing an object not in use changes nothing",
         [](CObjectPoolManager& p, Taken& t) {
             p.AddObjectPoolRef(kCrate);
             t.push_back(p.AcquireObject(kCrate));
             t.push_back(p.AcquireObject(kCrate));
             CGameObjectPool* pool = p.FindObjectPool(kCrate);
             // Two of three objects are in use, so index 2 is a free one and its release has to be
             // ignored.
             pool->Release(pool->GetObject(2));
             // The first return leaves object 1 alone in use. The second finds object 0 already
             // free and must not take object 1 back in its place.
             t[0]->ReturnToPool();
             t[0]->ReturnToPool();
         },
         3,
         1,
         {1}},
        {"a negative template id is ignored", [](CObjectPoolManager& p, Taken&) { p.AddObjectPoolRef(-1); }, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case keeps capacities and user counts from carrying over; the
        // library is shared.
        CObjectPoolManager fresh;
        fresh.SetObjectManager(library.get());
        Taken taken;
        c.act(fresh, taken);
        const CGameObjectPool* pool = fresh.FindObjectPool(kCrate);
        EXPECT_EQ(pool != nullptr ? pool->GetCapacity() : 0, c.capacity);
        // The cases touch no template but the crate, so the first entry is its own. The negative
        // id makes no entry at all, which counts as 0 users.
        EXPECT_EQ(fresh.GetObjectPools().empty() ? 0 : fresh.GetObjectPools().front().users, c.users);
        Taken expected;
        // Turns the order of taking into pointers, so the comparison below checks which objects
        // are in use and also their places in the pool.
        for (const size_t index : c.inUse) {
            expected.push_back(taken[index]);
        }
        Taken inUse;
        for (int32_t i = 0; pool != nullptr && i < pool->GetInUseCount(); ++i) {
            inUse.push_back(pool->GetObject(i));
            EXPECT_TRUE(pool->GetObject(i)->IsTakenFromPool());
            EXPECT_TRUE(pool->GetObject(i)->IsActive());
        }
        EXPECT_EQ(inUse, expected);
        // The rest of the pool, from the in-use count up to the capacity, is free: not taken, not
        // active, but still owned by the pool.
        for (int32_t i = pool != nullptr ? pool->GetInUseCount() : 0; pool != nullptr && i < pool->GetCapacity(); ++i) {
            EXPECT_FALSE(pool->GetObject(i)->IsTakenFromPool());
            EXPECT_FALSE(pool->GetObject(i)->IsActive());
            EXPECT_EQ(pool->GetObject(i)->GetOwningPool(), pool);
        }
        fresh.DestroyPools();
    }
}

// A missing template still gets a pool, with capacity 0. The second acquisition meets that
// existing pool and must again give null instead of an object from an empty list.
TEST_F(CObjectPoolManagerTest, ATemplateTheLibraryLacksYieldsNoObjectAndNoEmptyEntry) {
    EXPECT_EQ(pools.AcquireObject(kMissingTemplate), nullptr);
    EXPECT_EQ(pools.AcquireObject(kMissingTemplate), nullptr);
    pools.AddObjectPoolRef(kMissingTemplate + 1);
    for (const int32_t templateId : {kMissingTemplate, kMissingTemplate + 1}) {
        const CGameObjectPool* pool = pools.FindObjectPool(templateId);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->GetCapacity(), 0);
        EXPECT_EQ(pool->GetInUseCount(), 0);
    }
    pools.Update(16); // nothing to update, nothing read past the pools
}

TEST_F(CObjectPoolManagerTest, HoldersOfPooledObjectsFindNothingOnceTheyAreBack) {
    pools.AddObjectPoolRef(kCrate);
    CGameObject* first = pools.AcquireObject(kCrate);
    CGameObject* second = pools.AcquireObject(kCrate);
    // The handles are taken while both objects are in use; a return ends the handle of that one
    // object and leaves the other's working.
    const ObjectHandle firstHandle = first->GetHandle();
    const ObjectHandle secondHandle = second->GetHandle();
    EXPECT_EQ(firstHandle.Get(), first);

    first->ReturnToPool();
    EXPECT_EQ(firstHandle.Get(), nullptr);
    EXPECT_EQ(secondHandle.Get(), second);
    // Taken again, the same object has a new handle; the old one stays stale.
    pools.AcquireObject(kCrate);
    // An object just taken stands last among those in use. The return swapped the first object to
    // index 1, behind the second, so this acquisition picks it up again.
    CGameObject* again = InUse(kCrate).back();
    EXPECT_EQ(again->GetHandle().Get(), again);
    EXPECT_EQ(firstHandle.Get(), nullptr);

    pools.ReleaseAll();
    EXPECT_EQ(secondHandle.Get(), nullptr);
    EXPECT_EQ(pools.FindObjectPool(kCrate)->GetInUseCount(), 0);
    EXPECT_EQ(pools.FindObjectPool(kCrate)->GetCapacity(), 3);

    // The handle outlives its object here: after the pools are destroyed it has to give null and
    // not a dangling pointer.
    const ObjectHandle destroyed = pools.AcquireObject(kCrate)->GetHandle();
    pools.DestroyPools();
    EXPECT_EQ(destroyed.Get(), nullptr);
}

TEST_F(CObjectPoolManagerTest, OnlyInUseObjectsOutsideZonesUpdateAndTheLoopSurvivesGrowth) {
    pools.AddObjectPoolRef(kCrate);
    CGameObject* crate = pools.AcquireObject(kCrate);
    CZone zone;
    CGameObject* zoned = pools.AcquireObject(kCrate);
    // Being in a zone is enough to keep an object in use out of the manager's update, since the
    // zone updates it.
    zoned->SetZone(&zone);
    pools.StorePreviousPositions();
    pools.Update(16);
    EXPECT_EQ(crate->GetTotalTime(), 16);
    EXPECT_EQ(zoned->GetTotalTime(), 0) << "its zone runs it";
    EXPECT_EQ(pools.FindObjectPool(kCrate)->GetObject(2)->GetTotalTime(), 0) << "a free object is not updated";
    // The zone is a local and ends with this test, while the crates live until TearDown destroys
    // the pools, so the pointer to it is cleared first.
    zoned->SetZone(nullptr);

    // Every spawner takes another in its update: the pool it is walked in grows under the walk.
    CGameObject* first = pools.AcquireObject(kSpawner);
    // One spawner starts in a pool of two. Frame one takes the free object: 2 of 2. In frame two
    // both take one and the pool grows by two: 4 of 4. In frame three four take four, with two
    // growths: 8 of 8. Objects taken during a frame do not update in it, or the counts would run
    // higher.
    const struct {
        int32_t inUse;
        int32_t capacity;
    } frames[] = {{2, 2}, {4, 4}, {8, 8}};
    for (const auto& frame : frames) {
        pools.StorePreviousPositions();
        pools.Update(16);
        EXPECT_EQ(pools.FindObjectPool(kSpawner)->GetInUseCount(), frame.inUse);
        EXPECT_EQ(pools.FindObjectPool(kSpawner)->GetCapacity(), frame.capacity);
    }
    // Three frames of 16 ms: the first spawner is updated once in each, even though its pool grew
    // meanwhile.
    EXPECT_EQ(first->GetTotalTime(), 48);
}

TEST_F(CObjectPoolManagerTest, EffectPoolsComeOnePerLibraryEffectWithoutReducedVariants) {
    // The reduced variant keeps its entry without a pool, so pool indices stay equal to the
    // library's effect indices.
    ASSERT_EQ(pools.GetEffectPools().size(), 4u);
    EXPECT_EQ(pools.FindEffectPool("fire"), 0);
    EXPECT_EQ(pools.GetEffectPools()[1].pool, nullptr); // "fire_low" is fire's reduced variant
    EXPECT_EQ(pools.FindEffectPool("fire_low"), -1);
    EXPECT_EQ(pools.FindEffectPool("_low"), 2); // a name of four characters is no variant
    EXPECT_EQ(pools.FindEffectPool("unknown"), -1);
    EXPECT_EQ(pools.AcquireEffect("unknown"), nullptr);
    EXPECT_EQ(pools.PeekEffect("fire_low"), nullptr);
    EXPECT_EQ(pools.AcquireEffectByIndex(1), nullptr);
    EXPECT_EQ(pools.PeekEffectByIndex(99), nullptr);

    // Just the first of these three counts: a reduced variant has no pool and an unknown name has
    // no entry, so both are ignored.
    pools.AddEffectPoolRef("fire");
    pools.AddEffectPoolRef("fire_low");
    pools.AddEffectPoolRef("unknown");
    EXPECT_EQ(pools.GetEffectPools()[0].users, 1);
    EXPECT_EQ(pools.GetEffectPools()[1].users, 0);
    // The range covers all four entries, including the one without a pool. With one user fire is
    // built up to 3, while smoke has none and stays at 0.
    pools.PreloadEffects(0, static_cast<int32_t>(pools.GetEffectPools().size()));
    EXPECT_EQ(pools.GetEffectPools()[0].pool->GetCapacity(), 3);
    EXPECT_EQ(pools.GetEffectPools()[3].pool->GetCapacity(), 0) << "a pool without users stays empty";
}

TEST_F(CObjectPoolManagerTest, FinishedLiveEffectsGoBackButPeekedOnesStayWithTheirHolder) {
    // An acquired effect is entered in the live list, which the manager's update watches. A peeked
    // one is not, so its holder has to give it back.
    CPSEffect* live = pools.AcquireEffect("fire");
    CPSEffect* peeked = pools.PeekEffect("smoke");
    ASSERT_NE(live, nullptr);
    ASSERT_NE(peeked, nullptr);
    EXPECT_TRUE(live->IsInUse());
    pools.Update(16);
    EXPECT_TRUE(live->IsInUse()) << "not finished yet";
    // Both effects are finished alike, so what happens to them next depends on the live list
    // alone.
    Finish(*live);
    Finish(*peeked);
    pools.Update(16);
    EXPECT_FALSE(live->IsInUse());
    EXPECT_TRUE(pools.GetLiveEffects().empty());
    EXPECT_TRUE(peeked->IsInUse());
    EXPECT_EQ(pools.GetEffectPools()[3].pool->GetInUseCount(), 1);

    // ReleaseEffect acts only on effects of the live list.
    pools.ReleaseEffect(peeked);
    EXPECT_TRUE(peeked->IsInUse());
    CPSEffect* released = pools.AcquireEffect("fire");
    pools.ReleaseEffect(released);
    EXPECT_FALSE(released->IsInUse());
    EXPECT_TRUE(pools.GetLiveEffects().empty());
}

TEST_F(CObjectPoolManagerTest, ALiveEffectItsUserGaveBackIsNotTakenFromItsNextHolder) {
    CPSEffect* effect = pools.AcquireEffect("fire");
    // The user gives the effect back directly, and the live list still has its entry until the
    // next update.
    effect->Remove();
    EXPECT_FALSE(effect->IsInUse());
    CPSEffect* again = pools.PeekEffect("fire");
    // The case needs the very same object in the hands of a new holder, so the test stops here if
    // the pool gives another.
    ASSERT_EQ(again, effect);
    Finish(*again);
    // The effect is finished and named by an old entry. The update has to drop that entry without
    // returning the effect, which now belongs to its second holder.
    pools.Update(16);
    EXPECT_TRUE(again->IsInUse()) << "the live list's entry named the effect before it went back";
    EXPECT_TRUE(pools.GetLiveEffects().empty());
}

TEST_F(CObjectPoolManagerTest, ReleaseAllTakesEverythingBackAndKeepsTheCapacities) {
    pools.AddObjectPoolRef(kCrate);
    pools.AcquireObject(kCrate);
    CPSEffect* live = pools.AcquireEffect("fire");
    CPSEffect* peeked = pools.PeekEffect("smoke");
    // Both handles are made while the effects are in use, so they can show that taking everything
    // back ends the handles of live and peeked effects alike.
    const EffectHandle peekedHandle = EffectHandle::OfSlot(peeked->GetHandleSlot());
    const EffectHandle liveHandle = EffectHandle::OfSlot(live->GetHandleSlot());
    EXPECT_EQ(peekedHandle.Get(), peeked);

    pools.ReleaseAll();
    EXPECT_EQ(pools.FindObjectPool(kCrate)->GetInUseCount(), 0);
    EXPECT_EQ(pools.FindObjectPool(kCrate)->GetCapacity(), 3);
    for (const CObjectPoolManager::TEffectsPool& entry : pools.GetEffectPools()) {
        // The entry of the reduced variant has no pool to ask.
        if (entry.pool != nullptr) {
            EXPECT_EQ(entry.pool->GetInUseCount(), 0);
        }
    }
    // Fire had no user reference, so its first acquisition built two, against three for the crates
    // with their reference. Taking everything back changes neither number.
    EXPECT_EQ(pools.GetEffectPools()[0].pool->GetCapacity(), 2);
    EXPECT_TRUE(pools.GetLiveEffects().empty());
    // The peeked effect's holder finds nothing any more.
    EXPECT_EQ(peekedHandle.Get(), nullptr);
    EXPECT_EQ(liveHandle.Get(), nullptr);
    EXPECT_FALSE(peeked->IsInUse());
}

} // namespace
