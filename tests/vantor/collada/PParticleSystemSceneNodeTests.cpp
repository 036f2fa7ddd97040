// P particle-system nodes built from scene databases written by our tools: the description's values in the
// system, the particle cap and the bake buffer, the colour channel bound and sampled, the forces the instance
// names, and descriptions that do not lie whole in the file.
#include "vantor/collada/particle_system/CPParticleSystemSceneNode.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CDelegatingColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/particle_system/CForceSceneNode.h"
#include "vantor/ps/PForceList.h"
#include "vantor/ps/PSManager.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

#include "bkf/Globals.h"
#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using particle_system::CPParticleSystemSceneNode;
using tools::SMeshDatabaseSource;
using tools::SPSystemSource;
using namespace tests;
using vantor::Ptr;
using vantor::ps::PSManager;
using vantor::ps::SParticle;
using vantor::scene::ISceneNode;
namespace video = vantor::video;

// A scene of one material "red", a node "holder" with a gravity force, a node "bystander" with a wind force,
// and a node "emitter" holding one kind-8 instance per system, each bound to "red" and pushed by the holder's
// forces.
SMeshDatabaseSource PSceneOf(const std::vector<SPSystemSource>& systems) {
    SMeshDatabaseSource source;
    source.materials.push_back({"red", {1, 0, 0, 1}});
    // The forces differ in kind and sit on different nodes, so a system that gathered every force
    // in the scene would show two entries where the tests expect one.
    source.forces.push_back({"pull", "uid-pull", SForceField::kGravity, false, {2.0f, 0.0f}, 0});
    source.forces.push_back({"gust", "uid-gust", SForceField::kWind, false, {2.0f, 0.0f}, 0});
    tools::SNodeSource holder;
    holder.id = "holder";
    holder.forces = {"pull"};
    tools::SNodeSource bystander;
    bystander.id = "bystander";
    bystander.forces = {"gust"};
    tools::SNodeSource emitter;
    emitter.id = "emitter";
    emitter.position = {0, 0, 5};
    for (const SPSystemSource& system : systems) {
        // The instance names the node that carries the forces, not a force itself, so only "pull"
        // is reached through "holder". The last list binds the material "red".
        emitter.pParticleSystems.push_back({system.uid, {"holder"}, {{"red", 0}}});
    }
    // The emitter stays at index 0 because tests edit its instances through source.nodes[0]. It
    // also stands before the holder it refers to, so the force reference points forward in the
    // node table.
    source.nodes = {emitter, holder, bystander};
    source.pParticleSystems = systems;
    return source;
}

// Everything but the uid keeps the description's defaults, and some expectations rest on them: the
// cap of 100 particles and the width and height of 2 in the first test are never set there.
SPSystemSource PSystemOf(const std::string& uid) {
    SPSystemSource system;
    system.uid = uid;
    return system;
}

// The particle manager and the shared render data are static state that outlives a test, so both
// are reset on the way in and on the way out. Otherwise counts such as pSystems().size() would
// depend on which tests ran before.
class PParticleSystemSceneNodeTest : public tests::DatabaseTest {
protected:
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
    void SetUp() override {
        DatabaseTest::SetUp();
        PSManager::getInstance().resetForTests();
        IParticleSystemSceneNode::clearSharedRenderData();
        driver = new video::CNullDriver(nullptr, {64, 64});
    }
    void TearDown() override {
        // Release goes from user to used: the scene first, then the database it was built from,
        // the shared render data, the driver, and last the manager's reset, when this fixture
        // holds no particle node any more.
        scene = nullptr;
        database.reset();
        IParticleSystemSceneNode::clearSharedRenderData();
        driver = nullptr;
        PSManager::getInstance().resetForTests();
        DatabaseTest::TearDown();
    }

