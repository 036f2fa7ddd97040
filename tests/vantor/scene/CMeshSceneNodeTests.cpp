/*
 * Checks a mesh as a list of buffer and material entries, and the scene node that draws it. The
 * node registers the mesh's buffers one by one with the scene manager, and the render data it
 * passes along, the buffer's index plus one, comes back in render to say which buffer to draw.
 * Cloning is checked on both levels: copies share the vertex buffers but have their own entries,
 * so a material can be changed on one without touching the other. The node tests use a null driver
 * and a manager that records registrations.
 */
#include "vantor/scene/CMeshSceneNode.h"

#include "vantor/scene/CMesh.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/scene/SceneTestMeshes.h"
#include "tests/vantor/scene/SceneTestNodes.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using vantor::scene::CMesh;
using vantor::scene::CMeshSceneNode;
using vantor::video::CMaterial;
using vantor::video::CMaterialVertexAttributeMap;

const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};

Ptr<CMesh> makeThreeBufferMesh() {
    const Ptr<CMesh> mesh(new CMesh);
    mesh->addMeshBuffer(vesk::test::makeQuadBuffer(-1, -1, 1, 1, 0), vesk::test::makeColorMaterial(kRed), nullptr);
    mesh->addMeshBuffer(vesk::test::makeQuadBuffer(2, 0, 3, 4, -5), vesk::test::makeColorMaterial(kGreen), nullptr);
    mesh->addMeshBuffer(vesk::test::makeQuadBuffer(0, -3, 1, 0, 2), nullptr, nullptr);
    mesh->addMeshBuffer(nullptr, vesk::test::makeColorMaterial(kRed), nullptr); // ignored
    return mesh;
}

TEST(CMesh, BoxIsTheUnionOfTheBuffersOrThePointZero) {
    const Ptr<CMesh> mesh = makeThreeBufferMesh();
    EXPECT_EQ(mesh->getMeshBufferCount(), 3u);
    // Adding buffers does not grow the box; it stays empty until recalculateBoundingBox is called.
    EXPECT_TRUE(mesh->getBoundingBox().isEmpty());
    mesh->recalculateBoundingBox();
    // The three quads each supply part of the result: the first x = -1, the second x = 3, y = 4
    // and z = -5, the third y = -3 and z = 2.
    EXPECT_EQ(mesh->getBoundingBox(), aabbox3df(vector3df(-1, -3, -5), vector3df(3, 4, 2)));

    const Ptr<CMesh> empty(new CMesh);
    empty->recalculateBoundingBox();
    EXPECT_EQ(empty->getBoundingBox(), aabbox3df(vector3df(0, 0, 0), vector3df(0, 0, 0)));
}

TEST(CMesh, IndicesOutOfRangeGiveNothing) {
    const Ptr<CMesh> mesh = makeThreeBufferMesh();
    EXPECT_EQ(mesh->getMeshBuffer(3), nullptr);
    EXPECT_EQ(mesh->getMaterial(3), nullptr);
    EXPECT_EQ(mesh->getMaterialVertexAttributeMap(3), nullptr);
    // Setting a material past the end is ignored and does not lengthen the list.
    mesh->setMaterial(3, vesk::test::makeColorMaterial(kGreen), nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 3u);
}

TEST(CMesh, CloneSharesBuffersButNotItsEntries) {
    const Ptr<CMesh> mesh = makeThreeBufferMesh();
    const Ptr<CMaterial> original = mesh->getMaterial(0);
    const Ptr<vantor::scene::IMesh> copy = mesh->clone();
    EXPECT_NE(copy.get(), mesh.get());
    EXPECT_EQ(copy->getMeshBuffer(1), mesh->getMeshBuffer(1));
    EXPECT_EQ(copy->getMaterial(0), original);

    const Ptr<CMaterial> other = vesk::test::makeColorMaterial(kGreen);
    const Ptr<CMaterialVertexAttributeMap> map =
        CMaterialVertexAttributeMap::allocateEmpty(other->getMaterialRenderer());
    // The attribute map was made for the renderer of the new material, so the two are replaced
    // together.
    copy->setMaterial(0, other, map);
    EXPECT_EQ(copy->getMaterial(0), other);
    EXPECT_EQ(copy->getMaterialVertexAttributeMap(0), map);
    EXPECT_EQ(mesh->getMaterial(0), original);
}

class MeshNodeTest : public ::testing::Test {
protected:
    // The driver is declared before the manager because the manager's initializer uses it; members
    // are built in this order and destroyed in reverse.
    Ptr<vantor::video::IVideoDriver> driver{new vantor::video::CNullDriver(nullptr, {960, 640})};
    Ptr<vesk::test::RecordingSceneManager> manager{
        new vesk::test::RecordingSceneManager(driver.get(), new vantor::scene::CSceneGraphCuller)};
};

