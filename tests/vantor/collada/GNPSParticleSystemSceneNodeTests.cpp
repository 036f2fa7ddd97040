// GNPS particle-system nodes built from scene databases written by our tools: the description's values in the
// system, the channels bound by name, the forces the instance names, registration for drawing, the bake of mesh
// particles, and descriptions that do not lie whole in the file.
#include "vantor/collada/particle_system/CGNPSParticleSystemSceneNode.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CDelegatingColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/particle_system/CForceSceneNode.h"
#include "vantor/ps/GNPSSystems.h"
#include "vantor/ps/PForceList.h"
#include "vantor/ps/PSManager.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/INodeRegisterer.h"
#include "vantor/video/CNullDriver.h"

#include "bkf/Globals.h"
#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using particle_system::CGNPSParticleSystemSceneNode;
using tools::SGNPSSystemSource;
using tools::SMeshDatabaseSource;
using namespace tests;
using vantor::Ptr;
using vantor::ps::GNPSParticle;
using vantor::ps::PSManager;
using vantor::scene::ISceneNode;
namespace video = vantor::video;

// A scene of one material "red", a node "holder" with a gravity force, and a node "emitter" holding one GNPS
// instance per system, each bound to "red" and pushed by the holder's forces.
SMeshDatabaseSource SceneOf(const std::vector<SGNPSSystemSource>& systems) {
    // The emitter sits first in the node list although its instances name the holder, which comes
    // after it, so the force reference points forward. The mesh test also relies on the emitter
    // being nodes[0].
    SMeshDatabaseSource source;
    source.materials.push_back({"red", {1, 0, 0, 1}});
    source.forces.push_back({"pull", "uid-pull", SForceField::kGravity, false, {2.0f, 0.0f}, 0});
    tools::SNodeSource holder;
    holder.id = "holder";
    holder.forces = {"pull"};
    tools::SNodeSource emitter;
    emitter.id = "emitter";
    emitter.position = {0, 0, 5};
    // An empty list gives an emitter without instances, which the mesh test starts from to add its
    // own.
    for (const SGNPSSystemSource& system : systems) {
        emitter.particleSystems.push_back({system.uid, {"holder"}, {{"red", 0}}});
    }
    source.nodes = {emitter, holder};
    source.particleSystems = systems;
    return source;
}

// The name is derived from the uid but differs from it, so a reader that swaps the two fields is
// caught: "tube" must come back as "tube-name".
SGNPSSystemSource SystemOf(const std::string& uid) {
    SGNPSSystemSource system;
    system.uid = uid;
    system.name = uid + "-name";
    return system;
}

// Stands in for the manager's render queue: it keeps the pass of each registration, in call order,
// and drops the other arguments.
struct SRegistrations : vantor::scene::INodeRegisterer {
    bool registerNodeForRendering(ISceneNode* /*node*/, const void* /*context*/, video::CMaterial* /*material*/,
                                  void* /*renderData*/, int32_t pass, const vantor::core::vector3df* /*point*/,
                                  int32_t /*sortKey*/) override {
        passes.push_back(pass);
        return true;
    }
    std::vector<int32_t> passes;
};

// Builds a scene from a description, holds the database and the scene for the length of a test,
// and resets the particle state shared across the process on both sides of it, so no test sees
// another's systems or render data.
class GNPSParticleSystemSceneNodeTest : public tests::DatabaseTest {
protected:
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
    void SetUp() override {
        DatabaseTest::SetUp();
        PSManager::getInstance().resetForTests();
        IParticleSystemSceneNode::clearSharedRenderData();
        driver = new video::CNullDriver(nullptr, {64, 64});
    }
    void TearDown() override {
        // Users go before what they use: the scene before the database it was built from, and both
        // before the driver that constructScene was given.
        scene = nullptr;
        database.reset();
        IParticleSystemSceneNode::clearSharedRenderData();
        driver = nullptr;
        PSManager::getInstance().resetForTests();
        DatabaseTest::TearDown();
    }

