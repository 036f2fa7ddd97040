// Billboard nodes of a scene database: the turn toward the active camera each update, and their boxes.
#include "vantor/collada/CBillboardSceneNode.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/MathExpectations.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace vantor::collada;
using tools::CBdaeWriter;
using vantor::Ptr;
using vantor::core::matrix4;
using vantor::core::vector3df;
using vesk::test::expectNear;

struct SBillboardSource {
    int32_t constraint = 0;
    int32_t facingSource = 0;
    vector3df holder;       // the parent's position
    vector3df sign;         // the billboard's position under it
    bool withRecord = true; // false: flagged as a billboard, without a billboard record
    vector3df facingAxis{0, 0, 1};
};

// Node "holder" with the billboard "sign" (facing axis +Z, up axis +Y) holding the plain node "panel" at
// (1, 2, 0), whose own box is the unit cube around it.
std::string WriteBillboardDatabase(const SBillboardSource& source) {
    CBdaeWriter writer;
    const auto nodes = writer.addTable<SNode>(1);
    const auto signs = writer.addTable<SNode>(1);
    const auto panels = writer.addTable<SNode>(1);
    const auto place = [&](CBdaeWriter::TRecord<SNode> node, const char* id, const vector3df& at) {
        writer.set(node, SNode::id, id);
        writer.set(node, SNode::position, {at.X, at.Y, at.Z});
        writer.set(node, SNode::rotation, {0, 0, 0, 1});
        writer.set(node, SNode::scale, {1, 1, 1});
        writer.set(node, SNode::visible, 1);
    };
    place(nodes[0], "holder", source.holder);
    place(signs[0], "sign", source.sign);
    place(panels[0], "panel", {1, 2, 0});
    writer.set(nodes[0], SNode::children, signs);
    writer.set(signs[0], SNode::children, panels);
    if (source.withRecord) {
        const auto billboard = writer.add<SBillboard>();
        writer.set(billboard, SBillboard::constraint, source.constraint);
        writer.set(billboard, SBillboard::facingSource, source.facingSource);
        writer.set(billboard, SBillboard::facingAxis, {source.facingAxis.X, source.facingAxis.Y, source.facingAxis.Z});
        writer.set(billboard, SBillboard::upAxis, {0, 1, 0});
        writer.set(signs[0], SNode::billboardRecord, billboard.place);
    } else {
        writer.set(signs[0], SNode::billboard, 1);
    }
    tools::AddVisualScene(writer, nodes, "main", "Main");
    return writer.write();
}

class BillboardTest : public tests::DatabaseTest {
protected:
    // The scene of the source under the manager's root; the camera at `eye` looks at `target` when given.
    Ptr<CBillboardSceneNode> Build(const SBillboardSource& source, const vector3df* eye = nullptr,
                                          const vector3df& target = {}) {
        // Each scene its own file: the database cache keeps files by name.
        const std::string name = "billboard" + std::to_string(++m_built) + ".bdae";
        WriteData(name, WriteBillboardDatabase(source));
        root = CColladaDatabase(name.c_str()).constructScene(nullptr);
        if (root == nullptr) {
            return nullptr;
        }
        manager->getRootSceneNode()->addChild(root);
        if (eye != nullptr) {
            camera = new vantor::scene::CCameraSceneNode(1, *eye, target, false);
            manager->getRootSceneNode()->addChild(camera);
            camera->updateAbsolutePosition();
            camera->recalculateViewMatrix();
            manager->setActiveCamera(camera);
        }
        const Ptr<vantor::scene::ISceneNode> sign = root->getSceneNodeFromUID("sign");
        return Ptr<CBillboardSceneNode>(dynamic_cast<CBillboardSceneNode*>(sign.get()));
    }

    Ptr<vantor::video::CNullDriver> driver{new vantor::video::CNullDriver(nullptr, {64, 64})};
    Ptr<vantor::scene::CSceneManager> manager{
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller)};
    Ptr<CRootSceneNode> root;
    Ptr<vantor::scene::CCameraSceneNode> camera;

private:
    int m_built = 0;
};

