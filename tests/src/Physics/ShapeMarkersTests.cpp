// A physics object's shape from the marker nodes of its model: the size strings read in either case with other
// keys ignored and bad numbers refused, each shape placed against its marker, and the compound of a tree's markers.
#include "Physics/ShapeMarkers.h"

#include "Physics/BulletVectors.h"
#include "tests/src/Physics/MarkerNode.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using vantor::Ptr;
using vantor::core::quaternion;
using vantor::core::vector3df;

using tests::CMarkerNode;

// Compares each axis on its own; what names the marker in the failure message.
void ExpectMarkerNear(const vector3df& actual, const vector3df& expected, const std::string& what) {
    EXPECT_NEAR(actual.X, expected.X, 1e-5f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-5f) << what;
}

TEST(ShapeMarkersTest, MarkersGiveTheirShapeStandingOnTheNode) {
    // Three different coordinates, none of them zero, so a swapped axis or a forgotten node
    // position shows up.
    const vector3df at(1.0f, 2.0f, 3.0f);
    // A quarter turn about x: the marker's z points along -y.
    const quaternion turned(std::sin(M_PI / 4.0), 0.0f, 0.0f, std::cos(M_PI / 4.0));
    // The text gives full sizes, the result half extents. A box is raised by half its z along the
    // marker's own z: 3 + 4 / 2 = 5, or, for the turned marker, y = 2 - 2 = 0. A capsule is raised
    // by r + h / 2 = 1.5 to 4.5, so h leaves out the round ends. A sphere stays centred on the
    // node. Sizes that a shape does not use must come back as zero.
    const struct {
        const char* name;
        const char* text;
        quaternion rotation;
        int32_t kind;
        vector3df halfExtents;
        float radius;
        float height;
        vector3df centre;
    } good[] = {
        {"crate_PhysicsShape_Box_1",
         "X=1;Y=2;Z=4",
         quaternion(),
         CRigidBody::SHAPE_BOX,
         {0.5f, 1.0f, 2.0f},
         0,
         0,
         {1.0f, 2.0f, 5.0f}},
        {"crate_PhysicsShape_Box_2",
         "x=1;y=2;z=4",
         turned,
         CRigidBody::SHAPE_BOX,
         {0.5f, 1.0f, 2.0f},
         0,
         0,
         {1.0f, 0.0f, 3.0f}},
        {"PhysicsShape_Sphere_", "r=0.5", quaternion(), CRigidBody::SHAPE_SPHERE, {}, 0.5f, 0, at},
        {"PhysicsShape_Sphere_", "colour=red;q=3;R=0.25", quaternion(), CRigidBody::SHAPE_SPHERE, {}, 0.25f, 0, at},
        {"PhysicsShape_Capsule_",
         "r=0.5;h=2",
         quaternion(),
         CRigidBody::SHAPE_CAPSULE_Z,
         {},
         0.5f,
         2.0f,
         {1.0f, 2.0f, 4.5f}},
    };
    for (const auto& entry : good) {
        // A new marker for each entry, so a field left unset cannot pass with the previous entry's
        // value.
        SShapeMarker marker;
        ASSERT_TRUE(ReadShapeMarker(entry.name, entry.text, at, entry.rotation, marker)) << entry.text;
        EXPECT_EQ(marker.kind, entry.kind) << entry.text;
        ExpectMarkerNear(marker.parameters.halfExtents, entry.halfExtents, entry.text);
        EXPECT_FLOAT_EQ(marker.parameters.radius, entry.radius) << entry.text;
        EXPECT_FLOAT_EQ(marker.parameters.height, entry.height) << entry.text;
        ExpectMarkerNear(marker.centre, entry.centre, entry.text);
    }

    // Begins with a valid radius but is four characters longer than kMaxShapeText.
    const std::string tooLong = "r=1;" + std::string(kMaxShapeText, ' ');
    // The refusals in order: a capsule without its height, a number that overflows, text that is
    // no number, a NaN, characters left after a number, no radius at all, a text over the limit
    // and an unknown shape.
    const struct {
        const char* name;
        std::string text;
    } bad[] = {{"PhysicsShape_Capsule_", "r=1"},       {"PhysicsShape_Box_", "x=1e999;y=1;z=1"},
               {"PhysicsShape_Box_", "x=abc;y=1;z=1"}, {"PhysicsShape_Box_", "x=nan;y=1;z=1"},
               {"PhysicsShape_Box_", "x=1;y=1;z=2m"},  {"PhysicsShape_Sphere_", ""},
               {"PhysicsShape_Sphere_", tooLong},      {"PhysicsShape_Cone_", "r=1;h=1"}};
    for (const auto& entry : bad) {
        SShapeMarker marker;
        EXPECT_FALSE(ReadShapeMarker(entry.name, entry.text.c_str(), at, quaternion(), marker))
            << entry.name << " " << entry.text;
    }
    SShapeMarker marker;
    // Null text is tried apart from the table, whose std::string entries cannot hold it.
    EXPECT_FALSE(ReadShapeMarker("PhysicsShape_Sphere_", nullptr, at, quaternion(), marker));
}

