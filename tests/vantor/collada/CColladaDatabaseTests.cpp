// The database handle: its lifetime against the cache, and every record of the sample database found
// by name and by index.
#include "vantor/collada/CColladaDatabase.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CResFile.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/SampleDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace vantor::collada;
using tools::CBdaeWriter;
using vantor::Ptr;

// Each test starts with two files on disk: the sample database, written with the name of the
// effects file passed in, and the effects file itself. Tests then open their own handle by file
// name, so file counts and cache lookups start afresh with every handle they make.
class CColladaDatabaseTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        WriteData("sample.bdae", tools::WriteSampleDatabase("sample_effects.bdae"));
        WriteData("sample_effects.bdae", tools::WriteSampleEffects());
    }
};

// Adds nothing to the counted base. Its reference count is all the lifetime test needs to see who
// still holds it.
class CCountedObject : public vantor::IReferenceCounted {};

// The expected count of 4 is the three handles plus the reference the cache holds. The inner scope
// matters: the cache can be asked about the unload only after the handles are destroyed.
TEST_F(CColladaDatabaseTest, TheLastHandleBesidesTheCacheUnloadsTheFile) {
    {
        const CColladaDatabase first("sample.bdae");
        ASSERT_NE(first.getFile(), nullptr);
        EXPECT_EQ(first.getFactory(), CColladaFactory::getDefault());
        CColladaDatabase second(first);
        const CColladaDatabase third = second;
        EXPECT_EQ(third.getFile(), first.getFile());
        EXPECT_EQ(first.getFile()->getReferenceCount(), 4);
        // Assigning a handle without a file gives up the share that second held. First and third
        // still hold the file, so the lookup on the next line must find it.
        second = CColladaDatabase(Ptr<CResFile>()); // one of three goes
        EXPECT_NE(cache->find("sample.bdae", -1), nullptr);
    }
    EXPECT_EQ(cache->find("sample.bdae", -1), nullptr);

    // A handle on a missing file has no file and no effect when it goes.
    testing::internal::CaptureStdout();
    // The capture around this constructor swallows whatever opening a missing file prints, and the
    // captured text is dropped. The later calls show that a handle without a file answers null or
    // an empty reference instead of failing.
    const CColladaDatabase missing("missing.bdae");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(missing.getFile(), nullptr);
    EXPECT_EQ(missing.getVersion(), nullptr);
    EXPECT_FALSE(missing.findNode("hero"));
}

// Repeats a race between two threads that each drop one of the last two handles. Whichever comes
// second has to see that only the cache is left and unload the file; 20 rounds give the threads a
// chance to interleave differently.
TEST_F(CColladaDatabaseTest, OfTwoLastHandlesDroppedAtOnceOneUnloadsTheFile) {
    for (int round = 0; round < 20; ++round) {
        std::optional<CColladaDatabase> handles[2];
        {
            // This first handle ends with its scope, before the threads start, so only the two
            // copies and the cache hold the file during the race.
            const CColladaDatabase database("sample.bdae");
            handles[0].emplace(database);
            handles[1].emplace(database);
        }
        // A latch cannot be reset, so each round makes its own. Counting from 2, it lets both
        // threads go only when both have arrived, which brings the two resets close together.
        std::latch start(2);
        std::vector<std::thread> droppers;
        for (std::optional<CColladaDatabase>& handle : handles) {
            // Capturing the loop variable by reference is valid after the iteration, because it is
            // itself a reference to an element of the array, and that outlives the threads.
            droppers.emplace_back([&start, &handle] {
                start.arrive_and_wait();
                handle.reset();
            });
        }
        // Both resets must have finished before the cache is asked. The joins are also needed
        // because destroying a thread that is still joinable ends the program.
        for (std::thread& dropper : droppers) {
            dropper.join();
        }
        ASSERT_EQ(cache->find("sample.bdae", -1), nullptr) << "round " << round;
    }
}

// Two owners are compared: keepObject ties an object to the handle, registerCreatedObject ties one
// to the file under a record. Each count goes from 1 to 2 while held, and back to 1 once the only
// handle leaves its scope and takes the file with it.
TEST_F(CColladaDatabaseTest, KeptAndCreatedObjectsLiveAsLongAsTheirHandleAndFile) {
    Ptr<CCountedObject> kept(new CCountedObject);
    Ptr<CCountedObject> created(new CCountedObject);
    {
        CColladaDatabase database("sample.bdae");
        database.keepObject(kept);
        const TResRef<SMaterial> skin = database.findMaterial("skin");
        database.registerCreatedObject(skin, created);
        EXPECT_EQ(database.getFile()->getCreatedObject(skin), created.get());
        // The lookup goes by record, so another material of the same database has no created
        // object.
        EXPECT_EQ(database.getFile()->getCreatedObject(database.findMaterial("plain")), nullptr);
        EXPECT_EQ(kept->getReferenceCount(), 2);
        EXPECT_EQ(created->getReferenceCount(), 2);
    }
    EXPECT_EQ(kept->getReferenceCount(), 1);
    EXPECT_EQ(created->getReferenceCount(), 1);
}

