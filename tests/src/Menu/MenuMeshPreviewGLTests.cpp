// A mesh preview on Mesa: the shown object stands on the ground plane where the menu camera sees the
// preview's layout point, and is drawn there.
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CMenuMeshPreview.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Scene/NodeSearch.h"

#include "MenuSceneGLTest.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/menus/CMenusWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"


#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kScreenId = 1;
constexpr int32_t kPreviewId = 80;
constexpr int32_t kSpriteId = 2;
constexpr const char* kSpriteName = "menu_elements_vesk3.bsprite";
// The layout point of the preview, in pixels of the 64 x 64 target.
constexpr int kPointX = 16;
// The point (16, 40) is away from the target's centre at (32, 32), so an object drawn in the
// middle of the picture would not pass.
constexpr int kPointY = 40;

class MeshPreviewGLTest : public menutest::MenuSceneGLTest {
protected:
    void SetUp() override {
        MenuSceneGLTest::SetUp();
        // A skip in the base class ends just the base SetUp. Without this check the code below
        // would run with the fixture half prepared.
        if (IsSkipped()) {
            return;
        }
        UseLayoutSheet();
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        CTemplateMenuMeshPreview record;
        record.spriteId = kSpriteId;
        record.meshes.templateIds.push_back({10});
        record.visible = true;
        record.enabled = true;
        record.id = kPreviewId;
        record.parentId = kScreenId;
        writer.AddWidget(CMenuMeshPreview::kKind, record);
        LoadMenus(writer.Build());
        CObjectLibraryWriter library;
        library.AddTemplate(10);
        // The library holds template 10, the one the record names. It is set before PostLoad so
        // that the preview can build its object from it.
        menus->SetObjectLibrary(library.BuildManager());
        preview = static_cast<CMenuMeshPreview*>(menus->FindWidget(kPreviewId));
        ASSERT_NE(preview, nullptr);
        preview->PostLoad();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            // The sprite manager is a member and outlives TearDown. The menus go first, then the
            // sheet lets go of its textures, and both happen before the base class takes down what
            // it set up.
            menus.reset();
            if (CSprite* sheet = sprites.GetSprite(kSpriteName)) {
                sheet->SetTextures({});
            }
        }
        MenuSceneGLTest::TearDown();
    }

    // Layout frame 0: frame-module 0 at the layout point.
    void UseLayoutSheet() {
        tools::SpriteSheet sheet;
        sheet.images = {"menu.png"};
        sheet.modules = {{0, 0, 1, 1}};
        sheet.AddFrame({{0, kPointX, kPointY, 0}});
        auto sprite = std::make_unique<CSprite>();
        ASSERT_TRUE(sprite->Load(ReadBytes(tools::WriteSpriteSheet(sheet)).get()));
        sprites.AdoptSprite(kSpriteName, std::move(sprite));
    }

    // A flat red square one unit wide, upright in the x-z plane (facing the menu camera, which looks along +y).
    vantor::Ptr<vantor::scene::ISceneNode> UprightSquare() {
        std::vector<float> positions = square(0.5f, 0.0f);
        // Each vertex is three floats. Swapping y and z stands the square up: a corner at (0.5,
        // -0.5, 0) becomes (0.5, 0, -0.5).
        for (size_t v = 0; v < positions.size(); v += 3) {
            std::swap(positions[v + 1], positions[v + 2]);
        }
        return addMesh(positions, 0xFF0000FFu);
    }

    CSpriteManager sprites;
    CMenuMeshPreview* preview = nullptr;
};

TEST_P(MeshPreviewGLTest, TheShownObjectIsDrawnAtItsLayoutPoint) {
    CGameObject* object = preview->GetObjects().at(0);
    ASSERT_NE(object, nullptr);
    const vantor::Ptr<vantor::scene::ISceneNode> node = UprightSquare();
    object->AttachSceneNode(node);
    ForEachNodeInTree(0, node.get());
    // The node starts hidden, so that the first draw shows the preview does not reveal an object
    // by itself. The SetDisplayMesh command later has to make it visible.
    node->setVisible(false);

    clear();
    preview->Draw();
    EXPECT_EQ(pixelAt(kPointX, kPointY), kBlack) << "nothing is shown before a script picks an object";

    preview->OnCommand("SetDisplayMesh 0", 0);
    clear();
    preview->Draw();
    ASSERT_EQ(functions().getError(), static_cast<GLenum>(GL_NO_ERROR));
    // Choosing an object leaves it without a position; the draw call works out the ground point
    // and places the object before drawing it, so one call is enough for the red pixel below.
    EXPECT_TRUE(preview->IsPositioned());
    EXPECT_NEAR(preview->GetGroundPoint().Y, 0.0f, 1e-4f);
    EXPECT_NEAR(object->GetPosition().Y, 0.0f, 1e-4f);
    EXPECT_EQ(pixelAt(kPointX, kPointY), kRed);
    // Sixteen pixels away along either axis the picture must still be black, which shows that the
    // square is small and stands at the point instead of filling the target.
    EXPECT_EQ(pixelAt(kPointX + 16, kPointY), kBlack);
    EXPECT_EQ(pixelAt(kPointX, kPointY - 16), kBlack);
    // Drawing the preview uses the menu camera, so Draw has to put the previous one back.
    EXPECT_EQ(manager->getActiveCamera(), camera) << "the game's camera is back";
}

INSTANTIATE_TEST_SUITE_P(ES2, MeshPreviewGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
