// The sweep selector: taps and drags slide to the neighbours round the circular list, a release off centre
// always finishes the slide, a drag past the window changes option while down; pictures and captions
// follow the unlock tables, and caption texts are formats that only the checked formatter fills.
#include "Menu/CMenuSweep.h"

#include "HUD/SpriteClipRect.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"

#include "MenuWidgetTestSupport.h"
#include "tests/src/Game/SandboxGameFixture.h"
#include "tools/strtab/StringTableWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

// The record's script names its hook Obj40_OnSelChanged, so this id and the number in that
// function name have to change together.
constexpr int32_t kSweepId = 40;
// The menus' sprite 2, which the widget tests cache the sheet as.
constexpr int32_t kSheetSpriteId = 2;
// One past the four picture frames, so a locked result can't be mistaken for a picture.
constexpr int32_t kLockedFrame = 5;
constexpr int32_t kWindowLeft = 100;
constexpr int32_t kWindowWidth = 200;
constexpr float kWindowY = 100.0f;
// The window runs from x 100 to 300, so its middle is 200 and these two points lie 50 pixels to
// either side of it.
constexpr float kLeftHalfX = 150.0f;
constexpr float kRightHalfX = 250.0f;

// Layout frame 0 places the 200 x 100 window at (100, 50); frames 1 to 4 are the pictures, 5 the locked one.
SpriteSheet SweepSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 1, 1}, {0, 0, 200, 100}};
    sheet.AddFrame({{1, 100, 50, 0}, {0, 10, 10, 0}, {0, 20, 80, 0}});
    // The pictures are a one-pixel module at offset (0, 0), so the left edge of a recorded draw is
    // the very x at which the sweep placed the picture.
    for (int frame = 1; frame <= 5; ++frame) {
        sheet.AddFrame({{0, 0, 0, 0}});
    }
    return sheet;
}

CTemplateMenuSweep SweepRecord(int32_t category) {
    CTemplateMenuSweep record;
    record.fonts.fonts = {{0}};
    record.sprites.value1 = kSheetSpriteId;
    record.sprites.value2 = kSheetSpriteId;
    // Option n shows entry n of this list, which holds frame n + 1: option 2 gives frame 3.
    record.pictures.frames = {{1}, {2}, {3}, {4}};
    record.captions.value = 2;
    record.id = kSweepId;
    record.parentId = 1;
    record.titleModule = 1;
    record.soundName = "click";
    record.lockedFrame = kLockedFrame;
    record.category = category;
    record.speed = 0.5f;
    record.initialOption = 0;
    record.script = "function Obj40_OnSelChanged() changes = (changes or 0) + 1 end";
    return record;
}

// Weapons of the primary table: all unlocked at level 0, six of them for four pictures.
void HandOverWeapons(GameMpManager& multiplayer, size_t count) {
    CComponentMPUnlockTableWeapons weapons;
    weapons.weapons.resize(count);
    // Table 0 is the one a sweep of category 0 consults, as table 4 serves category 4 in the
    // caption tests.
    multiplayer.SetTableData(0, &weapons);
}

class MenuSweepTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(SweepSheet());
    }

    CMenuSweep* LoadSweep(const CTemplateMenuSweep& record = SweepRecord(0)) {
        return LoadWidget<CMenuSweep>(record);
    }

    // Frames of 16 ms until the slide rests.
    static void Settle(CMenuSweep& sweep) {
        // The limit of 60 frames makes a slide that never rests fail the caller's checks instead
        // of hanging the test. A held drag keeps the loop going even at offset 0; with neither a
        // drag nor an offset, no update runs at all.
        for (int frame = 0; frame < 60 && (sweep.GetOffset() != 0 || sweep.IsDragging()); ++frame) {
            sweep.Update(16);
        }
    }
};

