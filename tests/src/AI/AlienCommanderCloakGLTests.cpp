// The alien commander's cloak drawn by the game's frame onto a Mesa context and read back: cloaked, its pixels come
// from the screen copy (the effect shows the copy mirrored left to right), so they differ both from the frame with
// its own look and from the frame without it.
#include "AI/CAlienCommanderAIComponent.h"

#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Objects/CGameObject.h"
#include "Objects/MeshNodeTypes.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Render/CPostEffectManager.h"
#include "Scene/TGameData.h"

#include "tests/src/Render/PostEffectsBundle.h"
#include "tests/src/Render/PostEffectsHost.h"
#include "tests/src/Render/SceneGLTest.h"
#include "tools/bdae/AlienCommanderEffects.h"
#include "tools/objects/AlienCommanderTemplates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using vantor::Ptr;

// The post effects' bundle and the commander's invisibility effects with their sources.
void WriteCommanderBundle(const std::filesystem::path& bundle) {
    vesk::test::writePostEffectsBundle(bundle);
    std::ofstream(bundle / CAlienCommanderAIComponent::kEffectFile, std::ios::binary)
        << tools::WriteAlienCommanderEffects();
    for (const auto& [name, text] : tools::AlienCommanderEffectSources()) {
        std::ofstream(bundle / name, std::ios::binary) << text;
    }
}

// A mesh node ("daem"), as the commander's models hold them.
class BodyNode : public vantor::scene::CMeshSceneNode {
public:
    explicit BodyNode(const Ptr<vantor::scene::IMesh>& mesh) : CMeshSceneNode(mesh, 1) {}
    uint32_t getType() const override { return kNodeTypeMesh; }
};

class AlienCommanderCloakGLTest : public vesk::test::SceneGLTest {
protected:
    void SetUp() override {
        setUpScene(WriteCommanderBundle);
        if (IsSkipped()) {
            return;
        }
        if (fixedFunction()) {
            GTEST_SKIP() << "the screen copy is sampled by a GLSL program";
        }
        SetEngineDevice(device);
        postEffects = std::make_unique<CPostEffectManager>();
        postEffects->Setup(manager.get(), 64, 64);
        host.postEffects = postEffects.get();
    }
    void TearDown() override {
        commander.reset();
        host.postEffects = nullptr;
        postEffects.reset();
        SetEngineDevice(nullptr);
        SceneGLTest::TearDown();
    }

    vesk::test::PostEffectsHost host;
    std::unique_ptr<CPostEffectManager> postEffects;
    GlobalEventManager global;
    // The game data of the commander's body, as a level's model nodes carry it.
    TGameData bodyData;
    std::unique_ptr<CGameObject> commander;
    CComponentAlienCommanderAI data = tools::AlienCommanderData({});
};

TEST_P(AlienCommanderCloakGLTest, CloakedItsPixelsComeFromTheScreenCopy) {
    // A wall behind in four quarters as the camera sees them (its left is +x): red top left, green top right, blue
    // bottom left, white bottom right.
    const uint32_t colours[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
    addQuarteredWall(colours, 20);
    // The points inside the commander's body (a cube 4 wide at depth 10: pixels 24 to 40 of 64), one per quarter.
    const int inside[4][2] = {{28, 28}, {36, 28}, {28, 36}, {36, 36}};
    drawFrame();
    uint32_t without[4];
    for (int i = 0; i < 4; ++i) {
        without[i] = pixelAt(inside[i][0], inside[i][1]);
    }

    constexpr uint32_t kBody = vantor::testing::rgb(255, 0, 255);
    commander = std::make_unique<CGameObject>(9);
    const Ptr<vantor::scene::CMesh> mesh = makeMesh(cube(2, 10), kBody);
    const Ptr<vantor::video::CMaterial> own = mesh->getMaterial(0);
    const Ptr<vantor::scene::ISceneNode> body(new BodyNode(mesh));
    body->setGameData(&bodyData);
    manager->GetGlobalRoot()->addChild(body);
    commander->AttachSceneNode(body);
    auto* component = new CAlienCommanderAIComponent(commander.get());
    component->SetData(&data);
    component->CreateData(nullptr);
    commander->AddComponent(component);
    ASSERT_EQ(component->GetInvisibleNodes().size(), 1u);

    drawFrame();
    uint32_t visible[4];
    for (int i = 0; i < 4; ++i) {
        visible[i] = pixelAt(inside[i][0], inside[i][1]);
        EXPECT_EQ(visible[i], kBody) << i;
    }

    component->ApplyInvisibleMaterials();
    drawFrame();
    const auto* flags = static_cast<const TGameData*>(body->getGameData());
    ASSERT_NE(flags, nullptr);
    EXPECT_NE(flags->flags & TGameData::SCREEN_COPY, 0u) << "drawn among the nodes that read the copy";
    for (int i = 0; i < 4; ++i) {
        const uint32_t cloaked = pixelAt(inside[i][0], inside[i][1]);
        EXPECT_NE(cloaked, visible[i]) << i;
        EXPECT_NE(cloaked, without[i]) << i;
        // The copy's pixel on the other side of the screen's middle.
        const int row = i / 2;
        const int column = i % 2;
        EXPECT_EQ(cloaked, colours[row][1 - column]) << i;
    }

    // Its own look comes back when the commander goes.
    commander.reset();
    EXPECT_EQ(mesh->getMaterial(0), own);
}

INSTANTIATE_TEST_SUITE_P(ES, AlienCommanderCloakGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
