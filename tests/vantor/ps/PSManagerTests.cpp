#include "tests/vantor/ps/ParticleFixture.h"

namespace {

using namespace tests::ps;

class ParticleManager : public ParticleTest {
protected:
    // A system holding one particle that dies at its next update of 0.05 s, with storage for maxParticles.
    // Systems that are to be idle together must all be made before the first of them idles: with a budget of
    // 0, a reservation strips every idle system.
    template <class Particle> TestSystem<Particle>* makeDying(int maxParticles) {
        TestSystem<Particle>* system = make<Particle>();
        system->generation.burst = 1;
        system->generation.maxParticles = maxParticles;
        system->lifeSettings.life = 0.1f;
        system->reset();
        system->update(0.05f, nullptr);
        return system;
    }
    // The systems' last particles die, in this order.
    template <class... Systems> void idle(Systems*... systems) {
        (systems->update(0.05f, nullptr), ...);
        for (const bool inUse : {systems->inUse...}) {
            EXPECT_FALSE(inUse);
        }
    }
};

TEST_F(ParticleManager, IsOneInstanceWithAZeroBudget) {
    EXPECT_EQ(&PSManager::getInstance(), &manager());
    EXPECT_EQ(manager().particleBudget(), 0);
}

TEST_F(ParticleManager, ANewSystemIsInUseAtTheFrontOfItsList) {
    auto* older = make<GNPSParticle>();
    auto* newer = make<GNPSParticle>();
    auto* p = make<SParticle>();
    EXPECT_TRUE(newer->inUse);
    EXPECT_EQ(manager().idleCount(), 0);
    EXPECT_EQ(manager().gnpsSystems().front(), newer);
    EXPECT_EQ(manager().gnpsSystems().back(), older);
    EXPECT_EQ(*newer->managerNode, newer);
    EXPECT_EQ(manager().pSystems().front(), p);
    EXPECT_EQ(manager().pSystems().size(), 1u);
}

TEST_F(ParticleManager, IdleSystemsCollectAtTheBackAndComeBackToTheFront) {
    auto* first = makeDying<GNPSParticle>(8);
    auto* busy = make<GNPSParticle>();
    auto* second = makeDying<GNPSParticle>(8);
    idle(first, second);
    EXPECT_EQ(manager().idleCount(), 2);
    EXPECT_EQ(manager().gnpsSystems().front(), busy);
    EXPECT_EQ(manager().gnpsSystems().back(), second); // the most recently idled last
    EXPECT_EQ(*std::next(manager().gnpsSystems().begin()), first);

    // Particles again: in use at the front. Marking twice changes nothing.
    first->generation.burst = 1;
    first->reset();
    first->update(0.05f, nullptr);
    EXPECT_TRUE(first->inUse);
    manager().markInUse(first);
    EXPECT_EQ(manager().idleCount(), 1);
    EXPECT_EQ(manager().gnpsSystems().front(), first);
    manager().markIdle(second);
    EXPECT_EQ(manager().idleCount(), 1);
}

TEST_F(ParticleManager, TrimStripsIdlePSystemsBeforeGNPSOnes) {
    auto* gnps = makeDying<GNPSParticle>(16);
    auto* p = makeDying<SParticle>(16);
    idle(gnps, p);
    EXPECT_EQ(manager().idleCount(), 2);
    EXPECT_EQ(manager().particleCapacity(), 32);

    EXPECT_EQ(manager().trim(1), 1);
    EXPECT_EQ(p->particles.capacity(), 0u);
    EXPECT_TRUE(p->inUse);
    EXPECT_EQ(manager().pSystems().front(), p);
    EXPECT_EQ(gnps->particles.capacity(), 16u);
    EXPECT_FALSE(gnps->inUse);
    EXPECT_EQ(manager().idleCount(), 1);
    EXPECT_EQ(manager().particleCapacity(), 16);
}

TEST_F(ParticleManager, TrimAnswersWhatItCouldFree) {
    struct Case {
        const char* what;
        int idleP;
        int request;
        int expected;
        int idleAfter;
    };
    const Case cases[] = {
        {"nothing idle", 0, 5, 0, 0},
        {"a request of 0 with an idle system", 1, 0, 1, 1},
        {"more than the idle systems hold", 1, 100, 0, 0},
        {"exactly what one idle system holds", 2, 16, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager().resetForTests();
        auto* busy = make<SParticle>();
        busy->generation.burst = 1;
        busy->lifeSettings.life = 5.0f;
        busy->reset();
        busy->update(0.1f, nullptr);
        std::vector<TestSystem<SParticle>*> dying;
        for (int i = 0; i < c.idleP; ++i) {
            dying.push_back(makeDying<SParticle>(16));
        }
        for (auto* system : dying) {
            idle(system);
        }
        const int capacityBefore = manager().particleCapacity();
        EXPECT_EQ(manager().trim(c.request), c.expected);
        EXPECT_EQ(manager().idleCount(), c.idleAfter);
        EXPECT_EQ(manager().particleCapacity(), capacityBefore - 16 * (c.idleP - c.idleAfter));
        EXPECT_EQ(busy->particles.capacity(), 64u); // a system in use keeps its storage
    }
}

// With a budget of 0, the first reservation of any system strips every idle system, P systems first.
TEST_F(ParticleManager, AFirstReservationStripsEveryIdleSystem) {
    auto* idleGnps = makeDying<GNPSParticle>(10);
    auto* idleP = makeDying<SParticle>(20);
    idle(idleGnps, idleP);
    auto* newcomer = make<GNPSParticle>();
    newcomer->generation.burst = 1;
    newcomer->generation.maxParticles = 30;
    newcomer->lifeSettings.life = 5.0f;
    newcomer->reset();
    newcomer->update(0.1f, nullptr);
    EXPECT_EQ(idleP->particles.capacity(), 0u);
    EXPECT_EQ(idleGnps->particles.capacity(), 0u);
    EXPECT_EQ(manager().idleCount(), 0);
    EXPECT_EQ(manager().particleCapacity(), 30);
    EXPECT_EQ(newcomer->particles.capacity(), 30u);
    // Both stripped systems were marked in use: the P one at the front of its list, the GNPS one ahead of the
    // newcomer, which came into use earlier.
    EXPECT_EQ(manager().pSystems().front(), idleP);
    EXPECT_EQ(manager().gnpsSystems().front(), idleGnps);
}

TEST_F(ParticleManager, DestroyingASystemUnlinksItAndKeepsTheCountersTrue) {
    auto* idled = makeDying<SParticle>(12);
    idle(idled);
    auto* other = make<SParticle>();
    EXPECT_EQ(manager().idleCount(), 1);
    // Not tracked by the fixture: destroyed here.
    auto* doomed = createTestSystem<SParticle>();
    manager().destroySystem(doomed);
    EXPECT_EQ(manager().pSystems().size(), 2u);
    EXPECT_EQ(manager().idleCount(), 1);

    auto* doomedIdle = createTestSystem<SParticle>();
    doomedIdle->generation.burst = 1;
    doomedIdle->generation.maxParticles = 12;
    doomedIdle->lifeSettings.life = 0.1f;
    doomedIdle->reset();
    doomedIdle->update(0.05f, nullptr); // strips the idle system
    doomedIdle->update(0.05f, nullptr);
    EXPECT_EQ(manager().idleCount(), 1);
    manager().destroySystem(doomedIdle);
    EXPECT_EQ(manager().idleCount(), 0);
    EXPECT_EQ(manager().particleCapacity(), 0);
    EXPECT_EQ(manager().pSystems().size(), 2u);
    EXPECT_TRUE(idled->inUse);
    EXPECT_TRUE(other->inUse);
}

} // namespace