TEST_F(MenuSweepTest, ATapSlidesToTheNeighbourOfItsHalfRoundTheList) {
    const struct {
        const char* name;
        int32_t start;
        float x;
        int32_t option;
    } cases[] = {
        {"right half: next", 1, kRightHalfX, 2},
        {"left half: previous", 1, kLeftHalfX, 0},
        {"previous of the first is the last", 0, kLeftHalfX, 3},
        {"next of the last is the first", 3, kRightHalfX, 0},
        {"a 9 pixel wobble is still a tap", 1, kRightHalfX + 9.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuSweep* sweep = LoadSweep();
        ASSERT_NE(sweep, nullptr);
        sweep->SetCurrent(c.start);
        // Sounds pile up from case to case, so the list is emptied to leave only what this tap
        // plays.
        sounds.played.clear();
        // Only the wobble case differs here: its x is 259, so the press lands at 250 and the move
        // and release come 9 pixels further on. The other cases press and release at one point.
        sweep->OnTouchBegan(c.x > kRightHalfX ? kRightHalfX : c.x, kWindowY);
        sweep->OnTouchMoved(c.x, kWindowY);
        sweep->OnTouchEnded(c.x, kWindowY);
        EXPECT_EQ(sounds.played, std::vector<std::string>{"4"}) << "the sound plays at the release";
        // SetCurrent has already chosen the starting option, so a count of 0 also shows that
        // setting an option directly doesn't run the hook. The count has to start afresh with each
        // sweep loaded, or later cases would see the earlier changes.
        EXPECT_EQ(LuaNumber("changes"), 0) << "the hook waits for the slide";
        Settle(*sweep);
        EXPECT_EQ(sweep->GetCurrent(), c.option);
        EXPECT_EQ(sweep->GetOffset(), 0);
        EXPECT_EQ(LuaNumber("changes"), 1);
    }
}

TEST_F(MenuSweepTest, AReleaseOffCentreAlwaysFinishesTheSlide) {
    CMenuSweep* sweep = LoadSweep();
    ASSERT_NE(sweep, nullptr);
    sweep->SetCurrent(1);
    sweep->OnTouchBegan(200.0f, kWindowY);
    sweep->OnTouchMoved(230.0f, kWindowY);
    sweep->Update(16);
    // The whole distance counts, 230 - 200 = 30, with nothing taken off for the wobble that a tap
    // is allowed.
    EXPECT_EQ(sweep->GetOffset(), 30);
    sweep->OnTouchEnded(230.0f, kWindowY);
    // The slide goes on in the direction of the drag, so the offset climbs from 30 and drops to 0
    // only when the previous option takes over. Any smaller value other than 0 would mean that the
    // picture turned back.
    int32_t last = sweep->GetOffset();
    while (sweep->GetOffset() != 0) {
        sweep->Update(16);
        if (sweep->GetOffset() != 0) {
            EXPECT_GT(sweep->GetOffset(), last) << "no snap back";
            last = sweep->GetOffset();
        }
    }
    EXPECT_EQ(sweep->GetCurrent(), 0);
}

TEST_F(MenuSweepTest, ADragPastTheWindowChangesOptionWhileDown) {
    CMenuSweep* sweep = LoadSweep();
    ASSERT_NE(sweep, nullptr);
    sweep->SetCurrent(1);
    sweep->OnTouchBegan(110.0f, kWindowY);
    // The finger travels from 110 to -110, which is 220 to the left. The first 200, one window
    // width, turn option 1 into option 2, and the remaining 20 stay as the new option's offset of
    // -20.
    sweep->OnTouchMoved(110.0f - kWindowWidth - 20.0f, kWindowY);
    sweep->Update(16);
    EXPECT_TRUE(sweep->IsDragging());
    EXPECT_EQ(sweep->GetCurrent(), 2);
    EXPECT_EQ(sweep->GetOffset(), -20);
    EXPECT_EQ(LuaNumber("changes"), 1);
}

TEST_F(MenuSweepTest, PicturesFollowTheUnlocksAndNeverReadPastTheList) {
    CMenuSweep* sweep = LoadSweep();
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->PictureOf(0), kLockedFrame) << "no multiplayer manager: nothing is unlocked";
    // The sweep is never handed this manager; it finds it once the object exists. The check for no
    // manager therefore has to come before this declaration.
    GameMpManager multiplayer;
    HandOverWeapons(multiplayer, 6);
    EXPECT_EQ(sweep->PictureOf(2), 3);
    EXPECT_EQ(sweep->PictureOf(5), -1) << "unlocked, but past the four pictures";
    // Option 6 is past the pictures as well, yet gives the locked frame and not -1, so the lock is
    // decided before the picture list is looked at.
    EXPECT_EQ(sweep->PictureOf(6), kLockedFrame) << "past the table";
}