TEST_F(MeshNodeTest, EachBufferRegistersWithItsIndexPlusOne) {
    const Ptr<CMesh> mesh = makeThreeBufferMesh();
    const Ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh, 4));
    manager->getRootSceneNode()->addChild(node);
    for (const bool targetPass : {false, true}) {
        // This empties the recorded registrations but not the solid list, which collects 3 entries
        // from each round. The additional pass 8 registrations of the second round do not land
        // there.
        manager->registrations.clear();
        node->setTargetPassEnabled(targetPass);
        EXPECT_TRUE(node->onRegisterSceneNode(nullptr));
        ASSERT_EQ(manager->registrations.size(), targetPass ? 6u : 3u);
        for (size_t i = 0; i < manager->registrations.size(); ++i) {
            const auto& registration = manager->registrations[i];
            EXPECT_EQ(registration.node, node.get());
            // The condition groups as (!targetPass || i % 2 == 0) ? 3 : 8. With the target pass
            // on, a buffer registers for pass 3 and then for pass 8, so even positions hold 3 and
            // odd ones 8.
            EXPECT_EQ(registration.pass, !targetPass || i % 2 == 0 ? 3 : 8);
            EXPECT_EQ(registration.sortKey, vantor::scene::kNodeRenderingLayer);
        }
    }
    // Render data 1 to 3 in the solid list (no transparent technique), then 1 to 3 again.
    ASSERT_EQ(manager->getSolidList().size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(manager->getSolidList()[i].renderData), i + 1);
        EXPECT_EQ(manager->getSolidList()[i].material, mesh->getMaterial(uint32_t(i)).get());
    }
}

TEST_F(MeshNodeTest, RenderingSetsTheWorldMatrixAndTheBuffersMaterial) {
    const Ptr<CMesh> mesh = makeThreeBufferMesh();
    const Ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh, 4, {1, 2, 3}));
    manager->getRootSceneNode()->addChild(node);
    // Render hands over the absolute matrix, so it has to include the position (1, 2, 3) before
    // the call.
    node->updateAbsolutePosition();
    // Render data 2 means buffer 1, the green quad.
    node->render(reinterpret_cast<void*>(2));
    EXPECT_EQ(driver->getTransform(vantor::video::ETS_WORLD), node->getAbsoluteTransformation());
    EXPECT_EQ(driver->getCurrentMaterial(), mesh->getMaterial(1).get());
    // Render data naming no buffer changes nothing.
    node->render(reinterpret_cast<void*>(7));
    EXPECT_EQ(driver->getCurrentMaterial(), mesh->getMaterial(1).get());
}

TEST_F(MeshNodeTest, NodeFollowsItsMeshAndClonesOwnACopy) {
    const Ptr<CMeshSceneNode> bare(new CMeshSceneNode(nullptr, 1));
    manager->getRootSceneNode()->addChild(bare);
    // A node without a mesh still reports success, but leaves no registration behind.
    EXPECT_TRUE(bare->onRegisterSceneNode(nullptr));
    EXPECT_TRUE(manager->registrations.empty());
    EXPECT_TRUE(bare->getBoundingBox().isEmpty());
    EXPECT_EQ(bare->getMaterialCount(), 0u);
    EXPECT_EQ(bare->getMaterial(0), nullptr);
    bare->render(reinterpret_cast<void*>(1)); // nothing to draw

    const Ptr<CMesh> mesh = makeThreeBufferMesh();
    mesh->recalculateBoundingBox();
    const Ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh, 9, {1, 2, 3}));
    EXPECT_EQ(node->getType(), vantor::scene::makeTypeCode('m', 'e', 's', 'h'));
    EXPECT_EQ(node->getAutomaticCulling(), vantor::scene::EAC_FRUSTUM_BOX);
    EXPECT_EQ(node->getBoundingBox(), mesh->getBoundingBox());
    EXPECT_EQ(node->getMaterialCount(), 3u);
    EXPECT_EQ(node->getMaterial(3), nullptr);

    // The temporary returned by clone lives until the end of this statement, so copy takes its own
    // reference before that one is released. A wrong type would give null and stop the test at the
    // next line.
    const Ptr<CMeshSceneNode> copy(dynamic_cast<CMeshSceneNode*>(node->clone().get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->getMesh(), node->getMesh());
    EXPECT_EQ(copy->getMesh()->getMeshBuffer(2), mesh->getMeshBuffer(2));
    EXPECT_EQ(copy->getID(), 9);
    EXPECT_EQ(copy->getPosition(), vector3df(1, 2, 3));
    // Clearing the material on the clone's mesh shows that the entries are separate, although the
    // buffers behind them are shared.
    copy->getMesh()->setMaterial(0, nullptr, nullptr);
    EXPECT_NE(mesh->getMaterial(0), nullptr);
}

} // namespace