TEST_F(CColladaDatabaseTest, AnimationRecordsAreFoundByNameIndexTargetAndValue) {
    const CColladaDatabase database("sample.bdae");
    EXPECT_STREQ(database.getVersion(), "0,0,0,844");
    ASSERT_EQ(database.getAnimationClips().size(), 2);
    EXPECT_STREQ(database.getAnimationClip(1).get(SAnimationClip::name), "run");
    EXPECT_EQ(database.getAnimationClip(1).get(SAnimationClip::start), 1000);
    // There are two clips, so index 2 is the first one past the end and gives an empty reference.
    EXPECT_FALSE(database.getAnimationClip(2));
    EXPECT_STREQ(database.getRoot().get(SResRoot::defaultClip).get(SAnimationClip::name), "all");
    EXPECT_EQ(database.getRoot().get(SResRoot::defaultClip).get(SAnimationClip::end), 2000);

    EXPECT_STREQ(database.getAnimationTrack(3).get(SAnimation::name), "lamp-intensity");
    EXPECT_FALSE(database.getAnimationTrack(-1));
    // References compare equal when they stand for the same record, so the lookup by name is
    // checked against the lookup by index.
    EXPECT_EQ(database.findAnimationTrack("hero-spin"), database.getAnimationTrack(2));
    EXPECT_FALSE(database.findAnimationTrack("nobody"));

    // Segments: the one holding the value, else the last.
    EXPECT_EQ(database.findAnimationSegment(999).get(SAnimationSegment::start), 0);
    // The segments start at 0 and 1000. Value 999 is still in the first, while 1000 already
    // belongs to the second. Neither 5000 nor -5 lies in a segment, so both fall back to the last
    // one, even though -5 comes before the first.
    EXPECT_EQ(database.findAnimationSegment(1000).get(SAnimationSegment::start), 1000);
    EXPECT_EQ(database.findAnimationSegment(5000).get(SAnimationSegment::start), 1000);
    EXPECT_EQ(database.findAnimationSegment(-5).get(SAnimationSegment::start), 1000);

    // By target: position kinds match each other; other kinds need their own kind and component.
    EXPECT_EQ(database.findAnimationTrackByTarget("hero", 3, 0, nullptr), database.getAnimationTrack(0));
    // For the same node, kind 3 leads to track 0, kind 9 to track 1 and kind 7 to track 2, while
    // kind 6 has no track. Component 1 of kind 7 misses where component 0 hits.
    EXPECT_EQ(database.findAnimationTrackByTarget("hero", 9, 0, nullptr), database.getAnimationTrack(1));
    EXPECT_FALSE(database.findAnimationTrackByTarget("hero", 6, 0, nullptr));
    EXPECT_EQ(database.findAnimationTrackByTarget("hero", 7, 0, nullptr), database.getAnimationTrack(2));
    EXPECT_FALSE(database.findAnimationTrackByTarget("hero", 7, 1, nullptr));
    EXPECT_EQ(database.findAnimationTrackByTarget("skin", 114, 0, "diffuseColor"), database.getAnimationTrack(4));
    EXPECT_FALSE(database.findAnimationTrackByTarget("skin", 114, 0, "DIFFUSECOLOR"));
    // The lookup by target compares the second name with its case, so the upper-case spelling
    // missed above. The lookup by names accepts it.
    EXPECT_EQ(database.findAnimationTrackByNames("skin", 114, "DIFFUSECOLOR"), database.getAnimationTrack(4));
    // A track's own channel can serve as the target and must lead back to that track. An empty
    // channel reference finds nothing.
    const TResRef<SChannel> spin = database.getAnimationTrack(2).get(SAnimation::channels)[0];
    EXPECT_EQ(database.findAnimationTrackByTarget(spin), database.getAnimationTrack(2));
    EXPECT_FALSE(database.findAnimationTrackByTarget(TResRef<SChannel>()));

    // The values the database stores for targets.
    const auto floatAt = [](const void* value, int index) {
        float result;
        // Copying the bytes avoids any demand on the alignment of the stored value. Index 1 reads
        // bytes 4 to 7.
        std::memcpy(&result, static_cast<const uint8_t*>(value) + 4 * index, 4);
        return result;
    };
    const auto restValue = [&database](const char* name, int32_t kind, uint8_t component, const char* second) {
        const void* value = &database; // overwritten either way
        const bool found = database.findAnimationTarget(name, kind, component, second, value);
        // The pointer starts out non-null, so a miss that left it untouched would break this
        // equality. Callers can therefore take a null result as not found.
        EXPECT_EQ(found, value != nullptr);
        return value;
    };
    const void* position = restValue("hero", 2, 0, nullptr);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(floatAt(position, 1), 2.0f);
    EXPECT_EQ(floatAt(restValue("hero", 6, 0, nullptr), 3), 1.0f);
    EXPECT_EQ(floatAt(restValue("eye", 16, 0, nullptr), 0), 0.1f);
    EXPECT_EQ(floatAt(restValue("lamp", 20, 0, nullptr), 0), 2.5f);
    EXPECT_EQ(floatAt(restValue("box-morph", 18, 0, nullptr), 0), 0.5f);
    // The morph has a stored weight for component 0 but none for component 1, so the component has
    // to be in range as well as the kind.
    EXPECT_EQ(restValue("box-morph", 18, 1, nullptr), nullptr);
    EXPECT_EQ(floatAt(restValue("skin", 114, 0, "diffuseColor"), 2), 0.25f);
    const void* spinValue = nullptr;
    ASSERT_TRUE(database.findAnimationTarget(spin, spinValue));
    EXPECT_EQ(floatAt(spinValue, 3), 1.0f); // the rotation's w
    EXPECT_EQ(restValue("hero", 40, 0, nullptr), nullptr);
    // Kind 114 looks among the materials, so an unknown name is reported as a missing material;
    // the log check below relies on this call.
    EXPECT_EQ(restValue("nobody", 114, 0, "x"), nullptr);
    EXPECT_TRUE(Logged("database sample.bdae: material \"nobody\" not found", 2));
}

