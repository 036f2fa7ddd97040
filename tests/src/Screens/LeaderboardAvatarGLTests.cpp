// A ranking row's fetched avatar on Mesa: the account's Base64 PNG becomes the row's texture through the
// leaderboard's fetch, and the table draws the picture's colour inside the row's picture cell, and only there.
#include "BKXPlayer/src/Online/Base64.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CMenuTable.h"
#include "Multiplayer/CKelvo.h"
#include "Screens/RankingAvatarFetch.h"
#include "tests/src/Menu/MenuSceneGLTest.h"
#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/menus/CMenusWriter.h"
#include "tools/vantor/PngFileWriter.h"

#include "vantor/io/CMemoryReadFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace leaderboardgltest {
namespace {

constexpr const char* kMenuSpriteName = "menu_elements_vesk3.bsprite";
constexpr int32_t kMenuSpriteId = 2;
constexpr int32_t kTableId = 30;
constexpr int32_t kNameColumn = 1;
// Column 0 is 8 units (16 pixels) wide, column 1 (names and pictures) 16 units.
constexpr int kPictureLeft = 16;
constexpr int kPictureRight = 48;
constexpr int kRowHeight = 32;

// The account answers the user and avatar requests at once with a blue 2 x 2 PNG.
class PictureAccount : public CKelvo {
public:
    bool RequestUserByName(const std::string&) override { return true; }
    bool RequestUserAvatar(int32_t) override { return true; }
    std::string lastAvatarReply() const override { return reply; }
    void Answer() {
        if (state() == kStateUserRecordSent || state() == kStateAvatarSent) {
            SetState(state() + 1, nextState());
        }
    }
    std::string reply;
};

// Layout frame 0 places the 1 x 1 visual and marks the table rectangle (0, 0) to (63, 63); frame 1 is the row
// (64 x 32), frame 2 the 16 x 24 icon that every animation, the loading one too, shows.
tools::SpriteSheet TableSheet() {
    tools::SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 1, 1}, {0, 0, 64, kRowHeight}, {0, 0, 16, 24}};
    sheet.AddFrame({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 63, 63, 0}});
    sheet.AddFrame({{1, 0, 0, 0}});
    sheet.AddFrame({{2, 0, 0, 0}});
    for (int animation = 0; animation <= CRankingAvatarFetch::kLoadingIcon; ++animation) {
        sheet.AddAnimation({{2, 1, 0, 0, 0}});
    }
    return sheet;
}

class LeaderboardAvatarGLTest : public menutest::MenuSceneGLTest {
protected:
    void SetUp() override {
        MenuSceneGLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const std::string bytes = tools::WriteSpriteSheet(TableSheet());
        const vantor::Ptr<vantor::io::IReadFile> file =
            vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "sheet", false);
        auto sheet = std::make_unique<CSprite>();
        ASSERT_TRUE(sheet->Load(file.get()));
        sprites.AdoptSprite(kMenuSpriteName, std::move(sheet));

        CTemplateMenuTable record;
        record.fonts.fonts = {{0}, {1}};
        record.sprites.value1 = kMenuSpriteId;
        record.sprites.value2 = kMenuSpriteId;
        CContainerColumn rank;
        rank.values = {8, 0, 0, 0, kMenuSpriteId, -1};
        CContainerColumn name;
        name.values = {16, 0, 0, 0, kMenuSpriteId, -1};
        record.columns.columns = {rank, name};
        record.rowFrame = 1;
        record.clipStartModule = 1;
        record.clipEndModule = 2;
        record.id = kTableId;
        record.parentId = 1;
        CMenusWriter writer;
        writer.AddScreen(1);
        writer.AddWidget(CMenuTable::kKind, record);
        LoadMenus(writer.Build());
        table = dynamic_cast<CMenuTable*>(menus->FindWidget(kTableId));
        ASSERT_NE(table, nullptr);
        table->PostLoad();
        table->SetVisible(true);
    }

    // Pixels of the first row with the PNG's blue: inside the picture cell, and outside it.
    std::pair<int, int> BluePixels() {
        clear();
        // The menus draw in the driver's 2D pass, flushed at its end.
        driver->beginScene2D();
        table->Draw();
        driver->endScene2D();
        EXPECT_EQ(functions().getError(), static_cast<GLenum>(GL_NO_ERROR));
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < kRowHeight; ++y) {
            for (int x = 0; x < kScreenSize; ++x) {
                if (pixelAt(x, y) == vantor::testing::rgb(0, 0, 255)) {
                    (x >= kPictureLeft && x < kPictureRight ? inside : outside) += 1;
                }
            }
        }
        return {inside, outside};
    }

    CSpriteManager sprites;
    CMenuTable* table = nullptr;
};

TEST_P(LeaderboardAvatarGLTest, AFetchedAvatarShowsItsColourInsideTheRowsPictureCell) {
    ASSERT_EQ(table->GetRowHeight(), kRowHeight);
    const tools::PngFileWriter png(2, 2, 2, 8, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255});
    PictureAccount account;
    account.reply = "|" + Base64Encode(png.write());
    CRankingAvatarFetch avatars("avatar");
    avatars.Restart(&account);
    table->SetRowCount(1);
    avatars.ShowInCell(*table, 0, kNameColumn, 0);
    EXPECT_EQ(BluePixels().first, 0) << "the loading icon before the avatar came";

    const std::vector<std::string> names = {"p0"};
    for (int frame = 0; frame < 5 && !avatars.IsDone(); ++frame) {
        avatars.Step(account, names);
        account.Answer();
    }
    ASSERT_EQ(avatars.GetFetchedCount(), 1);
    ASSERT_NE(avatars.GetAvatar(0), nullptr);
    avatars.ShowInCell(*table, 0, kNameColumn, 0);
    const auto [inside, outside] = BluePixels();
    EXPECT_GE(inside, 16 * 24 / 2) << "the avatar fills the cell's 16 x 24 picture";
    EXPECT_EQ(outside, 0);
    avatars.Release(table, kNameColumn);
}

INSTANTIATE_TEST_SUITE_P(ES2, LeaderboardAvatarGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2));

} // namespace
} // namespace leaderboardgltest
