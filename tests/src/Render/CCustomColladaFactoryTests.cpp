// The game's collada factory: the LOD parameters it shares with every LOD node, the nodes it drops at the device's
// detail level, the buffer settings of meshes, its texture loading and the skinning techniques it chooses.
#include "Render/CColladaRootLODSceneNode.h"
#include "Render/CCustomColladaCameraSceneNode.h"
#include "Render/CCustomColladaFactory.h"

#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"
#include "Render/ColladaScene.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tests/vantor/video/MaterialTestShader.h"
#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/SkinDatabase.h"
#include "tools/vantor/TgaFileWriter.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CMeshSceneNode.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/CSkinnedMesh.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/IMesh.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/IBuffer.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/SRenderPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

std::vector<float> DefaultTable(const CCustomColladaFactory& factory) {
    return {factory.GetDefaultDistanceTable(), factory.GetDefaultDistanceTable() + kLodTableSize};
}

// Before any level the multiplier is 1 (LOD scenes of menus keep their levels) and the table holds no bound;
// afterwards the multiplier is the ratio squared.
TEST(CustomColladaFactory, StartsWithMultiplierOneAndAnOpenTable) {
    CCustomColladaFactory factory;
    EXPECT_EQ(factory.GetDistanceMultiplier(), 1.0f);
    EXPECT_EQ(factory.GetLodHysteresis(), 0.0f);
    std::vector<float> open(kLodTableSize, kLargest);
    open[0] = 0.0f;
    EXPECT_EQ(DefaultTable(factory), open);
    EXPECT_TRUE(factory.GetSceneFlag());
    EXPECT_FALSE(factory.GetSkinFlag());
    factory.SetDistanceMultiplier(1.5f);
    EXPECT_EQ(factory.GetDistanceMultiplier(), 2.25f);
}

// One level's distance writes only that level's two bounds (level 9 only its upper bound, entry 19); a margin
// wider than the distance puts the lower bound at 0 rather than mirroring it.
TEST(CustomColladaFactory, SetLodDistanceWritesOnlyThatLevelsBounds) {
    CCustomColladaFactory factory;
    factory.SetLodHysteresis(1.0f);
    std::vector<float> expected = DefaultTable(factory);
    factory.SetLodDistance(9, 4.0f);
    expected[19] = 25.0f;
    EXPECT_EQ(DefaultTable(factory), expected);
    factory.SetLodDistance(2, 4.0f);
    expected[3] = 9.0f;
    expected[12] = 25.0f;
    EXPECT_EQ(DefaultTable(factory), expected);
    factory.SetLodDistance(10, 4.0f);
    EXPECT_EQ(DefaultTable(factory), expected);

    factory.SetLodHysteresis(5.0f);
    EXPECT_EQ(factory.GetDefaultDistanceTable()[3], 0.0f);
    EXPECT_EQ(factory.GetDefaultDistanceTable()[12], 81.0f);
}

// The ten distances and the margin rebuild the whole table, not made monotonic.
TEST(CustomColladaFactory, SetLodParametersRebuildsTheTable) {
    CCustomColladaFactory factory;
    const float distances[kLodLevelCount] = {10, 5, 30, 40, 50, 60, 70, 80, 90, 100};
    factory.SetLodParameters(2.0f, distances);
    const float* table = factory.GetDefaultDistanceTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[1], 64.0f);
    EXPECT_EQ(table[2], 9.0f);
    EXPECT_EQ(table[10], 144.0f);
    EXPECT_EQ(table[11], 49.0f);
    EXPECT_EQ(table[19], 102.0f * 102.0f);
}

