// What every particle-system node shares: its place in the scene that built it, its materials and force nodes,
// and the quads and index buffers all particle nodes draw with.
#include "vantor/collada/IParticleSystemSceneNode.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/particle_system/CForceSceneNode.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tests/vantor/collada/TestParticleSystemNode.h"
#include "tools/bdae/ForceFieldDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace vantor::collada;
using tests::CTestParticleSystemNode;
using tools::CBdaeWriter;
using vantor::Ptr;
using vantor::scene::CMeshBuffer;
using vantor::video::IBuffer;
namespace video = vantor::video;

// The masks have one bit for each vertex attribute, at the position of its enumerator. Shifts bind
// tighter than the bitwise or, so the masks below need no parentheses.
constexpr uint32_t kPosition = 1u << video::EVA_POSITION;
constexpr uint32_t kTexturedMask = kPosition | 1u << video::EVA_TEXCOORD0 | 1u << video::EVA_COLOR0;
// Differs from the textured mask by the normal bit alone, which is enough to ask for a second
// layout.
constexpr uint32_t kLitMask = kTexturedMask | 1u << video::EVA_NORMAL;

// Reads the buffer as 16-bit indices, so its size in bytes is halved. The result is a copy and
// stays valid when the buffer is later rebuilt; the guard avoids copying to or from a null pointer
// when there are no indices.
std::vector<uint16_t> IndicesOf(const IBuffer& buffer) {
    std::vector<uint16_t> indices(buffer.getSize() / 2);
    if (!indices.empty()) {
        std::memcpy(indices.data(), buffer.getClientData(), indices.size() * 2);
    }
    return indices;
}

// The quads and index buffers are static and would otherwise pass from one test to the next. They
// are therefore cleared on both sides of each test, and at the end this happens while the fixture
// still holds its driver.
class ParticleSystemSceneNodeTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        IParticleSystemSceneNode::clearSharedRenderData();
        driver = new video::CNullDriver(nullptr, {64, 64});
    }
    void TearDown() override {
        IParticleSystemSceneNode::clearSharedRenderData();
        driver = nullptr;
        DatabaseTest::TearDown();
    }

    // The element of an attribute of vertex v of a mesh, as floats.
    static const float* Element(const CMeshBuffer& mesh, uint32_t attribute, uint32_t v) {
        // The attribute must be part of the mesh's layout, because the stream found is used
        // without a check. The stride counts bytes, so it is applied before the cast to floats.
        const video::SVertexStream* stream = mesh.getVertexStreams()->findStream(attribute);
        return reinterpret_cast<const float*>(stream->buffer->getClientData() + stream->offset + v * stream->stride);
    }

    Ptr<video::CNullDriver> driver;
};

TEST_F(ParticleSystemSceneNodeTest, NodesOfOneVertexLayoutShareOneDefaultQuad) {
    const Ptr<CMeshBuffer> first = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kTexturedMask);
    ASSERT_NE(first, nullptr);
    // Comparing the pointers proves sharing: the second call must return the same object, not an
    // equal copy.
    EXPECT_EQ(IParticleSystemSceneNode::getDefaultQuad(driver.get(), kTexturedMask), first);
    // Position is always part of the layout.
    EXPECT_EQ(IParticleSystemSceneNode::getDefaultQuad(driver.get(), kTexturedMask & ~kPosition), first);
    const Ptr<CMeshBuffer> lit = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kLitMask);
    ASSERT_NE(lit, nullptr);
    EXPECT_NE(lit, first);

    // Two triangles over four vertices, the whole texture, normals along +Z.
    EXPECT_EQ(IndicesOf(*lit->getPrimitiveStream().indexBuffer), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(lit->getPrimitiveStream().count, 6u);
    EXPECT_EQ(lit->getVertexStreams()->getVertexCount(), 4u);
    // The corners go round the texture in vertex order, so the diagonal of the two triangles runs
    // from (0, 0) to (1, 1).
    const float texCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (uint32_t v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        const float* uv = Element(*lit, video::EVA_TEXCOORD0, v);
        EXPECT_EQ(uv[0], texCoords[v][0]);
        EXPECT_EQ(uv[1], texCoords[v][1]);
        const float* normal = Element(*lit, video::EVA_NORMAL, v);
        EXPECT_EQ((std::vector<float>{normal[0], normal[1], normal[2]}), (std::vector<float>{0, 0, 1}));
    }
}

