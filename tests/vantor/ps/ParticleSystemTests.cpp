/*
 * Checks how particle systems are born, aged, moved, emptied and replayed, for both particle
 * records. The typed tests run once with GNPSParticle and once with SParticle; they set up a burst
 * and a life, call reset, then step update by hand and look at the particles left. Because reset
 * puts the random state back to its seed, systems given equal settings and equal steps can be
 * compared byte for byte. Some tests also count heap allocations or take away the process-buffer
 * fallback around an update. The last tests cover the records' defaults and layout, their bounding
 * boxes, sorting, and settings looked up by name.
 */
#include "tests/vantor/ps/ParticleFixture.h"

#include "tests/support/AllocationCounter.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/ps/AlphaSort.h"

#include <algorithm>
#include <array>

namespace {

using namespace tests::ps;

template <class Particle> class ParticleSystem : public ParticleTest {};
using Families = ::testing::Types<GNPSParticle, SParticle>;
TYPED_TEST_SUITE(ParticleSystem, Families);

// A system that emits 8 particles at once and 40 a second, each living a little over a second, from a sphere.
template <class Particle> void configure(TestSystem<Particle>& system) {
    // The burst and the birth rate together cover both ways of being born. Over 0.2 s, for
    // instance, they ask for about 8 + 0.2 * 40 = 16 particles, well under the limit of 100.
    system.generation.burst = 8;
    system.generation.birthRate = 40.0f;
    system.generation.maxParticles = 100;
    system.lifeSettings.life = 1.0f;
    system.lifeSettings.lifeVariation = 0.5f;
    system.emitter.emitterType = PEmitterDomain::EDT_SPHERE;
    // Comes after the settings, since reset is where the emitter builds its domain from them.
    system.reset();
}

// Uneven steps adding up to 1.8 s, longer than the base life of 1 s, so that a run sees deaths as
// well as births.
constexpr std::array<float, 8> kSteps = {0.1f, 0.25f, 0.05f, 0.3f, 0.2f, 0.4f, 0.15f, 0.35f};

TYPED_TEST(ParticleSystem, TwoSystemsWithTheSameSettingsAndStepsMatchWordForWord) {
    // The fixture is a dependent base in a typed test, so its members are reached through this->,
    // and make also needs the template keyword.
    auto* a = this->template make<TypeParam>();
    auto* b = this->template make<TypeParam>();
    configure(*a);
    configure(*b);
    for (float dt : kSteps) {
        a->update(dt, nullptr);
        b->update(dt, nullptr);
        // Compared after each step, and fatally, so a failure stops at the first step where the
        // two part.
        ASSERT_TRUE(sameParticles(*a, *b));
    }
    // Two empty systems would match as well, so this makes sure there was something to compare.
    // The check on the seed below likewise proves that random numbers were drawn.
    EXPECT_FALSE(a->particles.empty());
    EXPECT_EQ(a->randomState, b->randomState);
    EXPECT_NE(a->randomState, kRandomSeed);
}

TYPED_TEST(ParticleSystem, AZeroStepBringsNoTimedBirthsAndAgesNobody) {
    auto* system = this->template make<TypeParam>();
    configure(*system);
    system->update(0.1f, nullptr);
    // A copy, not a reference, since the next update works on the system's own vector.
    const auto before = system->particles;
    const int32_t stateBefore = system->randomState;
    system->update(0.0f, nullptr);
    ASSERT_EQ(system->particles.size(), before.size());
    EXPECT_EQ(std::memcmp(system->particles.data(), before.data(), before.size() * sizeof(TypeParam)), 0);
    // An unchanged random state shows that the zero step drew no numbers, which a birth with
    // random settings would have done.
    EXPECT_EQ(system->randomState, stateBefore);
    EXPECT_FLOAT_EQ(system->time, 0.1f);
    EXPECT_FLOAT_EQ(system->previousTime, 0.1f);
}

// A negative step resets first and then runs: the system replays as a new one given the same steps.
TYPED_TEST(ParticleSystem, ANegativeStepRestartsTheRandomSequence) {
    auto* used = this->template make<TypeParam>();
    auto* fresh = this->template make<TypeParam>();
    configure(*used);
    configure(*fresh);
    for (float dt : kSteps) {
        used->update(dt, nullptr);
    }
    used->update(-0.1f, nullptr);
    // The fresh system takes the negative step too, so both go through the same reset and the same
    // run after it; only the history before it differs.
    fresh->update(-0.1f, nullptr);
    EXPECT_TRUE(sameParticles(*used, *fresh));
    EXPECT_EQ(used->randomState, fresh->randomState);
    // Matching once is not enough: a leftover from the earlier run, such as a fraction of a birth,
    // might show only in later steps.
    for (float dt : kSteps) {
        used->update(dt, nullptr);
        fresh->update(dt, nullptr);
        ASSERT_TRUE(sameParticles(*used, *fresh));
    }
    EXPECT_FALSE(used->particles.empty());
}

TYPED_TEST(ParticleSystem, AParticleIsDeadInTheUpdateItsAgeReachesItsLife) {
    auto* system = this->template make<TypeParam>();
    system->generation.burst = 3;
    // Life and steps are exact in binary: 0.25 + 0.25 is precisely 0.5. The second update
    // therefore tests the boundary itself, where an age equal to the life already counts as dead.
    system->lifeSettings.life = 0.5f;
    system->reset();
    system->update(0.25f, nullptr); // newborns age in the update of their birth
    ASSERT_EQ(system->particles.size(), 3u);
    EXPECT_EQ(system->particles[0].age, 0.25f);
    system->update(0.25f, nullptr);
    EXPECT_TRUE(system->particles.empty());
}

TYPED_TEST(ParticleSystem, TheDeadLeaveAndTheLiveStayTogetherAtTheFront) {
    auto* system = this->template make<TypeParam>();
    system->generation.burst = 6;
    // Long enough that nobody dies of the original settings; the deaths come only from the lives
    // written below.
    system->lifeSettings.life = 10.0f;
    system->reset();
    system->update(0.1f, nullptr);
    ASSERT_EQ(system->particles.size(), 6u);
    // Mark particles 0, 2 and 5 to die at the next update; give the others their index as life to recognise them.
    for (int i = 0; i < 6; ++i) {
        // After the first update the ages are 0.1, and the next brings them to 0.2, past 0.15 but
        // far below 100. The survivors 1, 3 and 4 can then be told by their lives of 101, 103 and
        // 104.
        system->particles[i].life = (i == 0 || i == 2 || i == 5) ? 0.15f : 100.0f + static_cast<float>(i);
    }
    system->update(0.1f, nullptr);
    ASSERT_EQ(system->particles.size(), 3u);
    std::vector<float> lives;
    for (const TypeParam& particle : system->particles) {
        lives.push_back(particle.life);
    }
    // Sorted because the order of the survivors is not part of what is checked: removal may move
    // particles around as long as the live ones fill the front.
    std::sort(lives.begin(), lives.end());
    EXPECT_EQ(lives, (std::vector<float>{101.0f, 103.0f, 104.0f}));
}

TYPED_TEST(ParticleSystem, WhenAllDiedTheSystemIsIdleOnlyWhileItHoldsStorage) {
    auto* system = this->template make<TypeParam>();
    system->generation.burst = 4;
    // Two updates of 0.1 reach this life exactly, since doubling the float 0.1f gives 0.2f. The
    // first leaves the particles alive and the second kills them.
    system->lifeSettings.life = 0.2f;
    system->reset();
    system->update(0.1f, nullptr);
    EXPECT_TRUE(system->inUse);
    system->update(0.1f, nullptr);
    EXPECT_TRUE(system->particles.empty());
    // With nobody left, the system must not keep a pointer to per-particle values from the update.
    EXPECT_EQ(system->particleValues, nullptr);
    EXPECT_FALSE(system->inUse);
    EXPECT_EQ(this->manager().idleCount(), 1);

    // Stripped of its storage it counts as in use again, and an empty update leaves it so.
    EXPECT_EQ(this->manager().trim(1), 1);
    // The trim asked for room for 1 particle but gives up the system's whole storage.
    EXPECT_EQ(system->particles.capacity(), 0u);
    system->update(0.1f, nullptr);
    EXPECT_TRUE(system->inUse);
    EXPECT_EQ(this->manager().idleCount(), 0);
}

TYPED_TEST(ParticleSystem, AResetKeepsTheStorageForTheNextBirths) {
    auto* system = this->template make<TypeParam>();
    configure(*system);
    system->update(0.2f, nullptr);
    const std::size_t capacity = system->particles.capacity();
    const TypeParam* storage = system->particles.data();
    // The first births reserve maxParticles at once, so the capacity is 100 although far fewer
    // particles are alive.
    ASSERT_EQ(capacity, 100u);

    system->reset(); // the emitter builds its domain afresh
    EXPECT_TRUE(system->particles.empty());
    EXPECT_EQ(system->time, 0.0f);
    EXPECT_EQ(system->randomState, kRandomSeed);
    // Read after the reset, so that whatever the emitter allocates for its domain is not counted;
    // only the births of the next update are.
    const std::uint64_t before = tests::CountedAllocationsOnThisThread();
    system->update(0.2f, nullptr);
    EXPECT_EQ(tests::CountedAllocationsOnThisThread() - before, 0u);
    EXPECT_EQ(system->particles.capacity(), capacity);
    // The same address, not just the same capacity, shows that the block was kept and not swapped
    // for another of equal size.
    EXPECT_EQ(system->particles.data(), storage);
    EXPECT_EQ(this->manager().particleCapacity(), 100);
}

// Births, deaths, forces and motion of a running system take nothing from the heap.
TYPED_TEST(ParticleSystem, AWarmSystemUpdatesWithoutAllocating) {
    auto* system = this->template make<TypeParam>();
    configure(*system);
    vantor::core::matrix4 place;
    SGravityParameters gravity;
    gravity.matrix = &place;
    gravity.strength = -0.001f;
    SDeflectorParameters deflector;
    deflector.matrix = &place;
    deflector.bounce = 0.5f;
    deflector.width = 4.0f;
    deflector.length = 4.0f;
    system->addForce(new PForceProxy<TypeParam, PGravity>(&gravity));
    system->addForce(new PForceProxy<TypeParam, PDeflector>(&deflector));
    // This update warms the system up: it reserves the particle storage before counting starts.
    // Later births stay within it, as 8 + 1.9 * 40 = 84 is below 100 even if nobody died.
    system->update(0.1f, nullptr);

    const std::uint64_t before = tests::CountedAllocationsOnThisThread();
    for (float dt : kSteps) {
        system->update(dt, nullptr);
    }
    EXPECT_EQ(tests::CountedAllocationsOnThisThread() - before, 0u);
    EXPECT_FALSE(system->particles.empty());
}

// Without room for the per-particle values in the thread's process buffers, the speed factors are computed
// without being kept, and the system moves exactly as one that had the room.
TYPED_TEST(ParticleSystem, WithoutRoomForTheValuesSpeedFactorsAreComputedUncached) {
    constexpr int kMany = 20000; // 80,000 bytes of values: more than the engine's arena
    auto* roomy = this->template make<TypeParam>();
    auto* cramped = this->template make<TypeParam>();
    vantor::core::matrix4 place;
    SDeflectorParameters deflector;
    deflector.matrix = &place;
    deflector.bounce = 1.0f;
    deflector.width = 1.0f;
    deflector.length = 1.0f;
    for (auto* system : {roomy, cramped}) {
        // Burst and limit are equal, so the whole crowd is born in one update, and the long life
        // keeps it complete for the comparison.
        system->generation.burst = kMany;
        system->generation.maxParticles = kMany;
        system->lifeSettings.life = 10.0f;
        system->motion.speed = 8.0f;
        system->motion.speedScale = 2.0f;
        system->addForce(new PForceProxy<TypeParam, PDeflector>(&deflector));
        system->reset();
    }
    roomy->update(0.1f, nullptr);
    // A switch for the engine, not for one system: the roomy system has already run with the
    // fallback on, and only the cramped one runs without it.
    vantor::core::setProcessBufferFallback(false);
    cramped->update(0.1f, nullptr);
    // Put back before the assertions, because a failing ASSERT leaves the test at once and would
    // leave the fallback off for the tests that follow.
    vantor::core::setProcessBufferFallback(true);
    ASSERT_EQ(cramped->particles.size(), static_cast<std::size_t>(kMany));
    EXPECT_TRUE(sameParticles(*roomy, *cramped));
    EXPECT_NE(roomy->particles[0].position, vantor::core::vector3df()); // they did move
}

TYPED_TEST(ParticleSystem, WorldScaleReachesTheContextWhenAsked) {
    auto* system = this->template make<TypeParam>();
    vantor::core::matrix4 world;
    // Elements 0, 5 and 10 are the matrix diagonal, so this world matrix scales by 2, 3 and 4
    // along the axes.
    world[0] = 2.0f;
    world[5] = 3.0f;
    world[10] = 4.0f;
    system->worldMatrix = &world;
    system->update(0.1f, nullptr);
    // A world matrix alone changes nothing: until applyNodeScale is set, the scale stays at 1.
    EXPECT_EQ(system->nodeScale, vantor::core::vector3df(1.0f, 1.0f, 1.0f));
    system->applyNodeScale = true;
    system->update(0.1f, nullptr);
    EXPECT_EQ(system->nodeScale, vantor::core::vector3df(2.0f, 3.0f, 4.0f));
    const uint32_t colour = 0xFF00FF00u;
    system->update(0.1f, &colour);
    // Compares addresses, so the caller's own pointer must arrive, not a copy of the colour.
    EXPECT_EQ(system->lastBaseColor, &colour);
}

TEST(ParticleRecords, StartAsOpaqueWhiteWithTheIdentityTextureTransform) {
    const GNPSParticle gnps;
    const SParticle p;
    EXPECT_EQ(gnps.color, 0xFFFFFFFFu);
    EXPECT_EQ(p.color, 0xFFFFFFFFu);
    // Two rows of three: the 2x2 identity with a zero offset in the third column.
    const float identity[6] = {1, 0, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(gnps.texMatrix, identity, sizeof identity), 0);
    EXPECT_EQ(std::memcmp(p.texMatrix, identity, sizeof identity), 0);
    const float wholeTexture[4] = {0, 0, 1, 1};
    EXPECT_EQ(std::memcmp(gnps.texRect, wholeTexture, sizeof wholeTexture), 0);
    EXPECT_EQ(gnps.position, vantor::core::vector3df());
    EXPECT_EQ(p.spinAxis, vantor::core::vector3df());
    // The colour's alpha is its fourth byte in memory.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&p.color)[3], 0xFF);
    // The offsets pin the memory layout of the records, here in bytes and below as word index
    // times 4. Adding or moving a field ahead of these breaks the checks.
    EXPECT_EQ(offsetof(GNPSParticle, color), 36u);
    EXPECT_EQ(offsetof(GNPSParticle, cameraDistanceSq), 42u * 4u);
    EXPECT_EQ(offsetof(SParticle, age), 15u * 4u);
    EXPECT_EQ(offsetof(SParticle, cameraDistanceSq), 24u * 4u);
}

TEST(ParticleRecords, ExtendTheBoundingBoxByTheirSize) {
    using vantor::core::aabbox3df;
    GNPSParticle gnps;
    gnps.position.set(1, 2, 3);
    gnps.size.set(1, 2, 3);
    // Starts empty so that the result is the particle's box alone; a box already holding the
    // origin would hide a wrong lower bound.
    aabbox3df box = aabbox3df::empty();
    extendBoundingBox(box, gnps);
    // Here the size counts in full on each side: position (1, 2, 3) minus and plus size (1, 2, 3)
    // gives (0, 0, 0) to (2, 4, 6).
    EXPECT_EQ(box, aabbox3df(vantor::core::vector3df(0, 0, 0), vantor::core::vector3df(2, 4, 6)));

    SParticle p;
    p.position.set(1, 2, 3);
    p.size = 4.0f; // half of it on each side
    box = aabbox3df::empty();
    extendBoundingBox(box, p);
    EXPECT_EQ(box, aabbox3df(vantor::core::vector3df(-1, 0, 1), vantor::core::vector3df(3, 4, 5)));
}

TEST(ParticleRecords, AlphaSortPutsTheFarthestFirst) {
    std::vector<SParticle> particles(4);
    // Squared distances give the same order as distances without a square root. These sort to 16,
    // 9, 4, 1, the back-to-front order that blending needs.
    const float distances[4] = {4.0f, 9.0f, 1.0f, 16.0f};
    for (int i = 0; i < 4; ++i) {
        particles[i].cameraDistanceSq = distances[i];
    }
    std::sort(particles.begin(), particles.end(), AlphaSort());
    EXPECT_EQ(particles[0].cameraDistanceSq, 16.0f);
    EXPECT_EQ(particles[3].cameraDistanceSq, 1.0f);
}

// Settings are found in the models' order: the motion model's "Speed" wins over the life model's twin, and
// "forces" answers the forces list before the spin model's twin is asked.
TEST_F(ParticleTest, SettingsAreFoundByNameInTheModelsOrder) {
    auto* system = make<GNPSParticle>();
    struct Case {
        const char* name;
        void* expected;
        EParameterType type;
    };
    // The expected value is the address of the member itself, so finding a twin of the same name
    // in another model fails. The rows "life" and "Lif" show that case matters and that a prefix
    // is no match.
    const Case cases[] = {
        {"BirthRate", &system->generation.birthRate, EParameterType::F32},
        {"MaxParticles", &system->generation.maxParticles, EParameterType::I32},
        {"Width", &system->emitter.width, EParameterType::F32},
        {"Speed", &system->motion.speed, EParameterType::F32},
        {"forces", &system->forces, EParameterType::FORCE_LIST},
        {"Life", &system->lifeSettings.life, EParameterType::F32},
        {"life", nullptr, EParameterType::F32},
        {"Lif", nullptr, EParameterType::F32},
        {"Unknown", nullptr, EParameterType::F32},
    };
    for (const Case& c : cases) {
        const SParameterRef found = system->findParameter(c.name);
        EXPECT_EQ(found.address, c.expected) << c.name;
        EXPECT_EQ(system->getParameter(c.name), c.expected) << c.name;
        // A name that is not found has no meaningful type, so the type column of those rows is
        // only a filler.
        if (c.expected != nullptr) {
            EXPECT_EQ(found.type, c.type) << c.name;
        }
    }
    EXPECT_EQ(system->getParameter(nullptr), nullptr);
    // Through the context, as the models reach each other.
    IParticleContext<GNPSParticle>& context = *system;
    EXPECT_EQ(context.getParameter("RadiusLength"), &system->emitter.radiusLength);
}

TEST_F(ParticleTest, CheckedWritersRefuseAValueOfAnotherType) {
    auto* system = make<SParticle>();
    EXPECT_TRUE(writeParameter(system->findParameter("MaxParticles"), int32_t{12}));
    EXPECT_EQ(system->generation.maxParticles, 12);
    // The setting is an int32_t, so a float is refused instead of being rounded, and the 12
    // written before must survive.
    EXPECT_FALSE(writeParameter(system->findParameter("MaxParticles"), 3.5f));
    EXPECT_EQ(system->generation.maxParticles, 12);
    EXPECT_TRUE(writeParameter(system->findParameter("Width"), 3.5f));
    EXPECT_EQ(system->emitter.width, 3.5f);
    // An unknown name gives a reference with a null address; the writer must answer false and not
    // write through it.
    EXPECT_FALSE(writeParameter(system->findParameter("Nothing"), 1.0f));
}

} // namespace