    // Writes the source as "name" and builds its scene through the factory given (the engine's by default).
    Ptr<CRootSceneNode> Build(const SMeshDatabaseSource& source, const std::string& name = "gnps.bdae",
                              CColladaFactory* through = nullptr) {
        // The file has to be written first, because the database opens it by the same name on the
        // next line. Database and scene stay in the fixture, so nodes returned by Node outlive
        // this call.
        WriteData(name, tools::WriteMeshDatabase(source));
        database = std::make_unique<CColladaDatabase>(name.c_str(), through != nullptr ? through : &factory);
        scene = database->constructScene(driver.get(), 0);
        return scene;
    }
    // Needs a scene from a successful Build. Gives null when the uid is unknown or its node is of
    // another class, so callers assert on it first. The pointer owns nothing and is good only
    // while the scene holds the node.
    CGNPSParticleSystemSceneNode* Node(const char* uid) const {
        return dynamic_cast<CGNPSParticleSystemSceneNode*>(scene->findParticleSystem(uid).get());
    }
    // The storage is untyped and the cast unchecked, so T must be the type the system really keeps
    // under that name. An unknown name fails the test and yields T{}; a check that a track is null
    // therefore cannot pass on a misspelled name.
    template <class T> static T Value(CGNPSParticleSystemSceneNode& node, const char* name) {
        const void* storage = node.getParameter(name);
        EXPECT_NE(storage, nullptr) << name;
        return storage != nullptr ? *static_cast<const T*>(storage) : T{};
    }
    // Advances the node by frames of ms milliseconds.
    static void Run(CGNPSParticleSystemSceneNode& node, int frames, float ms) {
        // Calls the node directly, without a scene manager, so only this node advances: 20 frames
        // of 100 ms make two seconds.
        for (int f = 0; f < frames; ++f) {
            node.onAnimate(ms);
        }
    }

    // Declared ahead of the database, which is given its address, so that it is destroyed after
    // it.
    CColladaFactory factory;
    Ptr<video::CNullDriver> driver;
    std::unique_ptr<CColladaDatabase> database;
    Ptr<CRootSceneNode> scene;
};