TEST_F(ParticleSystemSceneNodeTest, IndexBuffersAreKeptWhenLargeEnoughAndRebuiltWhenNot) {
    IParticleSystemSceneNode::getDefaultQuad(driver.get(), kTexturedMask);
    const Ptr<IBuffer> buffer = IParticleSystemSceneNode::getBillboardIndexBuffer(driver.get(), 2);
    ASSERT_NE(buffer, nullptr);
    // Each quad repeats the pattern 0, 1, 2, 0, 2, 3 with 4 added per quad, so the second one
    // starts at 4.
    EXPECT_EQ(IndicesOf(*buffer), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // The address of the contents is kept to show that a smaller request leaves them alone, which
    // the buffer's identity alone would not prove.
    const uint8_t* data = buffer->getClientData();
    EXPECT_EQ(IParticleSystemSceneNode::getBillboardIndexBuffer(driver.get(), 1), buffer);
    EXPECT_EQ(buffer->getClientData(), data);
    // Growing keeps the buffer object and replaces its contents, so holders of the pointer see the
    // larger buffer. Three quads need 18 indices, and the last six start at vertex 8.
    EXPECT_EQ(IParticleSystemSceneNode::getBillboardIndexBuffer(driver.get(), 3), buffer);
    const std::vector<uint16_t> three = IndicesOf(*buffer);
    ASSERT_EQ(three.size(), 18u);
    EXPECT_EQ(std::vector<uint16_t>(three.begin() + 12, three.end()), (std::vector<uint16_t>{8, 9, 10, 8, 10, 11}));

    // Another template mesh gets an index buffer of its own, repeating its indices by its vertex count.
    const Ptr<CMeshBuffer> lit = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kLitMask);
    const Ptr<IBuffer> meshIndices = IParticleSystemSceneNode::getMeshIndexBuffer(driver.get(), 2, lit);
    ASSERT_NE(meshIndices, nullptr);
    EXPECT_NE(meshIndices, buffer);
    EXPECT_EQ(IndicesOf(*meshIndices).size(), 12u);
    EXPECT_EQ(IParticleSystemSceneNode::getMeshIndexBuffer(driver.get(), 1, lit), meshIndices);
    // Without a template mesh there is nothing to repeat, and the result is null.
    EXPECT_EQ(IParticleSystemSceneNode::getMeshIndexBuffer(driver.get(), 1, nullptr), nullptr);
}

TEST_F(ParticleSystemSceneNodeTest, ClearingOrASceneManagerGoingMakesEverythingAnew) {
    // The old objects stay referenced through these pointers, so a new object cannot reuse their
    // address and an unequal pointer really means a new object.
    const Ptr<CMeshBuffer> quad = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kTexturedMask);
    const Ptr<IBuffer> indices = IParticleSystemSceneNode::getBillboardIndexBuffer(driver.get(), 4);
    const Ptr<IBuffer> meshIndices = IParticleSystemSceneNode::getMeshIndexBuffer(driver.get(), 4, quad);
    IParticleSystemSceneNode::clearSharedRenderData();
    const Ptr<CMeshBuffer> again = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kTexturedMask);
    EXPECT_NE(again, quad);
    EXPECT_NE(IParticleSystemSceneNode::getBillboardIndexBuffer(driver.get(), 4), indices);
    // The old quad still serves as a template after the clearing, but its index buffer is made
    // anew.
    EXPECT_NE(IParticleSystemSceneNode::getMeshIndexBuffer(driver.get(), 4, quad), meshIndices);

    {
        // The manager lives only inside this block, so it has come and gone before the quad is
        // asked for again. The shared data must not survive that, although the driver stays the
        // same.
        const Ptr<vantor::scene::CSceneGraphCuller> culler(new vantor::scene::CSceneGraphCuller);
        const Ptr<vantor::scene::CSceneManager> manager(
            new vantor::scene::CSceneManager(driver.get(), nullptr, culler.get()));
    }
    EXPECT_NE(IParticleSystemSceneNode::getDefaultQuad(driver.get(), kTexturedMask), again);
}

