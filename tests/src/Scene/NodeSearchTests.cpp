/*
 * Tests the searches through a scene node tree and the calls that set culling or a material
 * parameter across it. The fixture builds the small tree drawn below, in which names and types
 * repeat, so the node returned reveals the order of the visit and where it stops. Each test gets a
 * fresh tree after engine startup and may rename, flag or extend it freely.
 */
#include "Scene/NodeSearch.h"

#include "vantor/core/startup.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vantor::Ptr;
using vantor::core::quaternion;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;
using vantor::scene::makeTypeCode;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;

namespace {

// A node of a chosen type code with an optional list of materials.
class TestNode : public ISceneNode {
public:
    TestNode(const char* name, uint32_t type)
        : ISceneNode(0, vector3df(0, 0, 0), quaternion(), vector3df(1, 1, 1)), m_type(type) {
        setName(name);
    }
    uint32_t getType() const override { return m_type; }
    uint32_t getMaterialCount() const override { return static_cast<uint32_t>(m_materials.size()); }
    // An index past the end gives null instead of reading outside the vector.
    Ptr<CMaterial> getMaterial(uint32_t index) override {
        return index < m_materials.size() ? m_materials[index] : nullptr;
    }

    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    Ptr<ISceneNode> clone() override { return nullptr; }

    // Public so that a test can fill in materials after the tree is built; getMaterialCount
    // follows the vector's size.
    std::vector<Ptr<CMaterial>> m_materials;

private:
    uint32_t m_type;
    vantor::core::aabbox3df m_box;
};

constexpr uint32_t kEmpty = makeTypeCode('e', 'm', 't', 'y');
constexpr uint32_t kMesh = makeTypeCode('d', 'a', 'e', 'm');
constexpr uint32_t kCamera = makeTypeCode('d', 'a', 'e', 'c');
// Differs from kCamera only in the case of the last letter, which lets the camera search be tested
// against both codes.
constexpr uint32_t kCameraUpper = makeTypeCode('d', 'a', 'e', 'C');

Ptr<TestNode> add(const Ptr<TestNode>& parent, const char* name, uint32_t type) {
    Ptr<TestNode> node(new TestNode(name, type));
    // The parent keeps a reference of its own, so the node has two owners once the caller stores
    // the result. The reference count checked further down builds on this.
    parent->addChild(node);
    return node;
}

// root
//   body (daem)
//     gun_muzzle (emty)
//     camera (daeC)
//   head (daem)
//     eyes (daec)
//   camera (daec)
class NodeSearchTest : public ::testing::Test {
protected:
    // Material parameter names live in the engine's shared-string pool, which exists while the engine runs.
    void SetUp() override {
        ASSERT_TRUE(vantor::core::startup());
        root = Ptr<TestNode>(new TestNode("root", kEmpty));
        body = add(root, "body", kMesh);
        muzzle = add(body, "gun_muzzle", kEmpty);
        bodyCamera = add(body, "camera", kCameraUpper);
        head = add(root, "head", kMesh);
        eyes = add(head, "eyes", kCamera);
        rootCamera = add(root, "camera", kCamera);
    }
    void TearDown() override { EXPECT_TRUE(vantor::core::shutdown()); }

    Ptr<TestNode> root, body, muzzle, bodyCamera, head, eyes, rootCamera;
};

TEST_F(NodeSearchTest, FindsTheFirstNodeInDepthFirstOrder) {
    EXPECT_EQ(FindNodeByType(root.get(), kMesh), body);
    // The start node itself is a candidate, unlike in the search for marked nodes.
    EXPECT_EQ(FindNodeByType(head.get(), kMesh), head);
    EXPECT_EQ(FindNodeByType(root.get(), makeTypeCode('n', 'o', 'n', 'e')), nullptr);
    // Two nodes are called "camera". The one below body wins although the other is a direct child
    // of root, which a search level by level would have found first.
    EXPECT_EQ(FindNodeByName("camera", root.get()), bodyCamera);
    EXPECT_EQ(FindNodeByName("Camera", root.get()), nullptr); // exact comparison
    EXPECT_EQ(FindNodeByName("root", root.get()), root);
    EXPECT_EQ(FindNodeByName("eyes", nullptr), nullptr);
}

TEST_F(NodeSearchTest, SearchesStayInsideTheStartSubtree) {
    EXPECT_EQ(FindNodeByName("eyes", body.get()), nullptr);
    // One "camera" lies under body and the other beside head, so neither is within reach.
    EXPECT_EQ(FindNodeByName("camera", head.get()), nullptr);
    EXPECT_EQ(FindCameraNode(head.get(), nullptr), eyes);
}

TEST_F(NodeSearchTest, CameraNodesMatchEitherCaseOfTheLastLetter) {
    EXPECT_EQ(FindCameraNode(root.get(), nullptr), bodyCamera);
    // With a name given, name and camera type must both match, so the earlier camera under body is
    // passed over.
    EXPECT_EQ(FindCameraNode(root.get(), "eyes"), eyes);
    EXPECT_EQ(FindCameraNode(root.get(), "gun_muzzle"), nullptr); // a name without a camera
    EXPECT_EQ(FindCameraNode(nullptr, nullptr), nullptr);
}

TEST_F(NodeSearchTest, MarkedNodeSearchSkipsTheStartNode) {
    EXPECT_EQ(FindFirstMarkedNode(root.get()), nullptr);
    // Root is marked as well, so a search that looked at its start node would return root here and
    // not eyes.
    root->setFlags(root->getFlags() | vantor::scene::ESNF_MARKER);
    eyes->setFlags(eyes->getFlags() | vantor::scene::ESNF_MARKER);
    // Held in a variable because the reference count below includes the one owned by this result.
    const Ptr<ISceneNode> found = FindFirstMarkedNode(root.get());
    EXPECT_EQ(found, eyes);
    EXPECT_EQ(eyes->getReferenceCount(), 3); // the test, the parent and the result
    EXPECT_EQ(FindFirstMarkedNode(eyes.get()), nullptr);
}

TEST_F(NodeSearchTest, CollectingByNamePartDoesNotDescendBelowAMatch) {
    // Now body and its child gun_muzzle both contain "gun". A single result shows that the walk
    // stopped at body.
    body->setName("gun_body");
    std::vector<Ptr<ISceneNode>> found;
    CollectNodesByNamePart(root.get(), "gun", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], body);