TEST_F(CColladaDatabaseTest, RecordsAreFoundByKindMaskInTheirTableOrder) {
    const CColladaDatabase database("sample.bdae");
    const struct {
        const char* name;
        uint32_t mask;
        uint32_t found;
    } cases[] = {
        {"walk", 0xFF, CColladaDatabase::ERK_CLIP},
        {"hero-spin", 0xFF, CColladaDatabase::ERK_TRACK},
        {"grass", 0xFF, CColladaDatabase::ERK_IMAGE},
        {"unlit", 0xFF, CColladaDatabase::ERK_EFFECT},
        {"skin", 0xFF, CColladaDatabase::ERK_MATERIAL},
        {"skin", CColladaDatabase::ERK_TRACK | CColladaDatabase::ERK_GEOMETRY, 0},
        {"box", 0xFF, CColladaDatabase::ERK_GEOMETRY},
        {"box-morph", 0xFF, CColladaDatabase::ERK_CONTROLLER},
        {"scene", 0xFF, CColladaDatabase::ERK_VISUAL_SCENE},
        {"box", 0, 0},
        {"box", CColladaDatabase::ERK_CONTROLLER, 0},
    };
    // The mask works both ways: it goes in as the kinds to search and comes back as the kind
    // found, or 0. Each case copies it first, because the call overwrites it. For example, "box"
    // with 0xFF returns the geometry bit, but with the controller bit alone returns 0.
    for (const auto& c : cases) {
        uint32_t mask = c.mask;
        const CResRef record = database.findRecord(c.name, mask);
        EXPECT_EQ(mask, c.found) << c.name;
        EXPECT_EQ(static_cast<bool>(record), c.found != 0) << c.name;
    }
    uint32_t mask = CColladaDatabase::ERK_MATERIAL;
    EXPECT_EQ(database.findRecord("plain", mask), database.getRoot().get(SResRoot::materials)[1]);
}