TEST_F(ParticleSystemSceneNodeTest, RenderBuffersAreSetAndTheCountCappedToSixteenBitIndices) {
    const Ptr<CTestParticleSystemNode> node(new CTestParticleSystemNode("spray"));
    EXPECT_EQ(node->getAutomaticCulling(), vantor::scene::EAC_FRUSTUM_BOX);
    EXPECT_EQ(node->getMaterialCount(), 0u);
    EXPECT_EQ(node->getMaterial(0), nullptr);
    EXPECT_EQ(node->clone(), nullptr);
    // The two parameters get their entries before the buffers are made, and the results are read
    // back from them below.
    node->parameters["RenderMesh"] = {};
    node->parameters["OutIndexBuffer"] = {};
    node->drawOnDefaultQuad(driver.get(), kTexturedMask);

    // A 16-bit index reaches 65536 vertices, and at four per quad that is 16384 quads. The 20000
    // asked for would need 80000 vertices, so the count returned is the smaller one.
    EXPECT_EQ(node->createRenderBuffers(20000), 16384);
    // The mesh is stored as a plain pointer and copied here, so it has to be read again after the
    // next call. The index buffer is stored as a counted pointer and bound by reference, so later
    // changes show through it.
    auto* mesh = *static_cast<CMeshBuffer**>(node->getParameter("RenderMesh"));
    auto& indices = *static_cast<Ptr<IBuffer>*>(node->getParameter("OutIndexBuffer"));
    EXPECT_EQ(mesh, IParticleSystemSceneNode::getDefaultQuad(driver.get(), kTexturedMask).get());
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->getSize(), 16384u * 6u * 2u);
    // The last quad starts at vertex 16383 * 4 = 65532, and its last corner is 65535, the largest
    // index possible.
    EXPECT_EQ(IndicesOf(*indices).back(), 65535);

    // A node drawing a mesh of its own gets that mesh's index buffer.
    const Ptr<CMeshBuffer> lit = IParticleSystemSceneNode::getDefaultQuad(driver.get(), kLitMask);
    node->drawMesh(driver.get(), lit);
    // Ten is far below the limit and comes back unchanged.
    EXPECT_EQ(node->createRenderBuffers(10), 10);
    EXPECT_EQ(*static_cast<CMeshBuffer**>(node->getParameter("RenderMesh")), lit.get());
    EXPECT_EQ(indices, IParticleSystemSceneNode::getMeshIndexBuffer(driver.get(), 10, lit));
    indices = nullptr; // the test's parameter storage does not release what it holds
}

TEST_F(ParticleSystemSceneNodeTest, ADatabaseNodeJoinsItsSceneAndFindsTheForcesItNames) {
    CBdaeWriter writer;
    // The name, "pull", is what the node's force instance refers to, while the uid is what the
    // test finally compares.
    tools::SForceFieldEntry gravity{"pull", "uid-pull", SForceField::kGravity};
    tools::SForceFieldEntry wind{"breeze", "uid-breeze", SForceField::kWind};
    tools::AddForceFields(writer, {gravity, wind});
    const auto nodes = writer.addTable<SNode>(2);
    tools::SetIdentityNode(writer, nodes[0], "pulling", "pulling");
    tools::SetForceInstances(writer, nodes[0], {"pull"});
    tools::SetIdentityNode(writer, nodes[1], "blowing", "blowing");
    tools::SetForceInstances(writer, nodes[1], {"breeze"});
    tools::AddVisualScene(writer, nodes, "scene", "Scene");
    // References name the nodes that hold the forces.
    const auto references = writer.addTable<SStringEntry>(3);
    // The order differs from that of the nodes in the scene, and the middle reference matches no
    // node. This shows whether the results follow the references or the scene.
    writer.set(references[0], SStringEntry::text, "#blowing");
    writer.set(references[1], SStringEntry::text, "#nowhere");
    writer.set(references[2], SStringEntry::text, "#pulling");
    WriteData("particles.bdae", writer.write());

    // The database is given the factory's address, so the factory is declared first and destroyed
    // last.
    CColladaFactory factory;
    CColladaDatabase database("particles.bdae", &factory);
    const Ptr<CRootSceneNode> scene = database.constructScene(nullptr, 0);
    ASSERT_NE(scene, nullptr);
    // The references as a particle instance would give them: a view of the table, found from the root block.
    const TResRef<SResRoot> root = database.getRoot();
    // The distance between two places in the written file is the same in the loaded one, so
    // stepping that far from the loaded root reaches the first reference.
    const CResRef first = root.advanced(writer.filePosition(references[0]) - writer.filePosition(writer.root()));
    const Ptr<CTestParticleSystemNode> node(
        new CTestParticleSystemNode("spray", database, TResTableRef<SStringEntry>(first, 3), scene.get()));
    // The node was never added by hand: constructing it with the scene is enough for it to be
    // found, and the lookup ignores case.
    EXPECT_EQ(scene->findParticleSystem("SPRAY"), node);
    node->attachForces(scene.get());
    // The list keeps one place per reference, with null where nothing was found, so an index here
    // means the same as in the references and users have to check for null.
    ASSERT_EQ(node->getForceNodes().size(), 3u);
    ASSERT_NE(node->getForceNodes()[0], nullptr);
    // The reference "#blowing" leads to the node of that name and from there to the force it
    // holds, whose uid is "uid-breeze".
    EXPECT_STREQ(node->getForceNodes()[0]->getUID(), "uid-breeze");
    EXPECT_EQ(node->getForceNodes()[1], nullptr);
    ASSERT_NE(node->getForceNodes()[2], nullptr);
    EXPECT_STREQ(node->getForceNodes()[2]->getUID(), "uid-pull");
}

} // namespace
