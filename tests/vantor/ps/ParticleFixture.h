#pragma once

#include "tests/vantor/ps/ParticleTestModels.h"

#include "bkf/Globals.h"
#include "bkf/Thread.h"
#include "vantor/core/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tests::ps {

// Runs the engine on the test thread (its process-buffer arena holds the updates' per-particle values) and
// gives every test a fresh manager; the systems a test makes are destroyed after it.
class ParticleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
    void SetUp() override {
        ASSERT_TRUE(vantor::core::startup());
        PSManager::getInstance().resetForTests();
    }
    void TearDown() override {
        for (IParticleSystem<GNPSParticle>* system : m_gnps) {
            PSManager::getInstance().destroySystem(system);
        }
        for (IParticleSystem<SParticle>* system : m_p) {
            PSManager::getInstance().destroySystem(system);
        }
        PSManager::getInstance().resetForTests();
        EXPECT_TRUE(vantor::core::shutdown());
    }

    template <class Particle> TestSystem<Particle>* make() {
        TestSystem<Particle>* system = createTestSystem<Particle>();
        track(system);
        return system;
    }

    // A new system of any composition, given its settings by configure, linked into the manager and reset;
    // destroyed after the test.
    template <class System, class Configure> System* makeSystem(Configure&& configure) {
        auto* system = new System();
        configure(*system);
        PSManager::getInstance().insertSystem(system);
        system->reset();
        track(system);
        return system;
    }
    template <class System> System* makeSystem() {
        return makeSystem<System>([](System&) {});
    }

    PSManager& manager() { return PSManager::getInstance(); }

private:
    void track(IParticleSystem<GNPSParticle>* system) { m_gnps.push_back(system); }
    void track(IParticleSystem<SParticle>* system) { m_p.push_back(system); }

    std::vector<IParticleSystem<GNPSParticle>*> m_gnps;
    std::vector<IParticleSystem<SParticle>*> m_p;
};

// Whether two systems hold the same particles, word for word.
template <class Particle> bool sameParticles(const TestSystem<Particle>& a, const TestSystem<Particle>& b) {
    return a.particles.size() == b.particles.size() &&
           (a.particles.empty() ||
            std::memcmp(a.particles.data(), b.particles.data(), a.particles.size() * sizeof(Particle)) == 0);
}

} // namespace tests::ps
