// The sample humanoid's body as the bdae tool writes it, built through the engine's database loader and skinned on
// the processor by its bone nodes: at the bind pose the skinned vertices are the mesh's; posed by the engine's own
// reading of the Walk clip, the feet move and every vertex lands where the tool's bones and weights put it.
#include "tests/vantor/collada/AnimationFixture.h"
#include "tools/bdae/SampleHumanoid.h"

#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/CSkinnedMesh.h"
#include "vantor/collada/CSkinnedMeshSceneNode.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"
#include "vantor/os/Timer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vantor;
using namespace vantor::collada;
using core::matrix4;
using core::quaternion;
using core::vector3df;

class SampleHumanoidSkinTest : public tests::AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        WriteData("humanoid.bdae", tools::WriteMeshDatabase(tools::SampleHumanoidScene("humanoid.tga")));
        figure.emplace("humanoid.bdae");
        root = figure->constructScene(&driver);
        ASSERT_NE(root, nullptr);
        const Ptr<scene::ISceneNode> node = root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH);
        ASSERT_NE(node, nullptr);
        mesh = dynamic_cast<CSkinnedMesh*>(dynamic_cast<CMeshSceneNode&>(*node).getColladaMesh().get());
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    }

    // The skinned positions after the bones' latest move.
    std::vector<vector3df> Skinned() {
        root->updateAbsolutePositionTree(true);
        mesh->onAnimate(16);
        os::Timer::tick();
        mesh->onPrepareBuffer(0, &driver, 0);
        const scene::CMeshBuffer& buffer = *mesh->getMeshBuffer(0);
        const video::SVertexStream& stream = *buffer.getVertexStreams()->findStream(video::EVA_POSITION);
        std::vector<vector3df> positions(body.weights.size());
        for (size_t v = 0; v < positions.size(); ++v) {
            std::memcpy(&positions[v].X, stream.buffer->getClientData() + stream.offset + v * stream.stride, 12);
        }
        return positions;
    }

    // Where the tool's bones and weights put a vertex under a model-space pose of every bone.
    vector3df Expected(size_t v, const std::vector<tools::SHumanoidBonePose>& pose) const {
        const std::vector<tools::SHumanoidBone>& bones = tools::SampleHumanoidBones();
        const vector3df point(body.mesh.positions[3 * v], body.mesh.positions[3 * v + 1],
                              body.mesh.positions[3 * v + 2]);
        vector3df sum(0, 0, 0);
        for (int slot = 0; slot < 4; ++slot) {
            const float weight = body.weights[v].weights[static_cast<size_t>(slot)];
            const size_t b = body.weights[v].bones[static_cast<size_t>(slot)];
            if (weight == 0.0f) {
                continue;
            }
            const auto& r = pose[b].rotation;
            matrix4 rotation;
            rotation.setRotationFromQuaternion(quaternion(r[0], r[1], r[2], r[3]));
            const vector3df joint(bones[b].joint[0], bones[b].joint[1], bones[b].joint[2]);
            const vector3df at(pose[b].position[0], pose[b].position[1], pose[b].position[2]);
            sum += (rotation.rotateVect(point - joint) + at) * weight;
        }
        return sum;
    }

    const tools::SHumanoidBody body = tools::SampleHumanoidBody();
    video::CNullDriver driver{nullptr, {64, 64}};
    std::optional<CColladaDatabase> figure;
    Ptr<CRootSceneNode> root;
    CSkinnedMesh* mesh = nullptr;
};

TEST_F(SampleHumanoidSkinTest, AtTheBindPoseTheSkinnedVerticesAreTheMesh) {
    EXPECT_TRUE(mesh->usesSoftwareSkinning());
    const std::vector<vector3df> skinned = Skinned();
    ASSERT_EQ(skinned.size() * 3, body.mesh.positions.size());
    for (size_t v = 0; v < skinned.size(); ++v) {
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_NEAR((&skinned[v].X)[axis], body.mesh.positions[3 * v + static_cast<size_t>(axis)], 1e-5f)
                << "vertex " << v;
        }
    }
    // Up to four weights a vertex, summing to one; some vertices share two bones.
    size_t shared = 0;
    for (const tools::SHumanoidVertexWeights& weights : body.weights) {
        EXPECT_NEAR(weights.weights[0] + weights.weights[1] + weights.weights[2] + weights.weights[3], 1.0f, 1e-6f);
        shared += weights.weights[1] > 0.0f ? 1 : 0;
    }
    EXPECT_GT(shared, 0u);
}