TEST_F(GNPSParticleSystemSceneNodeTest, TheDescriptionsValuesReachTheSystemByName) {
    SGNPSSystemSource tube = SystemOf("tube");
    tube.emitterType = 1;
    // Three different sizes, none of them the default 2.0, show which size lands in which
    // parameter. The box below uses the same three, so the two systems differ in their result by
    // emitter type.
    tube.emitterSizes = {3, 4, 5};
    tube.life = 5.0f;
    SGNPSSystemSource box = SystemOf("box");
    box.emitterType = 0;
    box.emitterSizes = {3, 4, 5};
    box.flipU = -1; // the byte 0xFF
    box.flipV = 1;
    SGNPSSystemSource tiles = SystemOf("tiles");
    tiles.textureSubDiviseH = 4;
    tiles.textureSubDiviseRandomPick = 1;
    tiles.birthRate = 10.0f;
    ASSERT_NE(Build(SceneOf({tube, box, tiles})), nullptr);

    struct SCase {
        const char* uid;
        float radius, width, height;
        int32_t flipU, flipV;
    } cases[] = {
        {"tube", 3, 2, 2, 0, 0}, // type 1 writes the radius only: the others keep 2.0
        {"box", 3, 4, 5, -1, 1},
    };
    // Exact float comparison is fine here: small whole numbers such as 3, 4 and 5 have exact float
    // values.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.uid);
        CGNPSParticleSystemSceneNode* node = Node(c.uid);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getType(), 0x67656164u);
        EXPECT_STREQ(node->getUID(), c.uid);
        EXPECT_EQ(node->getName(), std::string(c.uid) + "-name");
        EXPECT_EQ(Value<float>(*node, "RadiusLength"), c.radius);
        EXPECT_EQ(Value<float>(*node, "Width"), c.width);
        EXPECT_EQ(Value<float>(*node, "Height"), c.height);
        EXPECT_EQ(Value<int32_t>(*node, "FlipU"), c.flipU);
        EXPECT_EQ(Value<int32_t>(*node, "FlipV"), c.flipV);
    }
    // "Life" is the life model's own setting, "forces" the forces model's list.
    CGNPSParticleSystemSceneNode& tubeNode = *Node("tube");
    EXPECT_EQ(Value<float>(tubeNode, "Life"), 5.0f);
    // Compares addresses, not values: the node must hand out the system's own storage, so that a
    // write through it reaches the simulation.
    EXPECT_EQ(tubeNode.getParameter("Life"), tubeNode.getSystem()->findParameter("Life").address);
    EXPECT_EQ(tubeNode.getSystem()->findParameter("forces").type, vantor::ps::EParameterType::FORCE_LIST);
    // Lookup respects case: "life" finds nothing although "Life" exists.
    EXPECT_EQ(tubeNode.getParameter("life"), nullptr);

    // Byte 1 at 230: sequential tiles from tile 1 (of four across), never random.
    CGNPSParticleSystemSceneNode& tileNode = *Node("tiles");
    EXPECT_EQ(Value<int32_t>(tileNode, "TextureSubDiviseRandomPick"), 1);
    // Ten births a second for 0.1 s is one particle per frame, so three frames give three
    // particles and the tiles 1, 2 and 3.
    Run(tileNode, 3, 100.0f);
    ASSERT_EQ(tileNode.getParticleCount(), 3);
    std::vector<float> lefts;
    for (const GNPSParticle& particle : tileNode.getSystem()->particles) {
        lefts.push_back(particle.texRect[0]);
    }
    // Sorted because the order of particles in the list is not what is tested. Four tiles across
    // are 0.25 wide each, so tiles 1 to 3 start at 0.25, 0.5 and 0.75, all exact in binary.
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (std::vector<float>{0.25f, 0.5f, 0.75f}));

    // Each node answers its own box: asking one does not overwrite what another answered.
    const vantor::core::aabbox3df& tilesBox = tileNode.getBoundingBox();
    // A snapshot taken before the second node is asked. If both nodes answered through one shared
    // box, the reference tilesBox would now show the tube's empty box and differ from this copy.
    const vantor::core::aabbox3df tilesCopy = tilesBox;
    const vantor::core::aabbox3df& tubeBox = tubeNode.getBoundingBox();
    EXPECT_LE(tilesBox.MinEdge.X, tilesBox.MaxEdge.X);
    // The tube was never animated, so it has no births to enclose; a minimum above the maximum
    // marks the empty box.
    EXPECT_GT(tubeBox.MinEdge.X, tubeBox.MaxEdge.X); // no particles: empty
    EXPECT_EQ(tilesBox.MinEdge, tilesCopy.MinEdge);
    EXPECT_EQ(tilesBox.MaxEdge, tilesCopy.MaxEdge);
}

TEST_F(GNPSParticleSystemSceneNodeTest, AKindNineInstanceGivesADaegChildPulledByItsForceNode) {
    CDelegatingColladaFactory delegating(&factory);
    SGNPSSystemSource system = SystemOf("fx");
    system.birthRate = 10.0f;
    system.life = 5.0f;
    ASSERT_NE(Build(SceneOf({system}), "delegated.bdae", &delegating), nullptr);
    const Ptr<ISceneNode> emitter = scene->getSceneNodeFromName("emitter");
    ASSERT_NE(emitter, nullptr);
    ISceneNode* child = emitter->getFirstChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getType(), particle_system::ESNT_GNPS_PARTICLE_SYSTEM);
    auto* node = dynamic_cast<CGNPSParticleSystemSceneNode*>(child);
    ASSERT_NE(node, nullptr);
    // The same object must be reached both ways, as the emitter's child and through the root's
    // lookup by uid.
    EXPECT_EQ(Node("fx"), node); // in the root's particle list
    // Follows the force along its path: the instance names one node, that node carries one live
    // force, and the system's list ends up with that one entry.
    ASSERT_EQ(node->getForceNodes().size(), 1u);
    ASSERT_NE(node->getForceNodes()[0], nullptr);
    EXPECT_EQ(node->getForceNodes()[0]->getLiveForceCount(), 1u);
    EXPECT_EQ(static_cast<vantor::ps::PForceList<GNPSParticle>*>(node->getParameter("forces"))->size(), 1);
    ASSERT_NE(node->getMaterial(0), nullptr);

    // Two seconds at ten births a second: twenty particles, each moved by the pull alone.
    scene->updateAbsolutePosition();
    Run(*node, 20, 100.0f);
    // 20 frames of 0.1 s at ten a second are 20 births, and a life of five seconds lets none die
    // within two. The margin of one allows for rounding where births are summed up over the
    // frames.
    EXPECT_NEAR(node->getParticleCount(), 20, 1);
    const auto& particles = node->getSystem()->particles;
    const auto moving = std::count_if(particles.begin(), particles.end(),
                                      [](const GNPSParticle& p) { return p.velocity.getLength() > 0.0f; });
    EXPECT_GE(moving, node->getParticleCount() - 1); // the newest may not have felt a step yet
}