// A scene of three nodes: "keep" without properties, "low" of "prio=low" and "medium" of "prio=medium".
std::string WritePriorityScene() {
    using namespace vantor::collada;
    tools::CBdaeWriter writer;
    const auto nodes = writer.addTable<SNode>(3);
    const char* names[] = {"keep", "low", "medium"};
    const char* properties[] = {nullptr, "prio=low", "prio=medium"};
    for (int i = 0; i < 3; ++i) {
        writer.set(nodes[i], SNode::id, names[i]);
        writer.set(nodes[i], SNode::rotation, {0, 0, 0, 1});
        writer.set(nodes[i], SNode::scale, {1, 1, 1});
        writer.set(nodes[i], SNode::visible, 1);
        if (properties[i] != nullptr) {
            const auto text = writer.add<SStringEntry>();
            writer.set(text, SStringEntry::text, properties[i]);
            writer.set(nodes[i], SNode::extra, text.place);
        }
    }
    // The camera "eye" (near 0.01, look (0, 0, 1), up (0, 1, 0)) on the node "keep".
    const auto cameras = writer.addTable<SCamera>(1);
    writer.set(cameras[0], SCamera::name, "eye");
    writer.set(cameras[0], SCamera::yFov, 0.8f);
    writer.set(cameras[0], SCamera::aspectRatio, 1.0f);
    writer.set(cameras[0], SCamera::zNear, 0.01f);
    writer.set(cameras[0], SCamera::zFar, 400.0f);
    writer.set(cameras[0], SCamera::up, {0, 1, 0});
    writer.set(cameras[0], SCamera::look, {0, 0, 1});
    writer.set(writer.root(), SResRoot::cameras, cameras);
    const auto instances = writer.addTable<SInstance>(1);
    const auto cameraInstance = writer.add<SObjectInstance>();
    writer.set(cameraInstance, SObjectInstance::reference, "#eye");
    writer.set(instances[0], SInstance::kind, kCameraInstance);
    writer.set(instances[0], SInstance::data, cameraInstance.place);
    writer.set(nodes[0], SNode::instances, instances);

    tools::AddVisualScene(writer, nodes, "main", "Main");
    return writer.write();
}

class CustomColladaFactoryScene : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        WriteData("prio.bdae", WritePriorityScene());
    }
    vantor::Ptr<vantor::collada::CRootSceneNode> Build() {
        return vantor::collada::CColladaDatabase("prio.bdae", &factory).constructScene(nullptr);
    }
    std::vector<std::string> BuiltNodes() {
        const vantor::Ptr<vantor::collada::CRootSceneNode> root = Build();
        std::vector<std::string> names;
        if (root != nullptr) {
            for (vantor::scene::ISceneNode* node = root->getFirstChild(); node != nullptr;
                 node = node->getNextSibling()) {
                names.emplace_back(node->getUID());
            }
        }
        return names;
    }

    CCustomColladaFactory factory;
};

// Each detail level drops the nodes whose priority it reduces; without a device profile nothing is dropped.
TEST_F(CustomColladaFactoryScene, NodesAskingForMoreDetailThanTheDeviceGivesAreNotMade) {
    EXPECT_EQ(BuiltNodes(), (std::vector<std::string>{"keep", "low", "medium"}));
    const struct {
        int detailsLevel;
        std::vector<std::string> built;
    } cases[] = {{0, {"keep", "low", "medium"}}, {1, {"keep", "medium"}}, {2, {"keep"}}};
    for (const auto& c : cases) {
        DeviceOptions options;
        options.detailsLevel = c.detailsLevel;
        EXPECT_EQ(BuiltNodes(), c.built) << c.detailsLevel;
    }
}

// The scene flag chooses the buffer settings of meshes: {0, 1, 7} while set, the engine's {4, 0, 6} once cleared.
TEST_F(CustomColladaFactoryScene, TheSceneFlagChoosesTheMeshBufferSettings) {
    const vantor::collada::CColladaDatabase database("prio.bdae", &factory);
    const struct {
        bool flag;
        uint32_t usage, apply, value;
    } cases[] = {{true, 0, 1, 7}, {false, 4, 0, 6}};
    for (const auto& c : cases) {
        factory.SetSceneFlag(c.flag);
        vantor::collada::SBufferSettings vertex;
        vantor::collada::SBufferSettings index;
        factory.getMeshVertexBufferSettings(vertex, database, {});
        factory.getMeshIndexBufferSettings(index, database, {});
        for (const vantor::collada::SBufferSettings& settings : {vertex, index}) {
            EXPECT_EQ(settings.usage, c.usage) << c.flag;
            EXPECT_EQ(settings.apply, c.apply) << c.flag;
            EXPECT_EQ(settings.value, c.value) << c.flag;
        }
    }
}