    // Writes the source to a file, loads it and keeps both database and scene in the fixture. A
    // second call in one test replaces them, so node pointers taken earlier must not be used
    // afterwards. Such a test should also pass another name, since loaded files are cached by
    // name.
    Ptr<CRootSceneNode> Build(const SMeshDatabaseSource& source, const std::string& name = "p.bdae",
                              CColladaFactory* through = nullptr) {
        WriteData(name, tools::WriteMeshDatabase(source));
        database = std::make_unique<CColladaDatabase>(name.c_str(), through != nullptr ? through : &factory);
        scene = database->constructScene(driver.get(), 0);
        return scene;
    }
    // Gives null both when no system has the uid and when the node found is of another class. The
    // pointer does not own the node, which lives as long as the scene holds it.
    CPParticleSystemSceneNode* Node(const char* uid) const {
        return dynamic_cast<CPParticleSystemSceneNode*>(scene->findParticleSystem(uid).get());
    }
    // The storage is untyped, so T must be exactly the type the system keeps under that name:
    // reading the integer "MaxParticles" as a float would reinterpret its bits. An unknown name
    // records a failure and yields T{} instead of dereferencing null.
    template <class T> static T Value(CPParticleSystemSceneNode& node, const char* name) {
        const void* storage = node.getParameter(name);
        EXPECT_NE(storage, nullptr) << name;
        return storage != nullptr ? *static_cast<const T*>(storage) : T{};
    }
    // The argument is the step of each frame, not an absolute time: 20 frames of 100 ms advance
    // the system by 2 s. Only this node is animated, not the scene around it.
    static void Run(CPParticleSystemSceneNode& node, int frames, float ms) {
        for (int f = 0; f < frames; ++f) {
            node.onAnimate(ms);
        }
    }

    // Members are destroyed in reverse order, so the factory outlives the database that was given
    // its address.
    CColladaFactory factory;
    Ptr<video::CNullDriver> driver;
    std::unique_ptr<CColladaDatabase> database;
    Ptr<CRootSceneNode> scene;
};

// The two systems take different branches of the description: the tube has emitter type 1,
// direction kind 2 and a spin axis that is read, while the box has a fixed direction and a spin
// axis that must be ignored.
TEST_F(PParticleSystemSceneNodeTest, TheDescriptionsValuesReachTheSystemByName) {
    SPSystemSource tube = PSystemOf("tube");
    tube.emitterType = 1;
    // Three distinct sizes show which ones are used: the tube must take only the 3 and keep 2 for
    // width and height, while the box takes all three.
    tube.emitterSizes = {3, 4, 5};
    tube.directionKind = 2;
    tube.directionVariation = 0.3f;
    tube.speed = 2.0f;
    tube.birthRate = 100.0f;
    tube.life = 5.0f;
    tube.spinAxisType = 1;
    tube.spinAxis = {1, 0, 0};
    tube.spinAxisVariation = 0.25f;
    SPSystemSource box = PSystemOf("box");
    box.emitterSizes = {3, 4, 5};
    box.direction = {0, 0, 2};
    box.directionVariation = 0.5f;
    box.animScaleMultiplier = 3.0f;
    box.sizeGrowthTime = 0.5f;
    box.spinAxisType = 2; // the axis block is written but not read
    SMeshDatabaseSource source = PSceneOf({tube, box});
    for (auto& instance : source.nodes[0].pParticleSystems) {
        instance.forces.clear(); // the velocities below are the newborns' own
    }
    ASSERT_NE(Build(source), nullptr);

    using vector3df = vantor::core::vector3df;
    const struct {
        const char* uid;
        float radius, width, height;
        vector3df direction;
        float directionVariation, multiplier;
        vector3df spinAxis;
        float spinAxisVariation;
    } cases[] = {
        // Type 1 writes the radius only; kind 2 leaves the direction zero; a multiplier of 0 reads as 1.
        {"tube", 3, 2, 2, {0, 0, 0}, 0.3f, 1.0f, {1, 0, 0}, 0.25f},
        {"box", 3, 4, 5, {0, 0, 2}, 0.5f, 3.0f, {0, 0, 0}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        CPParticleSystemSceneNode* node = Node(c.uid);
        ASSERT_NE(node, nullptr);
        // The raw number pins the type's value itself; another test compares it through the named
        // constant.
        EXPECT_EQ(node->getType(), 0x70656164u);
        EXPECT_STREQ(node->getUID(), c.uid);
        EXPECT_EQ(Value<float>(*node, "RadiusLength"), c.radius);
        EXPECT_EQ(Value<float>(*node, "Width"), c.width);
        EXPECT_EQ(Value<float>(*node, "Height"), c.height);
        EXPECT_EQ(Value<vector3df>(*node, "Direction"), c.direction);
        EXPECT_EQ(Value<float>(*node, "DirectionVariation"), c.directionVariation);
        EXPECT_EQ(Value<float>(*node, "DiffuseColorAnimScaleMultiplier"), c.multiplier);
        EXPECT_EQ(Value<vector3df>(*node, "SpinAxis"), c.spinAxis);
        EXPECT_EQ(Value<float>(*node, "SpinAxisVariation"), c.spinAxisVariation);
        EXPECT_EQ(Value<int32_t>(*node, "MaxParticles"), 100);
        // Names are matched with their case: "life" finds nothing, although "Life" holds 5 for the
        // tube.
        EXPECT_EQ(node->getParameter("life"), nullptr);
    }
    CPParticleSystemSceneNode& tubeNode = *Node("tube");
    EXPECT_EQ(Value<float>(tubeNode, "Life"), 5.0f);
    EXPECT_EQ(Value<float>(*Node("box"), "SizeGrowthTime"), 0.5f);
    // Random directions: the newborns of one update leave in different directions at the speed.
    Run(tubeNode, 1, 100.0f);
    const auto& particles = tubeNode.getSystem()->particles;
    // 100 births a second over one step of 0.1 s make 10 particles, and none has reached its life
    // of 5 s.
    ASSERT_EQ(particles.size(), 10u);
    EXPECT_NEAR(particles[0].velocity.getLength(), 2.0f, 1e-4f);
    EXPECT_NE(particles[0].velocity, particles[1].velocity);
}

// Each particle is a quad of four vertices and a 16-bit index reaches 65536 vertices, so the cap
// is 65536 / 4 = 16384 particles. A cap of 0 means no limit of its own and ends at the same value
// as one that is too large.
TEST_F(PParticleSystemSceneNodeTest, NoCapOrAHugeCapBecomesWhatSixteenBitIndicesReachAndTheBakeStaysInside) {
    SPSystemSource none = PSystemOf("none");
    none.maxParticles = 0;
    // One step of 0.1 s asks for 100000 births, far above 16384, so a single frame fills the
    // system, and the life of 10 s keeps it full.
    none.birthRate = 1e6f;
    none.life = 10.0f;
    SPSystemSource huge = PSystemOf("huge");
    huge.maxParticles = 100000000;
    ASSERT_NE(Build(PSceneOf({none, huge})), nullptr);
    for (const char* uid : {"none", "huge"}) {
        CPParticleSystemSceneNode* node = Node(uid);
        ASSERT_NE(node, nullptr) << uid;
        EXPECT_EQ(Value<int32_t>(*node, "MaxParticles"), 16384) << uid;
        // A lower bound on the bake buffer: four vertices per particle with three values of four
        // bytes each, 786432 bytes in all. The same sum with the unclamped cap of 100000000 would
        // be 4.8e9 and not fit in 32 bits.
        EXPECT_GE(node->getSystem()->getRenderBufferSizeNeeded(), 16384 * 4 * 4 * 3) << uid;
    }
    // A full system bakes every particle into its buffer (an overrun would stop the sanitized build).
    CPParticleSystemSceneNode& node = *Node("none");
    Run(node, 1, 100.0f);
    ASSERT_EQ(node.getParticleCount(), 16384);
    // Baking needs no driver here. The full system must give 65536 vertices and, with two
    // triangles to a quad, 98304 indices.
    node.renderInternal(nullptr);
    const Ptr<vantor::scene::CMeshBuffer> output = node.getSystem()->getRenderMeshBuffer();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->getVertexStreams()->getVertexCount(), 16384u * 4u);
    EXPECT_EQ(output->getPrimitiveStream().count, 16384u * 6u);
}

