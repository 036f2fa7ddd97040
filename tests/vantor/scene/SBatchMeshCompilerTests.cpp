// Compile runs of quad scenes through the scene manager and the batch mesh compiler: the batches' own materials
// and their names, segment numbering and flags, and segments of draws that are not triangle lists.
#include "tests/vantor/scene/BatchMeshTestScene.h"

#include "vantor/core/numberedSuffix.h"
#include "vantor/core/randomString.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::testing::BatchMeshScene;
using vantor::testing::SegmentRecorder;
using vantor::testing::TestBatchCompiler;
using vantor::testing::TestBatchMesh;
namespace scene = vantor::scene;
namespace video = vantor::video;

// The materials the batch driver hands to the start of each batch.
struct StartRecorder : scene::IStartOfBatchCallback {
    void onStartOfBatch(video::CMaterial* material) override { materials.push_back(material); }
    std::vector<Ptr<video::CMaterial>> materials;
};

struct SBatchMeshCompilerTest : ::testing::Test {
    BatchMeshScene world;
    SegmentRecorder recorder;
};

// One source material drawn into two batches (room for two quads each): each batch gets a renderer and a
// material of its own, the material named after the one the batch started with, "_" and ten random letters or
// digits, with that material's values.
TEST_F(SBatchMeshCompilerTest, EveryBatchGetsItsOwnRendererAndMaterialWithARandomName) {
    const Ptr<video::CMaterial> wall = world.opaque("wall");
    vantor::testing::setDiffuse(*wall, video::SColor(0xFF102030));
    std::vector<Ptr<scene::CMeshSceneNode>> nodes;
    std::vector<scene::ISceneNode*> list;
    for (int i = 0; i < 3; ++i) {
        nodes.push_back(world.addQuad(float(2 * i), 0, 5, wall, i));
        list.push_back(nodes.back().get());
    }
    StartRecorder starts;
    const Ptr<TestBatchMesh> mesh(new TestBatchMesh);
    {
        TestBatchCompiler compiler(world.driver.get(), world.manager.get(), mesh.get(), 24 * 8, 2 * 3 * 8, &recorder,
                                   nullptr, &starts, video::EBU_CLIENT_MEMORY, video::EBU_CLIENT_MEMORY);
        world.manager->compileBatches(list, compiler, 0);
        EXPECT_FALSE(world.manager->isCompilingBatches());
        EXPECT_EQ(world.manager->getCurrentVideoDriver(), world.driver.get());
    }

    ASSERT_EQ(mesh->getBatchCount(), 2u);
    ASSERT_EQ(starts.materials.size(), 2u);
    const Ptr<video::CMaterial> first = mesh->getMaterial(0);
    const Ptr<video::CMaterial> second = mesh->getMaterial(1);
    for (const auto& [material, start] : {std::pair{first, starts.materials[0]}, std::pair{second, starts.materials[1]}}) {
        const std::regex named(std::string(start->getName()) + "_[0-9]{10}");
        EXPECT_TRUE(std::regex_match(material->getName(), named)) << material->getName();
        const std::regex renderer(std::string(start->getMaterialRenderer()->getName()) + "_[0-9]{10}");
        EXPECT_TRUE(std::regex_match(material->getMaterialRenderer()->getName(), renderer));
        EXPECT_EQ(material->getMaterialRenderer()->getTechniqueCount(), 1);
        video::SColor diffuse;
        const uint16_t id = material->getMaterialRenderer()->getParameterIDBySemantic(video::ESPS_DIFFUSE_COLOR);
        ASSERT_TRUE(material->getParameterColor(id, 0, diffuse));
        EXPECT_EQ(diffuse.color, 0xFF102030u);
    }
    EXPECT_STRNE(first->getName(), second->getName());
    EXPECT_NE(first->getMaterialRenderer(), second->getMaterialRenderer());
    EXPECT_STRNE(first->getMaterialRenderer()->getName(), second->getMaterialRenderer()->getName());
    // The batch driver's own batch material starts both batches.
    EXPECT_TRUE(std::regex_match(starts.materials[0]->getName(), std::regex("wall_[0-9]{10}")));
}

TEST_F(SBatchMeshCompilerTest, ABatchOfAMaterialWithoutNameIsNamedByATenDigitNumber) {
    const Ptr<TestBatchMesh> mesh(new TestBatchMesh);
    TestBatchCompiler compiler(world.driver.get(), world.manager.get(), mesh.get(), 24 * 8, 2 * 3 * 8, nullptr,
                               nullptr, nullptr, video::EBU_CLIENT_MEMORY, video::EBU_CLIENT_MEMORY);
    compiler.onStartOfBatch(world.opaque("").get());
    ASSERT_EQ(compiler.getMetaInfos().size(), 1u);
    EXPECT_TRUE(std::regex_match(compiler.getMetaInfos()[0].material->getName(), std::regex("[0-9]{10}")));
}

