// Scene trees built for game code from scene files: the cache variant the scene flag picks, the level's hold on
// that flag, the file's geometry copies released once a tree is built (and the tree still holding its
// vertices), a missing file, and the caller's reference as the only one on an unattached tree.
#include "Render/ColladaScene.h"

#include "GameThread/GameThreadState.h"
#include "Render/CCustomColladaFactory.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/MeshDatabase.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CMeshSceneNode.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/IMesh.h"
#include "vantor/scene/CMeshBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vantor::Ptr;
using vantor::collada::CResFile;
using vantor::scene::ISceneNode;

constexpr const char* kBody = "jeep_body.bdae";

class ColladaSceneTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        device = new tests::DriverDatabaseDevice(fs);
        cache = device->getResFileManager();
        SetEngineDevice(device);
        vantor::collada::CColladaFactory::setDefault(&factory);
        tools::SMeshDatabaseSource source;
        m_grid = tools::MakeGridMesh("body", 2, 3.0f);
        source.meshes = {m_grid};
        source.materials = {{"paint"}};
        source.nodes = {{"body", {0, 0, 0}, {0, 0, 0, 1}, 0, {0}}};
        WriteData(kBody, tools::WriteMeshDatabase(source));
    }
    void TearDown() override {
        factory.EndLevelSceneBuilding();
        factory.SetSceneFlag(true);
        factory.SetSkinFlag(false);
        vantor::collada::CColladaFactory::setDefault(nullptr);
        SetEngineDevice(nullptr);
        DatabaseTest::TearDown();
    }

    // Whether the file still keeps any of its chunks of geometry bytes.
    static bool KeepsGeometryCopies(const CResFile& file) {
        const vantor::collada::SResFileImage& image = file.getImage();
        for (uint32_t j = 0; j < image.chunkCount; ++j) {
            if (image.segments[vantor::collada::SResFileImage::kFirstChunkSegment + j].data != nullptr) {
                return true;
            }
        }
        return false;
    }

    // The tree's first vertex as its mesh buffer holds it equals the grid's.
    void ExpectFirstVertexOfTheGrid(const Ptr<ISceneNode>& root) {
        ASSERT_NE(root, nullptr);
        const Ptr<ISceneNode> node = root->getSceneNodeFromType(vantor::collada::ESNT_COLLADA_MESH);
        auto* meshNode = dynamic_cast<vantor::collada::CMeshSceneNode*>(node.get());
        ASSERT_NE(meshNode, nullptr);
        const Ptr<vantor::scene::CMeshBuffer> buffer = meshNode->getColladaMesh()->getMeshBuffer(0);
        ASSERT_NE(buffer, nullptr);
        const vantor::video::SVertexStream* positions =
            buffer->getVertexStreams()->findStream(vantor::video::EVA_POSITION);
        ASSERT_NE(positions, nullptr);
        ASSERT_NE(positions->buffer->getClientData(), nullptr);
        float xyz[3];
        std::memcpy(xyz, positions->buffer->getClientData() + positions->offset, sizeof(xyz));
        EXPECT_FLOAT_EQ(xyz[0], m_grid.positions[0]);
        EXPECT_FLOAT_EQ(xyz[1], m_grid.positions[1]);
        EXPECT_FLOAT_EQ(xyz[2], m_grid.positions[2]);
    }

    CCustomColladaFactory& factory = CCustomColladaFactory::GetInstance();
    tools::SMeshSource m_grid;
};

TEST_F(ColladaSceneTest, TheSceneFlagPicksTheCacheVariantAndWhetherCopiesAreReleased) {
    const Ptr<ISceneNode> released = ConstructColladaScene(kBody, true, false);
    const Ptr<CResFile> variant0 = cache->find(kBody, 0);
    ASSERT_NE(variant0, nullptr);
    EXPECT_EQ(cache->find(kBody, 1), nullptr);
    EXPECT_FALSE(KeepsGeometryCopies(*variant0));
    // The tree keeps its vertices, and a later tree from the same released file builds as well.
    ExpectFirstVertexOfTheGrid(released);
    const Ptr<ISceneNode> again = ConstructColladaScene(kBody, true, false);
    ExpectFirstVertexOfTheGrid(again);
    EXPECT_NE(again, released);
    EXPECT_EQ(cache->find(kBody, 0), variant0);

    const Ptr<ISceneNode> kept = ConstructColladaScene(kBody, false, true);
    const Ptr<CResFile> variant1 = cache->find(kBody, 1);
    ASSERT_NE(variant1, nullptr);
    EXPECT_NE(variant1, variant0);
    EXPECT_TRUE(KeepsGeometryCopies(*variant1));
    ExpectFirstVertexOfTheGrid(kept);
    EXPECT_NE(kept, released);
    EXPECT_FALSE(factory.GetSceneFlag());
    EXPECT_TRUE(factory.GetSkinFlag());
}

TEST_F(ColladaSceneTest, WhileTheLevelHoldsTheSceneFlagFilesKeepTheirCopies) {
    factory.SetSceneFlag(true);
    factory.BeginLevelSceneBuilding();
    EXPECT_FALSE(factory.GetSceneFlag());
    const Ptr<ISceneNode> root = ConstructColladaScene(kBody, true, true);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(factory.GetSceneFlag());
    EXPECT_TRUE(factory.GetSkinFlag()); // the mesh flag is taken all the same
    EXPECT_EQ(cache->find(kBody, 0), nullptr);
    const Ptr<CResFile> file = cache->find(kBody, 1);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(KeepsGeometryCopies(*file));
    // A second hold changes nothing; letting go puts back the flag the first found.
    factory.BeginLevelSceneBuilding();
    factory.EndLevelSceneBuilding();
    EXPECT_TRUE(factory.GetSceneFlag());
    EXPECT_FALSE(factory.IsLevelSceneBuilding());
    factory.SetSceneFlag(false);
    factory.EndLevelSceneBuilding();
    EXPECT_FALSE(factory.GetSceneFlag());
}

TEST_F(ColladaSceneTest, AMissingFileGivesNothingAndAnUnattachedTreeIsTheCallersAlone) {
    EXPECT_EQ(ConstructColladaScene("missing.bdae", true, false), nullptr);
    EXPECT_EQ(cache->find("missing.bdae", 0), nullptr);
    EXPECT_EQ(cache->find("missing.bdae", 1), nullptr);
    EXPECT_EQ(ConstructColladaScene(nullptr, true, false), nullptr);

    Ptr<ISceneNode> root = ConstructColladaScene(kBody, true, false);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(root->getReferenceCount(), 1);
}

} // namespace