TEST_F(MenuSweepTest, TheNeighbourIsDrawnBesideTheSlidingOptionInsideTheWindow) {
    RecordDraws();
    CTemplateMenuSweep record = SweepRecord(0);
    // The margin narrows the clip on both sides, from 100 to 300 down to 110 to 290, while the
    // neighbour still stands a full 200 pixels away.
    record.margin = 10;
    CMenuSweep* sweep = LoadSweep(record);
    ASSERT_NE(sweep, nullptr);
    GameMpManager multiplayer;
    // Four weapons open all four options, so both the current option and its neighbour draw their
    // own pictures.
    HandOverWeapons(multiplayer, 4);
    sweep->SetCurrent(1);
    sweep->OnTouchBegan(200.0f, kWindowY);
    sweep->OnTouchMoved(250.0f, kWindowY);
    sweep->Update(16);
    // No update follows the release, so the slide is still at 50 when it is drawn.
    sweep->OnTouchEnded(250.0f, kWindowY);
    auto& draws = device->recorder->draws;
    draws.clear();
    sweep->Draw();
    const int32_t ox = sweep->GetVisual()->GetOffsetX();
    std::vector<int> lefts;
    for (const auto& draw : draws) {
        lefts.push_back(static_cast<int>(draw.destination.UpperLeftCorner.X));
        ASSERT_TRUE(draw.clip.has_value());
        EXPECT_EQ(draw.clip->UpperLeftCorner.X, kWindowLeft + 10);
        EXPECT_EQ(draw.clip->LowerRightCorner.X, kWindowLeft + kWindowWidth - 10);
    }
    // Option 1 moved 50 to the right, option 0 coming in from the left (the visual has no frame).
    EXPECT_EQ(lefts, (std::vector<int>{ox + 50, ox + 50 - kWindowWidth}));
    // The clip rectangle is shared by all sprite drawing, so one left at the window would cut off
    // whatever is drawn next.
    EXPECT_EQ(SpriteClipRect.left, 0) << "the whole screen again";
}

TEST_F(MenuSweepTest, ARecordWithoutAFontIsRefused) {
    CTemplateMenuSweep record = SweepRecord(0);
    // The record otherwise equals the one that the other tests load, so the missing font alone
    // accounts for the refusal.
    record.fonts.fonts.clear();
    EXPECT_EQ(LoadSweep(record), nullptr);
}