TEST_F(GNPSParticleSystemSceneNodeTest, ChannelsBindByTheirExactNames) {
    SMeshDatabaseSource source = SceneOf({SystemOf("fx")});
    auto spin = TrackOf("fx", SamplerKeys(73, {0, 1000}, {0, 1}));
    spin.name = "fx_spin_scale";
    // Differs from a name that would bind only by its capitals, and must be left unbound.
    auto wrongCase = TrackOf("fx", SamplerKeys(73, {0, 1000}, {0, 1}));
    wrongCase.name = "fx_Particle_Size_Scale";
    auto speed = TrackOf("fx", SamplerKeys(73, {0, 1000}, {0, 1}));
    speed.name = "fx_particle_speed_scale";
    // This channel and the texture transform target the material "red", not the system; they reach
    // the node through the material its instance is bound to. Each key has four byte components,
    // here going from opaque red to opaque blue.
    auto color =
        TrackOf("red", SamplerKeys(29, {0, 1000}, {255, 0, 0, 255, 0, 0, 255, 255}, 4, tools::EKeyStorage::Byte));
    source.animation = AnimationOf({spin, wrongCase, speed, color, TextureTransformOf("red", "DiffuseTexture")});
    ASSERT_NE(Build(source), nullptr);
    CGNPSParticleSystemSceneNode& node = *Node("fx");
    // The parameter's storage itself holds a pointer, so Value reads that pointer; null means that
    // no channel was bound.
    EXPECT_NE(Value<const void*>(node, "SpinScaleTrack"), nullptr);
    EXPECT_NE(Value<const void*>(node, "SpeedScaleTrack"), nullptr);
    EXPECT_EQ(Value<const void*>(node, "SizeScaleTrack"), nullptr); // the name differs in case
    // Null for another reason than the size track: the source has no channel for it at all.
    EXPECT_EQ(Value<const void*>(node, "MotionRandomScaleTrack"), nullptr);
    EXPECT_NE(Value<const void*>(node, "DiffuseColorTrack"), nullptr);
    EXPECT_NE(Value<const void*>(node, "TextureTransformTrack"), nullptr);
    EXPECT_NE(Value<const void*>(node, "AnimationDatabase"), nullptr);
    EXPECT_TRUE(node.getSystem()->hasColorTrack());
}