// Frame 15 of Walk (250 ms at 60 frames a second): the stride's widest point.
TEST_F(SampleHumanoidSkinTest, AtAFrameOfWalkTheFeetMoveAndTheMeshFollows) {
    const CColladaDatabase clips = LoadAnimation(tools::SampleHumanoidAnimation(), "humanoid_clips.bdae");
    const std::vector<tools::SHumanoidBone>& bones = tools::SampleHumanoidBones();
    const tools::SHumanoidClip& walk = tools::SampleHumanoidClips()[1];
    constexpr int32_t kFrameMs = 250;
    const std::vector<vector3df> rest = Skinned();
    // Every bone but the root has a position and a rotation track, in bone order.
    for (size_t b = 1; b < bones.size(); ++b) {
        const auto track = static_cast<int32_t>(2 * (b - 1));
        const auto time = static_cast<float>(walk.start + kFrameMs);
        const Ptr<scene::ISceneNode> node = root->getSceneNodeFromName(bones[b].name.c_str());
        ASSERT_NE(node, nullptr) << bones[b].name;
        node->setPosition(ValueAt<vector3df>(clips, track, time));
        node->setRotation(ValueAt<quaternion>(clips, track + 1, time));
    }
    const std::vector<vector3df> skinned = Skinned();
    const std::vector<tools::SHumanoidBonePose> pose = tools::SampleHumanoidPose(walk, kFrameMs);
    size_t footVertices = 0;
    for (size_t v = 0; v < skinned.size(); ++v) {
        const vector3df expected = Expected(v, pose);
        EXPECT_NEAR(skinned[v].X, expected.X, 1e-4f) << "vertex " << v;
        EXPECT_NEAR(skinned[v].Y, expected.Y, 1e-4f) << "vertex " << v;
        EXPECT_NEAR(skinned[v].Z, expected.Z, 1e-4f) << "vertex " << v;
        const std::string& bone = bones[body.weights[v].bones[0]].name;
        if (bone == "l_foot" || bone == "r_foot") {
            EXPECT_GT(skinned[v].getDistanceFrom(rest[v]), 0.1f) << "vertex " << v << " of " << bone;
            ++footVertices;
        }
    }
    EXPECT_EQ(footVertices, 48u);
}

} // namespace

namespace {

using namespace vantor;
using core::vector3df;

class SampleBipedSceneTest : public tests::AnimationTest {};

// The biped's 13 bone nodes and its limb-end markers stand where the tool put them, and it has a skinned body.
TEST_F(SampleBipedSceneTest, ItsBonesAndMarkersStandWhereTheToolPutThem) {
    WriteData("biped.bdae", tools::WriteMeshDatabase(tools::SampleBipedScene("humanoid.tga")));
    collada::CColladaDatabase biped("biped.bdae");
    video::CNullDriver driver{nullptr, {64, 64}};
    const Ptr<collada::CRootSceneNode> root = biped.constructScene(&driver);
    ASSERT_NE(root, nullptr);
    root->updateAbsolutePositionTree(true);
    const std::vector<tools::SHumanoidBone>& bones = tools::SampleBipedBones();
    ASSERT_EQ(bones.size(), 13u);
    EXPECT_EQ(bones[0].name, "Bip01");
    std::vector<std::pair<std::string, std::array<float, 3>>> nodes;
    for (const tools::SHumanoidBone& bone : bones) {
        nodes.emplace_back(bone.name, bone.joint);
    }
    for (const tools::SHumanoidMarker& marker : tools::SampleBipedMarkers()) {
        nodes.emplace_back(marker.name, marker.position);
    }
    for (const auto& [name, position] : nodes) {
        const Ptr<scene::ISceneNode> node = root->getSceneNodeFromName(name.c_str());
        ASSERT_NE(node, nullptr) << name;
        // Placed through the rig's hierarchy: within rounding of where the tool put it.
        EXPECT_LT(node->getAbsolutePosition().getDistanceFrom(vector3df(position[0], position[1], position[2])), 1e-5f)
            << name;
    }
    const Ptr<scene::ISceneNode> body = root->getSceneNodeFromType(collada::ESNT_COLLADA_SKINNED_MESH);
    ASSERT_NE(body, nullptr);
    auto* mesh =
        dynamic_cast<collada::CSkinnedMesh*>(dynamic_cast<collada::CMeshSceneNode&>(*body).getColladaMesh().get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 1u);
}

} // namespace