// The scene's camera is the game's: near planes below 0.05 refused; without a target node it looks along the
// record's look vector scaled by k = max(x, y, z, 1) of its position; its up vector follows its orientation once
// no longer kept; a kept target stays where its user put it.
TEST_F(CustomColladaFactoryScene, CamerasLookAlongTheirRecordsLookVector) {
    using vantor::core::vector3df;
    const vantor::Ptr<vantor::collada::CRootSceneNode> root = Build();
    ASSERT_NE(root, nullptr);
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> cameras;
    root->collectSceneNodes(vantor::collada::ESNT_COLLADA_CAMERA, cameras);
    ASSERT_EQ(cameras.size(), 1u);
    auto* camera = dynamic_cast<CCustomColladaCameraSceneNode*>(cameras[0].get());
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->getZNear(), 0.05f);
    camera->setZNear(0.2f);
    EXPECT_FLOAT_EQ(camera->getZNear(), 0.2f);
    camera->setZNear(0.01f);
    EXPECT_FLOAT_EQ(camera->getZNear(), 0.05f);

    const auto near = [](const vector3df& a, const vector3df& b) { return a.getDistanceFromSQ(b) < 1e-8f; };
    const auto registerAt = [&](const vector3df& position, const vantor::core::quaternion& rotation) {
        camera->setPosition(position);
        camera->setRotation(rotation);
        root->updateAbsolutePositionTree(true);
        camera->onRegisterSceneNodeInternal(nullptr);
    };
    const vantor::core::quaternion identity(0, 0, 0, 1);
    registerAt({0, 0, 0}, identity);
    EXPECT_TRUE(near(camera->getTarget(), {0, 0, 1}));
    // A quarter turn about y: the target turns with the camera, k stays 1.
    const vantor::core::quaternion quarter(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    registerAt({0, 0, 0}, quarter);
    EXPECT_NEAR(std::fabs(camera->getTarget().X), 1.0f, 1e-5f);
    EXPECT_NEAR(camera->getTarget().Z, 0.0f, 1e-5f);
    registerAt({100, -5, 3}, identity);
    EXPECT_TRUE(near(camera->getTarget(), {100, -5, 103}));

    // The up vector: kept (the database's up axis) until released, then the record's up turned with the camera.
    const vector3df keptUp = camera->getUpVector();
    registerAt({0, 0, 0}, vantor::core::quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    EXPECT_EQ(camera->getUpVector(), keptUp);
    camera->SetKeepUpVector(false);
    camera->onRegisterSceneNodeInternal(nullptr);
    EXPECT_NEAR(std::fabs(camera->getUpVector().X), 1.0f, 1e-5f);
    EXPECT_NEAR(camera->getUpVector().Y, 0.0f, 1e-5f);

    camera->SetKeepTarget(true);
    camera->setTarget({7, 8, 9});
    registerAt({1, 1, 1}, identity);
    EXPECT_EQ(camera->getTarget(), vector3df(7, 8, 9));
}

// A scene database of one image, "wall" of the file "Textures/Wall.TGA", beside its texture file; the engine
// device has a null driver and, as after start-up, the game's factory is the one databases use.
class CustomColladaFactoryTextures : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        device = new tests::DriverDatabaseDevice(fs);
        cache = device->getResFileManager();
        SetEngineDevice(device);
        vantor::collada::CColladaFactory::setDefault(&CCustomColladaFactory::GetInstance());
        using namespace vantor::collada;
        tools::CBdaeWriter writer;
        const auto images = writer.addTable<SImage>(1);
        writer.set(images[0], SImage::id, "wall");
        writer.set(images[0], SImage::fileName, "Textures/Wall.TGA");
        writer.set(writer.root(), SResRoot::images, images);
        WriteData("walls.bdae", writer.write());
        WriteData("Textures/Wall.TGA", tools::TgaFileWriter(4, 4, 32, std::vector<uint32_t>(16, 0xFF336699)).write());
        WriteData("prio.bdae", WritePriorityScene());
    }
    void TearDown() override {
        vantor::collada::CColladaFactory::setDefault(nullptr);
        SetEngineDevice(nullptr);
        DatabaseTest::TearDown();
    }
    vantor::collada::TResRef<vantor::collada::SImage> Wall(const vantor::collada::CColladaDatabase& database) {
        return database.getRoot().get(vantor::collada::SResRoot::images)[0];
    }
};