TEST_F(GNPSParticleSystemSceneNodeTest, OnlyAVisibleNodeWithParticlesIsQueued) {
    SGNPSSystemSource system = SystemOf("fx");
    system.birthRate = 10.0f;
    ASSERT_NE(Build(SceneOf({system})), nullptr);
    CGNPSParticleSystemSceneNode& node = *Node("fx");
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller));
    node.setSceneManager(manager.get());
    SRegistrations registrations;
    manager->setNodeRegisterer(&registrations);
    // Keeps the node's remaining flags as built, so that the cases below differ in the two
    // visibility bits alone.
    const uint32_t other = node.getFlags() & ~(vantor::scene::ESNF_VISIBLE | vantor::scene::ESNF_PARENT_VISIBLE);
    // Starts from an empty record, sets the given visibility bits and returns how many
    // registrations one call made. The call must return true even when nothing is queued.
    const auto queued = [&](uint32_t flags) {
        registrations.passes.clear();
        node.setFlags(other | flags);
        EXPECT_TRUE(node.onRegisterSceneNodeInternal(nullptr));
        return registrations.passes.size();
    };
    // Both bits are set here, so the missing particles alone keep the node out of the queue.
    EXPECT_EQ(queued(vantor::scene::ESNF_VISIBLE | vantor::scene::ESNF_PARENT_VISIBLE), 0u); // no particles yet
    Run(node, 1, 100.0f);
    ASSERT_EQ(node.getParticleCount(), 1);
    EXPECT_EQ(queued(vantor::scene::ESNF_VISIBLE), 0u);
    EXPECT_EQ(queued(vantor::scene::ESNF_PARENT_VISIBLE), 0u);
    EXPECT_EQ(queued(vantor::scene::ESNF_VISIBLE | vantor::scene::ESNF_PARENT_VISIBLE), 1u);
    EXPECT_EQ(registrations.passes, (std::vector<int32_t>{vantor::scene::ESNRP_TRANSPARENT}));
    // The recorder and the manager are locals, while the node lives on in the fixture's scene
    // until TearDown, so both links are cut before they go.
    manager->setNodeRegisterer(nullptr);
    node.setSceneManager(nullptr);
}

TEST_F(GNPSParticleSystemSceneNodeTest, AMeshSystemBakesInsideItsBufferAndWithoutNormals) {
    // A 24-vertex template (a box of six quads) for 100 particles: 2,400 vertices, far more than 4 per particle.
    SMeshDatabaseSource source = SceneOf({});
    tools::SMeshSource box = tools::MakeGridMesh("box", 1, 1.0f);
    // The grid mesh serves only as a shell: its geometry is replaced below. Normals are not filled
    // in again, which the check for a missing normal stream at the end depends on.
    box.normals.clear();
    box.positions.clear();
    box.texCoords.clear();
    box.buffers = {{}};
    for (int face = 0; face < 6; ++face) {
        // Three floats make a vertex, so this is the index of the face's first one: for face 2, 24
        // floats / 3 = 8.
        const uint16_t first = static_cast<uint16_t>(box.positions.size() / 3);
        for (int v = 0; v < 4; ++v) {
            // The two bits of v give the corners (0,0), (1,0), (0,1) and (1,1); the face number is
            // the depth, so the six quads lie stacked at z 0 to 5.
            box.positions.insert(box.positions.end(), {float(v & 1), float(v >> 1), float(face)});
            box.texCoords.insert(box.texCoords.end(), {float(v & 1), float(v >> 1)});
        }
        box.buffers[0].insert(box.buffers[0].end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                                     uint16_t(first + 2), uint16_t(first + 3)});
    }
    source.meshes.push_back(box);
    tools::SNodeSource shape;
    shape.id = "shape";
    shape.mesh = 0;
    shape.materials = {0};
    source.nodes.push_back(shape);
    SGNPSSystemSource system = SystemOf("rocks");
    system.flags = 3; // mesh particles in the node's space
    system.orientation = true;
    // Names the template by its node, not by its mesh, so the node "shape" must be in the scene
    // with the mesh attached.
    system.orientationBlock.meshNode = "shape";
    // The rate asks for 1000 x 0.2 s = 200 births in the two frames below, so the limit of 100 is
    // what stops them, and the long life keeps the count there.
    system.maxParticles = 100;
    system.birthRate = 1000.0f;
    system.life = 10.0f;
    source.particleSystems = {system};
    source.nodes[0].particleSystems.push_back({"rocks", {}, {{"red", 0}}});
    ASSERT_NE(Build(source), nullptr);
    CGNPSParticleSystemSceneNode& node = *Node("rocks");
    ASSERT_NE(node.getSystem(), nullptr);
    EXPECT_TRUE(node.getSystem()->localSpace);
    Run(node, 2, 100.0f);
    ASSERT_EQ(node.getParticleCount(), 100);
    // Bakes the particles into the render buffer; the checks below read its result, so it has to
    // come first. 100 particles x 24 vertices are 2,400, where four per particle would be 400.
    node.renderInternal(nullptr);
    const Ptr<vantor::scene::CMeshBuffer> output = node.getSystem()->getRenderMeshBuffer();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->getVertexStreams()->getVertexCount(), 2400u);
    EXPECT_NE(dynamic_cast<vantor::ps::GNPSMeshSystem*>(node.getSystem()), nullptr);
    EXPECT_EQ(output->getVertexStreams()->findStream(video::EVA_NORMAL), output->getVertexStreams()->end());
    // The vertex count alone does not show that the memory holds them, so the first stream's
    // buffer is measured against what the system says it needs.
    EXPECT_GE(static_cast<int32_t>((*output->getVertexStreams())[0].buffer->getSize()),
              node.getSystem()->getRenderBufferSizeNeeded());
}