TEST_F(CColladaDatabaseTest, ScenesCamerasLightsAndIKDataAreReachable) {
    const CColladaDatabase database("sample.bdae");
    EXPECT_STREQ(database.findNode("emitter").get(SNode::id), "emitter");
    EXPECT_EQ(database.findNode("hero").get(SNode::position)[2], 3.0f);
    EXPECT_EQ(database.findNode("hud").get(SNode::billboard), 1);
    // Node ids are matched with their case.
    EXPECT_FALSE(database.findNode("Hero"));
    EXPECT_EQ(database.findCamera("eye").get(SCamera::zFar), 500.0f);
    EXPECT_EQ(database.findLight("lamp").get(SLight::color), 0xFF80C0FFu);
    // Comparing with a std::string compares the text, not the addresses of two strings.
    EXPECT_EQ(database.findEffect("lit").get(SEffect::name), std::string("Lit"));

    const TResRef<SIKRecord> arm = database.getIKRecord(0);
    EXPECT_STREQ(arm.get(SIKRecord::name), "arm");
    EXPECT_FALSE(database.getIKRecord(1));
    EXPECT_TRUE(database.getIKItem(arm, 0, 1));
    EXPECT_TRUE(database.getIKItem(arm, 1, 0));
    // The second argument picks one of the record's lists and the third an item in it. List 1
    // holds a single item, so index 1 is already out; list 2 does not exist.
    EXPECT_FALSE(database.getIKItem(arm, 1, 1)); // an index equal to the count
    EXPECT_FALSE(database.getIKItem(arm, 2, 0));

    const TResRef<SSceneInstance> instance = database.getRoot().get(SResRoot::sceneInstances)[0];
    EXPECT_EQ(instance.get(SSceneInstance::kind), kVisualSceneInstance);
    // The scene is stored as a reference with a leading mark, which has to be skipped before the
    // text can be compared with an id.
    EXPECT_STREQ(skipReferenceMark(instance.get(SSceneInstance::instance).get(SSceneInstanceData::visualScene)),
                 "scene");
    EXPECT_EQ(skipReferenceMark(""), nullptr);
}

TEST_F(CColladaDatabaseTest, LoadingResolvedEffectsImagesMorphTargetsAndParticleNodes) {
    const CColladaDatabase database("sample.bdae");
    EXPECT_STREQ(database.getMaterialEffect(database.findMaterial("skin")).get(SEffect::id), "lit");
    EXPECT_STREQ(database.getMaterialEffect(database.findMaterial("plain")).get(SEffect::id), "unlit");
    EXPECT_STREQ(database.getMaterialEffect(database.findMaterial("glowing")).get(SEffect::id), "glow");

    const TResRef<SMaterialParameter> texture = database.findMaterial("skin").get(SMaterial::parameters)[1];
    EXPECT_STREQ(database.getSamplerImage(texture.get(SMaterialParameter::values)).get(SImage::id), "grass");
    const TResRef<SEffect> lit = database.findEffect("lit");
    // The same effect keeps separate parameter lists for its fixed-function and programmable
    // forms, and their first samplers lead to different images.
    EXPECT_STREQ(database.getSamplerImage(lit.get(SEffect::fixedFunctionParameters)[0].get(SEffectParameter::values))
                     .get(SImage::fileName),
                 "stone.png");
    EXPECT_STREQ(database.getSamplerImage(lit.get(SEffect::programmableParameters)[0].get(SEffectParameter::values))
                     .get(SImage::id),
                 "grass");

    const TResRef<SMorph> morph = database.findController("box-morph").get(SController::data).as<SMorph>();
    EXPECT_STREQ(database.getMorphTarget(morph, 0).get(SGeometry::name), "box-target");

    const CResRef emitterData = database.findNode("emitter").get(SNode::instances)[0].get(SInstance::data);
    ASSERT_TRUE(emitterData);
    // Particle systems in either table refer to a node, and following that reference has to end at
    // the very data the emitter's first instance holds.
    EXPECT_EQ(database.getParticleInstanceData(
                  database.getRoot().get(SResRoot::particleSystems)[0].get(SParticleSystem::nodeReference)),
              emitterData);
    EXPECT_EQ(database.getParticleInstanceData(
                  database.getRoot().get(SResRoot::particleSystems2)[0].get(SParticleSystem2::nodeReference)),
              emitterData);
    EXPECT_NE(database.getFile()->getTrackClass(0), nullptr);
}

TEST_F(CColladaDatabaseTest, ANodeWalkThroughChildTablesThatLoopEnds) {
    CBdaeWriter writer;
    const auto nodes = writer.addTable<SNode>(2);
    writer.set(nodes[0], SNode::id, "a");
    writer.set(nodes[1], SNode::id, "b");
    writer.set(nodes[1], SNode::children, nodes); // b holds a and b again
    const auto scenes = writer.addTable<SVisualScene>(1);
    writer.set(scenes[0], SVisualScene::nodes, nodes);
    writer.set(writer.root(), SResRoot::visualScenes, scenes);
    WriteData("loop.bdae", writer.write());
    const CColladaDatabase database("loop.bdae");
    EXPECT_TRUE(database.findNode("b"));
    // Searching for "b" can stop before the loop is entered, but an absent name forces the walk
    // through everything reachable. Without a guard against tables already seen, this call would
    // not return.
    EXPECT_FALSE(database.findNode("c"));
}

} // namespace