TEST_F(BillboardTest, TheFacingAxisTurnsTowardTheCamera) {
    const vector3df origin(0, 0, 0);
    const struct {
        const char* what;
        SBillboardSource source;
        vector3df eye;
        vector3df target;
        vector3df facing; // where the facing axis points after the update; zero: along the camera's view axis
        vector3df up;     // where the up axis points
    } cases[] = {
        {"free, toward the camera", {0, 0, {0, 0, 10}, {}}, origin, {0, 0, 10}, {0, 0, -1}, {0, 1, 0}},
        {"free, toward a camera to the side", {0, 0, {0, 0, 10}, {}}, {10, 0, 10}, {0, 0, 10}, {1, 0, 0}, {0, 1, 0}},
        {"free, along the view axis", {0, 2, {5, 0, 10}, {}}, origin, {0, 0, 10}, {}, {0, 1, 0}},
        {"cylindrical, about the up axis", {2, 0, {0, 0, 0}, {}}, {10, 5, 0}, origin, {1, 0, 0}, {0, 1, 0}},
        // The up axis points straight at the camera: the direction across it is zero and the turn is +90°.
        {"cylindrical, camera on the up axis", {2, 0, {0, 0, 0}, {}}, {0, 10, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ptr<CBillboardSceneNode> sign = Build(c.source, &c.eye, c.target);
        ASSERT_NE(sign, nullptr);
        sign->updateAbsolutePositionTree(false); // the turn, and the children marked to follow
        const matrix4& absolute = sign->getAbsoluteTransformation();
        const matrix4& view = camera->getViewMatrix();
        const vector3df facing = c.facing == vector3df() ? vector3df(view[2], view[6], view[10]) : c.facing;
        expectNear(absolute.rotateVect({0, 0, 1}), facing);
        expectNear(absolute.rotateVect({0, 1, 0}), c.up);
        expectNear(sign->getAbsolutePosition(), c.source.holder);
        // The children follow the turn: the panel's place is the turned offset (1, 2, 0).
        sign->getFirstChild()->updateAbsolutePosition();
        expectNear(sign->getFirstChild()->getAbsolutePosition(), c.source.holder + absolute.rotateVect({1, 2, 0}));
        manager->getRootSceneNode()->removeAll();
    }
}

TEST_F(BillboardTest, WithoutCameraOrRecordItIsAnOrdinaryNode) {
    const vector3df eye(10, 0, 0);
    const struct {
        const char* what;
        bool camera;
        bool record;
    } cases[] = {{"no active camera", false, true}, {"no billboard record", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SBillboardSource source{0, 0, {0, 0, 10}, {0, 1, 0}, c.record};
        const Ptr<CBillboardSceneNode> sign = Build(source, c.camera ? &eye : nullptr);
        ASSERT_NE(sign, nullptr);
        sign->setPosition({0, 3, 0});
        sign->updateAbsolutePosition();
        EXPECT_EQ(
            sign->getAbsoluteTransformation(),
            matrix4::affineProduct(sign->getParent()->getAbsoluteTransformation(), sign->getRelativeTransformation()));
        manager->getRootSceneNode()->removeAll();
    }
}

TEST_F(BillboardTest, AFacingAxisAlongTheUpAxisMakesTheFreeTurnZero) {
    const vector3df eye(0, 0, -20);
    SBillboardSource source{0, 0, {0, 0, 10}, {}};
    source.facingAxis = {0, 1, 0};
    const Ptr<CBillboardSceneNode> sign = Build(source, &eye);
    ASSERT_NE(sign, nullptr);
    const matrix4 turn = sign->computeTurn(sign->getParent()->getAbsoluteTransformation(), eye,
                                           camera->getViewMatrix());
    for (const float element : turn.M) {
        EXPECT_EQ(element, 0.0f);
    }
}

// The panel's box is (0, 1, -1) to (2, 3, 1); r is the distance of its far corner, sqrt(14).
TEST_F(BillboardTest, TheBoxIsWidenedAcrossTheTurningAxes) {
    const float r = std::sqrt(14.0f);
    const vector3df eye(0, 0, -20);
    const struct {
        const char* what;
        int32_t constraint;
        vantor::core::aabbox3df box;
    } cases[] = {
        {"cylindrical about +Y keeps Y", 2, {{-r, 1, -r}, {r, 3, r}}},
        {"free widens every axis", 0, {{-r, -r, -r}, {r, r, r}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ptr<CBillboardSceneNode> sign = Build({c.constraint, 0, {0, 0, 10}, {}}, &eye);
        ASSERT_NE(sign, nullptr);
        expectNear(sign->getBoundingBox().MinEdge, c.box.MinEdge);
        expectNear(sign->getBoundingBox().MaxEdge, c.box.MaxEdge);
        // In the world the box moves with the parent only: the turn is already inside the widened box.
        sign->updateAbsolutePosition();
        const vantor::core::aabbox3df& world = sign->getTransformedBoundingBox();
        expectNear(world.MinEdge, c.box.MinEdge + vector3df(0, 0, 10));
        expectNear(world.MaxEdge, c.box.MaxEdge + vector3df(0, 0, 10));
        EXPECT_EQ(sign->getFlags() & vantor::scene::ESNF_BOX_STALE, 0u);
        EXPECT_EQ(&sign->getTransformedBoundingBox(), &world);
        manager->getRootSceneNode()->removeAll();
    }
}

} // namespace