TEST_F(PParticleSystemSceneNodeTest, AKindEightInstanceGivesOneDaepChildPulledOnlyByItsHoldersForces) {
    // The delegating factory wraps the fixture's own, so this test also shows that a P system is
    // still built when creation passes through a wrapper.
    CDelegatingColladaFactory delegating(&factory);
    SPSystemSource system = PSystemOf("fx");
    system.birthRate = 10.0f;
    system.life = 5.0f;
    SMeshDatabaseSource source = PSceneOf({system});
    // Two material bindings still make one system.
    source.nodes[0].pParticleSystems[0].materials.push_back({"red", 0});
    ASSERT_NE(Build(source, "delegated.bdae", &delegating), nullptr);
    const Ptr<ISceneNode> emitter = scene->getSceneNodeFromName("emitter");
    ASSERT_NE(emitter, nullptr);
    ISceneNode* child = emitter->getFirstChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getType(), particle_system::ESNT_P_PARTICLE_SYSTEM);
    // Together with the manager's count below, this shows that the second material binding added
    // neither a sibling node nor a system outside the tree.
    EXPECT_EQ(child->getNextSibling(), nullptr);
    auto* node = dynamic_cast<CPParticleSystemSceneNode*>(child);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Node("fx"), node);
    EXPECT_EQ(PSManager::getInstance().pSystems().size(), 1u);
    // The wind on "bystander" is in the same scene but the instance does not name that node, so
    // only the gravity of "holder" may appear, both among the force nodes and in the system's own
    // list.
    ASSERT_EQ(node->getForceNodes().size(), 1u);
    ASSERT_NE(node->getForceNodes()[0], nullptr);
    EXPECT_EQ(static_cast<vantor::ps::PForceList<SParticle>*>(node->getParameter("forces"))->size(), 1);

    // Run drives the particle node alone, so the tree's absolute positions are brought up to date
    // before the first birth.
    scene->updateAbsolutePosition();
    Run(*node, 20, 100.0f);
    // Ten a second for 2 s gives 20, and none dies before 5 s. The tolerance of one allows for
    // rounding when fractions of a birth are summed over the frames.
    EXPECT_NEAR(node->getParticleCount(), 20, 1);
    EXPECT_EQ(node->getSystem()->particles[0].color, 0xFFFFFFFFu); // no colour channel: white
}