// For the engine device's driver the image loads through the game's texture loading: kept under its lower base
// name with the device profile's sampling. Another driver keeps the engine's lookup.
TEST_F(CustomColladaFactoryTextures, ImagesOfTheEngineDriverLoadWithTheDevicesSampling) {
    using namespace vantor::video;
    DeviceOptions options;
    options.textureMinFilter = 3;
    options.anisotropy = 4;
    CCustomColladaFactory factory;
    const vantor::collada::CColladaDatabase database("walls.bdae", &factory);
    ASSERT_NE(database.getFile(), nullptr);
    IVideoDriver* driver = device->getVideoDriver();

    const vantor::Ptr<ITexture> wall = factory.getTexture(database, driver, Wall(database));
    ASSERT_NE(wall, nullptr);
    EXPECT_STREQ(wall->getName().c_str(), "wall");
    EXPECT_EQ(driver->getTextureManager()->findTexture("wall"), wall);
    EXPECT_EQ(wall->getMagFilter(), ETFT_LINEAR);
    EXPECT_EQ(wall->getAnisotropy(), 4.0f);
    EXPECT_EQ(factory.getTexture(database, driver, {}), nullptr);

    CNullDriver other(device.get(), {64, 64});
    const vantor::Ptr<ITexture> engines = factory.getTexture(database, &other, Wall(database));
    ASSERT_NE(engines, nullptr);
    EXPECT_NE(engines, wall);
    EXPECT_NE(engines->getAnisotropy(), 4.0f) << "the engine's lookup leaves the device's sampling alone";
}

// Scene construction for game code sets the factory's scene flag from its first argument and its skin flag from
// its second on every call, and builds through the installed factory: the game's makes a LOD root.
TEST_F(CustomColladaFactoryTextures, ConstructColladaSceneSetsTheSceneAndSkinFlags) {
    CCustomColladaFactory& factory = CCustomColladaFactory::GetInstance();
    const struct { bool unbatched, skinning; } cases[] = {{false, true}, {true, false}, {false, false}, {true, true}};
    for (const auto& c : cases) {
        const vantor::Ptr<vantor::scene::ISceneNode> root = ConstructColladaScene("prio.bdae", c.unbatched, c.skinning);
        ASSERT_NE(root, nullptr);
        EXPECT_NE(dynamic_cast<CColladaRootLODSceneNode*>(root.get()), nullptr);
        EXPECT_EQ(factory.GetSceneFlag(), c.unbatched) << c.unbatched << c.skinning;
        EXPECT_EQ(factory.GetSkinFlag(), c.skinning) << c.unbatched << c.skinning;
    }
    EXPECT_EQ(ConstructColladaScene("missing.bdae", false, true), nullptr);
    EXPECT_EQ(ConstructColladaScene("", true, false), nullptr);
    factory.SetSceneFlag(true);
    factory.SetSkinFlag(false);
}

// The game's factory whose effects all draw with one renderer: technique 0 plain, technique 1 skinning on the GPU
// (it reads the skin streams and has a bone palette).
class SkinEffectFactory : public CCustomColladaFactory {
public:
    SkinEffectFactory() {
        using namespace vantor::video;
        const uint32_t plain = 1u << EVA_POSITION;
        const uint32_t masks[] = {plain, plain | 1u << EVA_SKIN_WEIGHTS | 1u << EVA_SKIN_INDICES};
        const char* names[] = {"plain", "skinned"};
        std::vector<CMaterialRenderer::STechnique> techniques;
        for (int i = 0; i < 2; ++i) {
            m_passes[i].shader = vantor::Ptr<IShader>(new vantor::testing::MaterialTestShader(nullptr, names[i], {}));
            m_passes[i].shader->setVertexAttributeMask(masks[i]);
            techniques.emplace_back(vantor::core::SSharedString(names[i]), 1, &m_passes[i]);
        }
        const std::vector<SShaderParameterDef> parameters{
            SShaderParameterDef("Bone Matrices", ESPS_BONE_MATRICES, ESPVT_FLOAT4X4, 16, 0xFFFFFFFF)};
        m_renderer = vantor::Ptr<CMaterialRenderer>(new CMaterialRenderer("skin", parameters, techniques));
    }
    vantor::Ptr<vantor::video::CMaterialRenderer>
    createMaterialRenderer(const vantor::collada::CColladaDatabase& /*database*/,
                           vantor::video::IVideoDriver* /*driver*/,
                           vantor::collada::TResRef<vantor::collada::SEffect> /*effect*/, const char* /*effectName*/,
                           const char* /*fileName*/, vantor::collada::CRootSceneNode* /*root*/) override {
        return m_renderer;
    }

private:
    vantor::video::SRenderPass m_passes[2];
    vantor::Ptr<vantor::video::CMaterialRenderer> m_renderer;
};