TEST_F(GNPSParticleSystemSceneNodeTest, AnUnreadableDescriptionOrInstanceBuildsNoNodeAndTheRestStands) {
    // "cut" points its emitter sizes at four bytes at the end of the data; the instance of the whole "fine"
    // states more force references than the bytes left hold.
    tools::CBdaeWriter writer;
    // Laid out by hand with the writer, since the test needs a place and a count that do not fit
    // the data.
    const auto systems = writer.addTable<SParticleSystem2>(2);
    writer.set(systems[0], SParticleSystem2::uid, "cut");
    writer.set(systems[1], SParticleSystem2::uid, "fine");
    const auto nodes = writer.addTable<SNode>(2);
    tools::SetIdentityNode(writer, nodes[0], "emitter", "emitter");
    tools::SetIdentityNode(writer, nodes[1], "after", "after");
    const auto instances = writer.addTable<SInstance>(2);
    writer.set(instances[0], SInstance::kind, kGNPSParticleSystemInstance);
    writer.set(instances[0], SInstance::data, tools::AddGNPSInstance(writer, {"cut", {}, {}}).place);
    const auto counted = tools::AddGNPSInstance(writer, {"fine", {"emitter"}, {}});
    // Lowest byte first: 0x000F4240 is 1,000,000.
    const uint8_t tooMany[4] = {0x40, 0x42, 0x0F, 0x00}; // 1,000,000
    writer.setRaw(counted, 8,                            // the force references' count
                  std::string_view(reinterpret_cast<const char*>(tooMany), 4));
    writer.set(instances[1], SInstance::kind, kGNPSParticleSystemInstance);
    writer.set(instances[1], SInstance::data, counted.place);
    writer.set(nodes[0], SNode::instances, instances);
    tools::AddVisualScene(writer, nodes, "scene", "Scene");
    writer.set(writer.root(), SResRoot::particleSystems2, systems);
    // Has to be the last data added, so that nothing follows these four bytes. Three float sizes
    // take 12 bytes, so reading them runs past the end; anything added later could supply the
    // missing eight.
    writer.set(systems[0], SParticleSystem2::emitterSizes, writer.addBytes(std::string(4, '\x01')));
    WriteData("cut.bdae", writer.write());

    // Drops earlier messages so that the counts below cover this load alone.
    log->messages.clear();
    database = std::make_unique<CColladaDatabase>("cut.bdae", &factory);
    scene = database->constructScene(driver.get(), 0);
    ASSERT_NE(scene, nullptr);
    // The emitter itself is built; only its two instances are left out, and the node after it
    // still follows.
    EXPECT_EQ(scene->getSceneNodeFromName("emitter")->getFirstChild(), nullptr);
    EXPECT_NE(scene->getSceneNodeFromName("after"), nullptr);
    EXPECT_EQ(CountLogged("particle system \"#cut\" does not lie whole in the file"), 1);
    // The description of "fine" is whole; it is its instance that is unreadable, and the message
    // names the system by the uid.
    EXPECT_EQ(CountLogged("particle system \"#fine\" does not lie whole in the file"), 1);
    // A refused system must not linger in the root's list either, where a lookup by uid would find
    // it.
    EXPECT_TRUE(scene->getParticleSystems().empty());
}

} // namespace