TEST_F(PParticleSystemSceneNodeTest, TheColourChannelOfTheMaterialIsSampledAtEachParticlesKeyTime) {
    SPSystemSource system = PSystemOf("fx");
    system.birthRate = 10.0f;
    system.life = 5.0f;
    system.animOffset = 0.5f;
    // A colour channel (kind 29) of component 3 is the material's first colour channel: it binds.
    SMeshDatabaseSource source = PSceneOf({system});
    // This track has no parameter name, so it can bind only through its kind and component. Only
    // the binding is checked here; the sampled values are checked on the named channel below.
    auto byKind =
        TrackOf("red", SamplerKeys(29, {0, 1000}, {255, 0, 0, 255, 0, 0, 255, 255}, 4, tools::EKeyStorage::Byte));
    byKind.component = 3;
    source.animation = AnimationOf({byKind});
    ASSERT_NE(Build(source, "kind29.bdae"), nullptr);
    EXPECT_NE(Value<const void*>(*Node("fx"), "DiffuseColorTrack"), nullptr);

    // The material's channel of the engine's colour name: red at 0 ms to blue at 1000 ms, sampled at offset
    // plus age.
    auto named =
        TrackOf("red", SamplerKeys(114, {0, 1000}, {255, 0, 0, 255, 0, 0, 255, 255}, 4, tools::EKeyStorage::Byte));
    named.parameter = "__vantor_Diffuse_color";
    source.animation = AnimationOf({named});
    // The default file name differs from "kind29.bdae", so the new animation is read rather than
    // the cached first file.
    ASSERT_NE(Build(source), nullptr);
    CPParticleSystemSceneNode& node = *Node("fx");
    ASSERT_NE(Value<const void*>(node, "DiffuseColorTrack"), nullptr);
    EXPECT_TRUE(node.getSystem()->hasColorTrack());
    Run(node, 6, 100.0f);
    // Ages 0.1 to 0.6 s: key times 600 to 1100 ms, blue rising, then held past the last key.
    ASSERT_EQ(node.getParticleCount(), 6);
    int past = 0;
    for (const SParticle& particle : node.getSystem()->particles) {
        // The expected colour comes from each particle's own offset and age, so the order of the
        // particles does not matter. At age 0.1 the key time is 600 ms, giving blue 153 and red
        // 102; at age 0.6 it is 1100 ms and blue stays at 255.
        const float ms = (particle.colorAnimOffset + particle.age) * 1000.0f;
        const vantor::video::SColor color(particle.color);
        const float blue = ms >= 1000.0f ? 255.0f : 255.0f * ms / 1000.0f;
        past += ms >= 1000.0f ? 1 : 0;
        EXPECT_NEAR(static_cast<float>(color.getBlue()), blue, 2.0f) << ms;
        EXPECT_NEAR(static_cast<float>(color.getRed()), 255.0f - blue, 2.0f) << ms;
    }
    // Makes sure that at least one particle lies past the last key; without one the loop would
    // never test the held colour.
    EXPECT_GE(past, 1);
}