// A two-bone skin of three vertices in the effect "skin".
std::string TwoBoneSkinDatabase() {
    tools::SSkinDescription skin;
    skin.boneNames = {"hip", "knee"};
    skin.boneNodes = {{"hip", {0, 0, 0}}, {"knee", {0, 1, 0}}};
    for (int v = 0; v < 3; ++v) {
        tools::SSkinDescription::SVertex vertex;
        vertex.position = {static_cast<float>(v), static_cast<float>(v % 2), 0};
        vertex.bones = {0, 1, 0, 0};
        vertex.weights = {0.5f, 0.5f, 0, 0};
        skin.vertices.push_back(vertex);
    }
    skin.material = "skin";
    return tools::WriteSkinDatabase(skin);
}

// While the skin flag is set the skinned meshes' materials take the technique that skins on the GPU; with it
// clear they keep the record's technique.
TEST_F(CustomColladaFactoryTextures, SkinnedMeshesTakeTheGpuSkinningTechniqueWhileTheSkinFlagIsSet) {
    WriteData("skin.bdae", TwoBoneSkinDatabase());
    for (const bool flag : {true, false}) {
        SkinEffectFactory factory;
        factory.SetSkinFlag(flag);
        const vantor::Ptr<vantor::collada::CRootSceneNode> root =
            vantor::collada::CColladaDatabase("skin.bdae", &factory).constructScene(device->getVideoDriver());
        ASSERT_NE(root, nullptr);
        const vantor::Ptr<vantor::scene::ISceneNode> node =
            root->getSceneNodeFromType(vantor::collada::ESNT_COLLADA_SKINNED_MESH);
        ASSERT_NE(node, nullptr);
        auto* meshNode = dynamic_cast<vantor::collada::CMeshSceneNode*>(node.get());
        ASSERT_NE(meshNode, nullptr);
        const vantor::Ptr<vantor::collada::IMesh> mesh = meshNode->getColladaMesh();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
        const vantor::Ptr<vantor::video::CMaterial> material = mesh->getMaterial(0);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->getTechnique(), flag ? 1 : 0) << flag;
    }
}

// A skinned mesh skins on the processor from its source geometry: built while the scene flag is set, the skin
// clears the flag first, so the source's buffers stay in client memory with their bytes; while a level builds its
// scene the flag is the level's and stays.
TEST_F(CustomColladaFactoryTextures, ASkinnedMeshClearsTheSceneFlagBeforeItsSourceIsBuilt) {
    WriteData("skin.bdae", TwoBoneSkinDatabase());
    for (const bool levelBuilding : {false, true}) {
        SkinEffectFactory factory;
        factory.SetSceneFlag(true);
        if (levelBuilding) {
            factory.BeginLevelSceneBuilding();
        }
        const vantor::Ptr<vantor::collada::CRootSceneNode> root =
            vantor::collada::CColladaDatabase("skin.bdae", &factory).constructScene(device->getVideoDriver());
        ASSERT_NE(root, nullptr);
        EXPECT_FALSE(factory.GetSceneFlag()) << levelBuilding;
        const vantor::Ptr<vantor::scene::ISceneNode> node =
            root->getSceneNodeFromType(vantor::collada::ESNT_COLLADA_SKINNED_MESH);
        auto* meshNode = dynamic_cast<vantor::collada::CMeshSceneNode*>(node.get());
        ASSERT_NE(meshNode, nullptr);
        auto* skinned = dynamic_cast<vantor::collada::CSkinnedMesh*>(meshNode->getColladaMesh().get());
        ASSERT_NE(skinned, nullptr);
        ASSERT_NE(skinned->getSourceMesh(), nullptr);
        const vantor::Ptr<vantor::scene::CMeshBuffer> source = skinned->getSourceMesh()->getMeshBuffer(0);
        ASSERT_NE(source, nullptr);
        const vantor::video::IBuffer* vertices = (*source->getVertexStreams())[0].buffer.get();
        ASSERT_NE(vertices, nullptr);
        EXPECT_EQ(vertices->getUsage(), vantor::video::EBU_CLIENT_MEMORY) << levelBuilding;
        EXPECT_NE(vertices->getClientData(), nullptr) << levelBuilding;
        if (levelBuilding) {
            factory.EndLevelSceneBuilding();
            EXPECT_TRUE(factory.GetSceneFlag()) << "the level puts back the flag it found";
        }
    }
}

} // namespace