    found.clear();
    // The part may stand anywhere in the name. Neither "root" nor "gun_body" has an "e", so the
    // walk goes on below them and reaches gun_muzzle and the first camera.
    CollectNodesByNamePart(root.get(), "e", found);
    std::vector<std::string> names;
    for (const Ptr<ISceneNode>& node : found) {
        names.emplace_back(node->getName());
    }
    // "eyes" lies below the matching "head".
    EXPECT_EQ(names, (std::vector<std::string>{"gun_muzzle", "camera", "head", "camera"}));
}

TEST_F(NodeSearchTest, ForEachNodeInTreeSetsCullingOnTheWholeTree) {
    // The first argument is the culling mode stored in each node, the start node included.
    ForEachNodeInTree(vantor::scene::EAC_FRUSTUM_BOX, root.get());
    for (const auto& node : {root, body, muzzle, bodyCamera, head, eyes, rootCamera}) {
        EXPECT_EQ(node->getAutomaticCulling(), vantor::scene::EAC_FRUSTUM_BOX) << node->getName();
    }
    // The value 0 is EAC_OFF, as the next check shows. Starting at body must leave its sibling
    // head with the earlier mode.
    ForEachNodeInTree(0, body.get());
    EXPECT_EQ(muzzle->getAutomaticCulling(), vantor::scene::EAC_OFF);
    EXPECT_EQ(head->getAutomaticCulling(), vantor::scene::EAC_FRUSTUM_BOX);
}

Ptr<CMaterial> materialWith(const std::vector<const char*>& parameterNames) {
    std::vector<vantor::video::SShaderParameterDef> parameters;
    for (const char* name : parameterNames) {
        parameters.emplace_back(name, vantor::video::ESPS_NONE, vantor::video::ESPVT_FLOAT4, 1, 0xFFFFFFFF);
    }
    // The local pointer to the renderer ends with this function, but ambientOf still reaches the
    // renderer through the material.
    const Ptr<CMaterialRenderer> renderer(new CMaterialRenderer("effect", parameters));
    return CMaterial::allocate(renderer, "material");
}

float ambientOf(const Ptr<CMaterial>& material) {
    const uint16_t id = material->getMaterialRenderer()->getParameterID("Ambient");
    float value[4] = {};
    EXPECT_TRUE(material->getParameterVector4(id, 0, value));
    // The first component is enough to tell the cases apart: 0.5 where the parameter was set, 0
    // where it was left alone.
    return value[0];
}

TEST_F(NodeSearchTest, MaterialParameterReachesMeshNodesAndTheFirstHudMaterial) {
    const Ptr<TestNode> hud = add(root, "hud", makeTypeCode('h', 'u', 'd', 'c'));
    const Ptr<TestNode> plain = add(root, "plain", kEmpty);
    // "Ambient" is the second parameter of the first material, the only one of the second and
    // absent from the third. It must be looked up in each material, and a material without it
    // passed over.
    body->m_materials = {materialWith({"Diffuse", "Ambient"}), materialWith({"Ambient"}), materialWith({"Diffuse"})};
    head->m_materials = {materialWith({"Ambient"})};
    hud->m_materials = {materialWith({"Ambient"}), materialWith({"Ambient"})};
    plain->m_materials = {materialWith({"Ambient"})};

    const float ambient[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    // Mesh nodes get the value in every material that has the parameter, the hud node only in its
    // first, and the node of type "emty" in none although its material has it.
    SetNodeTreeMaterialParameter(root.get(), "Ambient", vantor::video::ESPVT_FLOAT4, ambient);

    EXPECT_EQ(ambientOf(body->m_materials[0]), 0.5f);
    EXPECT_EQ(ambientOf(body->m_materials[1]), 0.5f);
    EXPECT_EQ(ambientOf(head->m_materials[0]), 0.5f);
    EXPECT_EQ(ambientOf(hud->m_materials[0]), 0.5f);
    EXPECT_EQ(ambientOf(hud->m_materials[1]), 0.0f);
    EXPECT_EQ(ambientOf(plain->m_materials[0]), 0.0f);
}

} // namespace