TEST(ShapeMarkersTest, ATreesMarkersMakeOneCompoundAndLeaveTheTree) {
    const Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
    const Ptr<vantor::scene::ISceneNode> box(new CMarkerNode("PhysicsShape_Box_", "x=2;y=2;z=2"));
    // The box is 2 high and its node is at z = 1, so its centre is expected at 1 + 2 / 2 = 2.
    box->setPosition({0.0f, 0.0f, 1.0f});
    const Ptr<vantor::scene::ISceneNode> sphere(new CMarkerNode("PhysicsShape_Sphere_", "r=1"));
    // One node has a marker's name but lacks h, the next has a readable size but no marker's name.
    // Neither may add a shape, and only the first may be removed.
    const Ptr<vantor::scene::ISceneNode> broken(new CMarkerNode("PhysicsShape_Capsule_", "r=1"));
    const Ptr<vantor::scene::ISceneNode> plain(new CMarkerNode("lid", "x=1;y=1;z=1"));
    // The order of adding matters, because the checks below expect the box as child 0 and the
    // sphere as child 1.
    for (const auto& node : {box, sphere, broken, plain}) {
        root->addChild(node);
    }

    // A btCompoundShape does not own its child shapes; this vector does. It is declared before the
    // compound so that it is destroyed after it.
    std::vector<std::unique_ptr<btCollisionShape>> children;
    const std::unique_ptr<btCompoundShape> compound = BuildShapeFromMarkers(root.get(), children);
    ASSERT_NE(compound, nullptr);
    // Stops the test here if the count is wrong, since the children are fetched by index below.
    ASSERT_EQ(compound->getNumChildShapes(), 2);
    EXPECT_EQ(children.size(), 2u);
    EXPECT_EQ(compound->getChildShape(0)->getShapeType(), BOX_SHAPE_PROXYTYPE);
    ExpectMarkerNear(FromBullet(compound->getChildTransform(0).getOrigin()), {0.0f, 0.0f, 2.0f}, "box centre");
    EXPECT_EQ(compound->getChildShape(1)->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
    // Every marker left the tree, the one that did not parse too; the plain node stays.
    EXPECT_EQ(root->getFirstChild(), plain.get());
    // Being the first child and having no sibling, the plain node is the only one left.
    EXPECT_EQ(plain->getNextSibling(), nullptr);

    std::vector<std::unique_ptr<btCollisionShape>> none;
    // The first build used up the markers, so this tree now has none. The answer is then null, not
    // an empty compound, and the same goes for a null root.
    EXPECT_EQ(BuildShapeFromMarkers(root.get(), none), nullptr);
    EXPECT_EQ(BuildShapeFromMarkers(nullptr, none), nullptr);
    EXPECT_TRUE(none.empty());
}

} // namespace