// Captions need the string table of a started game.
class MenuSweepCaptionTest : public gametest::SandboxGameTest {
protected:
    void SetUp() override {
        SandboxGameTest::SetUp();
        // The size makes 1244 the last valid index. That text has no key in the list below, so the
        // sweep can reach it only by its number.
        std::vector<std::string> texts(1245, "");
        texts[0] = "Unlocks at level %d";
        // Only the %d may be filled. Given to printf with just a number, %s would read a pointer
        // that was never passed and %n would write through one, so both must come out as plain
        // characters.
        texts[1] = "%s%n%d";
        texts[2] = "+%.0f%% armour";
        texts[3] = "Rifle %s";
        texts[1244] = "Prestige only";
        const tools::StringTableFiles table =
            tools::WriteStringTable(texts, {"STR_LOCKED", "STR_CHAIN", "STR_PERK", "STR_RIFLE"});
        // The files have to be in place before the language table is loaded, since that is when
        // they are read.
        sandbox.Write("Vesk3.app/MAIN_NAMES.bin", table.texts);
        sandbox.Write("Vesk3.app/MAIN_NAMES.off", table.offsets);
        sandbox.Write("Vesk3.app/MAIN_map.bin", table.keys);
        game->Startup(*device);
        game->LoadLanguageTable("MAIN", true, false);
        ASSERT_EQ(game->GetStringByKey("STR_RIFLE"), 3);
        CComponentMPUnlockTablePerks perks;
        // With five perks the last three are options 2 to 4, which leaves option 1 as the locked
        // perk that names its level.
        perks.perks.resize(5);
        for (CContainerPerk& perk : perks.perks) {
            perk.requiredLevel = 10;
        }
        perks.perks[0].requiredLevel = 0;
        perks.perks[0].perkId = 7;
        // This level must not appear in a caption: perk 2 is among the last three, so it shows the
        // prestige text and not "Unlocks at level 6".
        perks.perks[2].requiredLevel = 6;
        // The started game has its multiplayer manager.
        multiplayer = GameMpManager::Get();
        ASSERT_NE(multiplayer, nullptr);
        multiplayer->SetTableData(4, &perks);
        // The value is stored under the perk's id, 7, and not its place in the table, 0. The
        // caption's %.0f turns 25.0 into 25 and its %% into a single percent sign.
        multiplayer->SetPerkValue(7, 25.0f);
    }

    // A sweep of the category whose options 0 to 4 have the caption.
    std::unique_ptr<CMenuSweep> Sweep(int32_t category, const char* captionKey) {
        CTemplateMenuSweep record = SweepRecord(category);
        record.parentId = -1;
        record.script = "";
        record.lockedKey = "STR_LOCKED";
        // Five captions make option 5 the first one past the list.
        record.captions.strings.assign(5, {captionKey});
        auto sweep = std::make_unique<CMenuSweep>();
        // The sweep is built by hand, without a menu around it, so the template must be applied
        // before PostLoad. It takes ownership of its own copy of the record.
        sweep->ApplyTemplate(std::make_unique<CTemplateMenuSweep>(record));
        sweep->PostLoad();
        return sweep;
    }

    GameMpManager* multiplayer = nullptr;
};

TEST_F(MenuSweepCaptionTest, CaptionsAreFormattedByCategoryAndLock) {
    const struct {
        const char* name;
        int32_t category;
        const char* key;
        int32_t option;
        std::string caption;
    } cases[] = {
        {"an unlocked perk shows its value", 4, "STR_PERK", 0, "+25% armour"},
        {"a locked perk names its level", 4, "STR_PERK", 1, "Unlocks at level 10"},
        {"a locked perk among the last three", 4, "STR_PERK", 2, "Prestige only"},
        {"the last perk", 4, "STR_PERK", 4, "Prestige only"},
        {"a kill chain caption fills only its number", 5, "STR_CHAIN", 0, "%s%n3"},
        {"a weapon's caption stands as it is", 0, "STR_RIFLE", 0, "Rifle %s"},
        {"past the weapons table", 0, "STR_RIFLE", 1, "Unlocks at level 0"},
        {"past the captions", 4, "STR_PERK", 5, ""},
    };
    multiplayer->SetUnlockProgress(5, 0);
    // A single weapon leaves option 0 open and puts option 1 past the table, where the sweep
    // counts as locked and names level 0.
    HandOverWeapons(*multiplayer, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMenuSweep> sweep = Sweep(c.category, c.key);
        EXPECT_EQ(sweep->CaptionOf(c.option), c.caption);
    }
    // Category 5 asks the perk table too: its perk 0 is open at level 0.
    EXPECT_EQ(Sweep(5, "STR_CHAIN")->CaptionOf(1), "Unlocks at level 10");
}

} // namespace
} // namespace menutest
