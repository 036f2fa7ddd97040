// The unlock panel on Mesa (a 64 x 64 screen), over the results screen: the screen is dimmed outside the panel,
// and the unlocked weapon's model is drawn inside the preview rectangle, turning by itself from one frame to the
// next.
#include "HUD/CModelPreview.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CUnlockPanel.h"
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Scene/NodeSearch.h"
#include "Screens/CMatchResultsState.h"

#include "HudTestSupport.h"
#include "tests/src/Menu/MenuSceneGLTest.h"
#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWeaponTemplate = 10;

class UnlockPanelGLTest : public menutest::MenuSceneGLTest {
protected:
    void SetUp() override {
        MenuSceneGLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        level = std::make_unique<CLevel>();
        CObjectLibraryWriter library;
        library.AddTemplate(kWeaponTemplate).Add(CComponentBase{}, true);
        std::string bytes = library.Build();
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        ASSERT_EQ(level->GetObjectLibrary()->Load(stream), 0);
        CComponentMPUnlockTableWeapons weapons;
        weapons.weapons.resize(1);
        weapons.weapons[0].modelTemplateId = kWeaponTemplate;
        session.SetTableData(0, &weapons);
        CachePanelSheets();
    }
    void TearDown() override {
        level.reset();
        MenuSceneGLTest::TearDown();
    }

    // The panel's sheets without pictures (their frames draw nothing): layout A's frame-modules place the
    // preview over the middle of the screen.
    void CachePanelSheets() {
        tools::SpriteSheet panel;
        panel.images = {"panel.png"};
        panel.modules = {{0, 0, 20, 20}};
        for (int32_t frame = 0; frame <= CUnlockPanel::kLayoutBBackground; ++frame) {
            if (frame == CUnlockPanel::kLayoutAFrame || frame == CUnlockPanel::kLayoutBFrame) {
                panel.AddFrame({{0, 100, 60, 0},
                                {0, 400, 560, 0},
                                {0, 380, 100, 0},
                                {0, 380, 160, 0},
                                {0, 250, 150, 0},
                                {0, 690, 470, 0},
                                {0, 380, 520, 0}});
            } else {
                panel.AddFrame({{0, 0, 0, 0}});
            }
        }
        tools::SpriteSheet icons;
        icons.images = {"icons.png"};
        icons.modules = {{0, 0, 16, 16}};
        for (int32_t frame = 0; frame < 22; ++frame) {
            icons.AddFrame({{0, 0, 0, 0}});
        }
        for (const auto& [name, sheet] : {std::pair{CUnlockPanel::kPanelSheet, &panel},
                                           std::pair{CUnlockPanel::kIconSheet, &icons}}) {
            auto sprite = std::make_unique<CSprite>();
            ASSERT_TRUE(sprite->Load(ReadBytes(tools::WriteSpriteSheet(*sheet)).get()));
            sprites.AdoptSprite(name, std::move(sprite));
        }
        CacheNew<RecordingFont>(sprites, "font_sm");
    }

    // A red square one unit wide, upright and turned 45 degrees about the vertical axis: a turn about that axis
    // changes how wide it looks.
    vantor::Ptr<vantor::scene::ISceneNode> TurnedSquare() {
        const float c = 0.5f * std::cos(0.785398f);
        const std::vector<float> corners = {-c, -c, -0.5f, c, c, -0.5f, c, c, 0.5f, -c, -c, 0.5f};
        std::vector<float> positions;
        for (const int corner : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}) {
            positions.insert(positions.end(), corners.begin() + corner * 3, corners.begin() + corner * 3 + 3);
        }
        return addMesh(positions, 0xFF0000FFu);
    }

    // The red pixels inside the rectangle.
    std::vector<bool> RedInside(const CButton::Rect& rect) {
        std::vector<bool> red;
        for (int y = rect.y0; y < rect.y1; ++y) {
            for (int x = rect.x0; x < rect.x1; ++x) {
                const uint32_t pixel = pixelAt(x, y);
                red.push_back(channel(pixel, 0) > 200 && channel(pixel, 1) < 60 && channel(pixel, 2) < 60);
            }
        }
        return red;
    }

    std::unique_ptr<CLevel> level;
    GameMpManager session;
    LevelTextHost host;
    CSpriteManager sprites;
};

TEST_P(UnlockPanelGLTest, TheResultsAreDimmedAroundTheTurningWeaponModel) {
    CMatchResultsState results({{UnlockableItem::KIND_PRIMARY_WEAPON, 0}});
    results.Enter();
    const CUnlockPanel* panel = results.GetUnlockPanel();
    ASSERT_NE(panel, nullptr);
    CModelPreview* preview = panel->GetPreview();
    ASSERT_TRUE(preview->IsEnabled());
    ASSERT_NE(preview->GetModel(), nullptr);
    // The library's template has no scene of its own: the test gives the model its shape, hidden and never
    // culled, as the preview keeps a model's scene.
    const vantor::Ptr<vantor::scene::ISceneNode> node = TurnedSquare();
    const_cast<CGameObject*>(preview->GetModel())->AttachSceneNode(node);
    ForEachNodeInTree(0, node.get());
    node->setVisible(false);
    const CButton::Rect rect = preview->GetTouchRect();
    ASSERT_LT(rect.x0 + 8, rect.x1);
    ASSERT_LT(rect.y0 + 8, rect.y1);

    driver->setClearColor(vantor::video::SColor(0xFFFFFFFF));
    clear();
    results.Paint();
    ASSERT_EQ(functions().getError(), static_cast<GLenum>(GL_NO_ERROR));
    // Two-thirds black over white outside the panel.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{kScreenSize - 2, kScreenSize - 2}}) {
        const uint32_t pixel = pixelAt(x, y);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(channel(pixel, c), 255 - 0xAA, 2) << x << ", " << y;
        }
    }
    const std::vector<bool> first = RedInside(rect);
    const auto count = [](const std::vector<bool>& red) { return std::count(red.begin(), red.end(), true); };
    EXPECT_GT(count(first), 10) << "the model is drawn in the preview rectangle";
    EXPECT_FALSE(node->isVisible()) << "the model shows only in the preview's own draw";

    // 500 ms of the slow turn (10 degrees) later the picture differs.
    preview->Turn(500);
    clear();
    results.Paint();
    const std::vector<bool> later = RedInside(rect);
    EXPECT_GT(count(later), 10);
    EXPECT_NE(first, later);
    EXPECT_EQ(manager->getActiveCamera(), camera) << "the scene's camera is back";
}

INSTANTIATE_TEST_SUITE_P(ES2, UnlockPanelGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