// Every material of the scene has one float vector "diffuseColor" (as a shader's vec4 is), cyan.
class FloatColourFactory : public CColladaFactory {
public:
    Ptr<video::CMaterial> createMaterial(const CColladaDatabase& /*database*/, video::IVideoDriver* /*driver*/,
                                         const TResRef<SMaterial>& /*record*/, CRootSceneNode* /*root*/) override {
        // The sole parameter, so it has index 0, which is how both the write below and the test's
        // reads address it.
        const video::SShaderParameterDef colour("diffuseColor", video::ESPS_DIFFUSE_COLOR, video::ESPVT_FLOAT4, 1,
                                                0xFFFFFFFF);
        const Ptr<video::CMaterialRenderer> renderer(new video::CMaterialRenderer(
            "float-colour", {colour},
            {video::CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
        Ptr<video::CMaterial> material = video::CMaterial::allocate(renderer, "float-colour");
        // Cyan has no red, so whitening shows as a change of red from 0 to 255.
        const float cyan[4] = {0, 1, 1, 1};
        material->setParameterRaw(0, video::ESPVT_FLOAT4, cyan, 0);
        return material;
    }
};

// With a colour channel the colour is in the vertices: drawing whitens the material's diffuse colour, also when the
// material holds it as a float vector, so that the channel's colours are drawn as they are.
TEST_F(PParticleSystemSceneNodeTest, DrawingWithAColourChannelWhitensAFloatDiffuseColour) {
    FloatColourFactory floats;
    SPSystemSource system = PSystemOf("fx");
    system.birthRate = 10.0f;
    SMeshDatabaseSource source = PSceneOf({system});
    // Both keys are the same magenta, so the colour does not depend on age. Multiplied by the cyan
    // material it would come out blue; only a white material leaves it as it is.
    auto channel =
        TrackOf("red", SamplerKeys(114, {0, 1000}, {255, 0, 255, 255, 255, 0, 255, 255}, 4, tools::EKeyStorage::Byte));
    // The channel binds by the material's own parameter name here, not by the engine's colour name
    // used in the other tests.
    channel.parameter = "diffuseColor";
    source.animation = AnimationOf({channel});
    ASSERT_NE(Build(source, "float-colour.bdae", &floats), nullptr);
    CPParticleSystemSceneNode& node = *Node("fx");
    ASSERT_TRUE(node.getSystem()->hasColorTrack());
    const Ptr<video::CMaterial> material = node.getMaterial(0);
    ASSERT_NE(material, nullptr);
    video::SColor colour;
    ASSERT_TRUE(material->getParameterCvtColor(0, 0, colour));
    // Checks the starting point: building and binding have not whitened the material yet, so the
    // white found after renderInternal comes from animating or drawing.
    EXPECT_EQ(colour.getRed(), 0u);

    Run(node, 3, 100.0f);
    node.renderInternal(nullptr);
    ASSERT_TRUE(material->getParameterCvtColor(0, 0, colour));
    EXPECT_EQ(colour.color, 0xFFFFFFFFu);
}

TEST_F(PParticleSystemSceneNodeTest, ADirectionPointerPastTheImageBuildsNoNodeAndTheRestStands) {
    // The tables are written by hand because the damage lies in where a block is placed in the
    // file, which a scene source does not express.
    tools::CBdaeWriter writer;
    const auto systems = writer.addTable<SParticleSystem>(2);
    writer.set(systems[0], SParticleSystem::uid, "cut");
    // Kind 1 makes the loader need a direction block, whose pointer is set last, below.
    writer.set(systems[0], SParticleSystem::directionKind, 1);
    writer.set(systems[1], SParticleSystem::uid, "fine");
    const auto nodes = writer.addTable<SNode>(2);
    tools::SetIdentityNode(writer, nodes[0], "emitter", "emitter");
    tools::SetIdentityNode(writer, nodes[1], "after", "after");
    const auto instances = writer.addTable<SInstance>(2);
    for (int i = 0; i < 2; ++i) {
        writer.set(instances[i], SInstance::kind, kPParticleSystemInstance);
        writer.set(instances[i], SInstance::data,
                   tools::AddGNPSInstance(writer, {i == 0 ? "cut" : "fine", {}, {}}).place);
    }
    // Both systems hang on one node, so the failure of the first must not stop the second instance
    // of the same node.
    writer.set(nodes[0], SNode::instances, instances);
    tools::AddVisualScene(writer, nodes, "scene", "Scene");
    writer.set(writer.root(), SResRoot::particleSystems, systems);
    // Eight bytes at the end of the data: a kind-1 direction block needs sixteen.
    writer.set(systems[0], SParticleSystem::direction, writer.addBytes(std::string(8, '\x01')));
    WriteData("cut.bdae", writer.write());

    // Drops earlier messages so that the count below covers this load alone.
    log->messages.clear();
    database = std::make_unique<CColladaDatabase>("cut.bdae", &factory);
    scene = database->constructScene(driver.get(), 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(CountLogged("particle system \"#cut\" does not lie whole in the file"), 1);
    EXPECT_EQ(Node("cut"), nullptr);
    ASSERT_NE(Node("fine"), nullptr);
    // The node after the emitter shows that building went on through the rest of the tree, not
    // just through the emitter's remaining instance.
    EXPECT_NE(scene->getSceneNodeFromName("after"), nullptr);
}

} // namespace