// Segments are numbered over the whole run in draw order and start visible (the batch driver's flags).
TEST_F(SBatchMeshCompilerTest, SegmentsAreNumberedInDrawOrderAndStartVisible) {
    const Ptr<video::CMaterial> red = world.opaque("red");
    vantor::testing::setDiffuse(*red, video::SColor(0xFFFF0000));
    std::vector<Ptr<scene::CMeshSceneNode>> nodes;
    std::vector<scene::ISceneNode*> list;
    for (int i = 0; i < 5; ++i) {
        nodes.push_back(world.addQuad(float(2 * i), 0, 5, i % 2 == 0 ? world.opaque() : red, i));
        list.push_back(nodes.back().get());
    }
    const Ptr<TestBatchMesh> mesh = world.compile(list, &recorder);
    EXPECT_EQ(recorder.segments, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(recorder.flags, (std::vector<uint16_t>(5, 1)));
    ASSERT_EQ(mesh->getTotalSegmentCount(), 5u);
    for (uint32_t number = 0; number < 5; ++number) {
        EXPECT_TRUE(mesh->getSegment(number).isVisible());
        EXPECT_EQ(mesh->getExtraData(number)->node, recorder.records[number].node);
    }
}

// A triangle strip of two triangles and a fan of two, compiled before a quad: each segment's index range holds
// its triangles (not its source index count), so every segment keeps its own geometry.
TEST_F(SBatchMeshCompilerTest, StripsAndFansTakeTheRoomOfTheirTriangles) {
    const Ptr<video::CMaterial> material = world.opaque();
    const auto addShape = [&](uint16_t primitiveType, float x, int32_t id) {
        vantor::testing::BatchTestMesh shape(*world.driver, {x, 0, 5, x + 1, 0, 5, x, 1, 5, x + 1, 1, 5},
                                             std::vector<float>(8, 0.0f), {0, 1, 2, 3});
        shape.primitives.primitiveType = primitiveType;
        const Ptr<scene::CMesh> mesh(new scene::CMesh);
        mesh->addMeshBuffer(new scene::CMeshBuffer(shape.streams, shape.primitives), material, nullptr);
        mesh->recalculateBoundingBox();
        const Ptr<scene::CMeshSceneNode> node(new scene::CMeshSceneNode(mesh, id));
        world.manager->getRootSceneNode()->addChild(node);
        return node;
    };
    const Ptr<scene::CMeshSceneNode> strip = addShape(video::EPT_TRIANGLE_STRIP, 0, 0);
    const Ptr<scene::CMeshSceneNode> fan = addShape(video::EPT_TRIANGLE_FAN, 2, 1);
    const Ptr<scene::CMeshSceneNode> quad = world.addQuad(4, 0, 5, material, 2);
    const Ptr<TestBatchMesh> mesh = world.compile({strip.get(), fan.get(), quad.get()}, &recorder);
    ASSERT_EQ(mesh->getTotalSegmentCount(), 3u);
    uint32_t indices = 0;
    for (uint32_t number = 0; number < 3; ++number) {
        const TestBatchMesh::Segment& segment = mesh->getSegment(number);
        EXPECT_EQ(segment.indexEnd - segment.indexStart, 6u) << "segment " << number;
        indices += segment.indexEnd - segment.indexStart;
        // Every index of the segment names one of its own vertices.
        const auto* data = reinterpret_cast<const uint16_t*>(
            mesh->getBufferForSegment(number)->getPrimitiveStream().indexBuffer->getClientData());
        for (uint32_t i = segment.indexStart; i < segment.indexEnd; ++i) {
            EXPECT_GE(data[i], segment.vertexStart);
            EXPECT_LT(data[i], segment.vertexEnd);
        }
    }
    EXPECT_EQ(indices, mesh->getMeshBuffer(0)->getPrimitiveStream().count);
}

// The names' generator is its own and starts the same in every run.
TEST(RandomString, DrawsDigitsAndLettersFromASeededGeneratorOfItsOwn) {
    vantor::core::seedRandomString(7);
    const std::string first = vantor::core::randomString(32).c_str();
    vantor::core::seedRandomString(7);
    EXPECT_EQ(vantor::core::randomString(32).c_str(), first);
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-Za-z]{32}")));
    EXPECT_EQ(vantor::core::randomString(0).size(), 0u);
    EXPECT_EQ(vantor::core::randomString(-3).size(), 0u);
}

// Unique names count up, the same in every run: the lowest digits of the next number, with leading zeros.
TEST(NumberedSuffix, CountsUpInDecimalDigitsOfTheGivenLength) {
    const std::string first = vantor::core::numberedSuffix(10).c_str();
    ASSERT_TRUE(std::regex_match(first, std::regex("[0-9]{10}"))) << first;
    const std::string second = vantor::core::numberedSuffix(12).c_str();
    EXPECT_EQ(std::stoull(second), std::stoull(first) + 1);
    EXPECT_EQ(second.size(), 12u);
    const std::string third = vantor::core::numberedSuffix(1).c_str();
    EXPECT_EQ(third, std::to_string((std::stoull(first) + 2) % 10)) << "the lowest digit";
    EXPECT_EQ(vantor::core::numberedSuffix(0).size(), 0u);
    EXPECT_EQ(vantor::core::numberedSuffix(-3).size(), 0u);
}

} // namespace
