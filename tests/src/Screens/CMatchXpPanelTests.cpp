// The XP tab of a match's results: the XP bar of a total between its level's thresholds, the team bonus lines,
// the loadout icons with their ids checked against the tables, and the texts it paints (earned XP never below
// 0, data texts formatted only as numbers).
#include "Screens/CMatchXpPanel.h"

#include "Game/GameFonts.h"
#include "HUD/CFont.h"
#include "HUD/CSpriteManager.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/RankingSession.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include "tools/strtab/StringTableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A font that keeps the texts drawn with it.
class TextRecordingFont : public CFont {
public:
    // Texts arrive here after the panel has formatted them, so the tests compare what a player
    // would read. The position, anchor and fade are dropped, and two fonts with the same texts
    // cannot be told apart by them.
    uint32_t DrawString(const char* text, int /*x*/, int /*y*/, int /*anchor*/, int /*alpha*/, int /*first*/,
                        int /*end*/, const char* /*caret*/, bool /*fade*/) override {
        texts.emplace_back(text);
        return 0;
    }
    int GetLineHeight() const override { return 10; }
    std::vector<std::string> texts;
};

class MatchXpPanelTest : public testing::Test {
protected:
    void SetUp() override {
        game.Stack().PushState(new CountingState(nullptr, StateTypeId::kMatchResults));
        // Levels from 100, 200 and 400 XP.
        levels.levels = {{100}, {200}, {400}};
        session.SetManagerData(2584, CComponentMPLevelXPTable::kTypeId, &levels);
        gains.xp[CMatchXpPanel::kWinGainEntry] = 50;
        gains.xp[CMatchXpPanel::kBestOfWinnersGainEntry] = 30;
        gains.xp[CMatchXpPanel::kBestOfLosersGainEntry] = 10;
        session.SetExperienceGainData(&gains);
        session.Add(0, 12, 1, "me").scoreMultiplier = 1.5f;
        session.Add(1, 20, 2, "rival");
        for (const int kind : {1, 2}) {
            auto font = std::make_unique<TextRecordingFont>();
            // The raw pointer has to be taken before the move below, which hands the font to the
            // sprite manager and leaves the unique_ptr empty. The manager owns the fonts; this
            // list only looks at them.
            fonts.push_back(font.get());
            sprites.AdoptSprite(GetFontName(kind, false), std::move(font));
        }
    }
    // Builds and loads a language table for the panel to read. Every entry starts as "-", so a
    // text the test did not set shows up as a dash. scoreTextId must be from 0 to 1799, as the
    // index is not checked, and a value of 1704 or 1708 would overwrite the texts set just before
    // it.
    void UseTexts(int32_t scoreTextId, const std::string& scoreText) {
        std::vector<std::string> texts(1800, "-");
        texts[1704] = "XP";
        texts[1708] = "Level %d";
        texts[static_cast<size_t>(scoreTextId)] = scoreText;
        const tools::StringTableFiles table = tools::WriteStringTable(texts, {});
        // The three files must be on the device before LoadLanguageTable below asks for "MAIN".
        game.Device().files->files["MAIN_EN.bin"] = table.texts;
        game.Device().files->files["MAIN_EN.off"] = table.offsets;
        game.Device().files->files["MAIN_map.bin"] = table.keys;
        game.Game().CreateStringTables();
        game.Game().SetLanguage(0);
        game.Game().LoadLanguageTable("MAIN", false, false);
    }
    // Paints once and returns only that paint's texts, since the fonts are emptied first. They
    // come grouped by font, not in drawing order, so look for a text in the result rather than
    // rely on its index.
    std::vector<std::string> PaintedTexts(CMatchXpPanel& panel) {
        for (TextRecordingFont* font : fonts) {
            font->texts.clear();
        }
        panel.Paint(255);
        std::vector<std::string> texts;
        for (const TextRecordingFont* font : fonts) {
            texts.insert(texts.end(), font->texts.begin(), font->texts.end());
        }
        return texts;
    }

    ScreensTestGame game;
    CSpriteManager sprites;
    std::vector<TextRecordingFont*> fonts;
    RankingSession session{false};
    CComponentMPLevelXPTable levels;
    CComponentMPXPGain gains;
};

TEST_F(MatchXpPanelTest, TheBarShowsTheTotalBetweenTheLevelsThresholds) {
    const struct {
        int32_t total;
        bool shown;
        // The first level counts from 0 and not from its own threshold of 100: 150 / 200 * 8 = 6
        // segments, where a start at 100 would give 4. Later levels start at their threshold: (300
        // - 200) / (400 - 200) * 8 = 4.
        int32_t segments;
        bool totalText;
    } cases[] = {
        {150, true, 6, true},   // level 1: 150 of 0 to 200, 75% of 8 segments
        {300, true, 4, true},   // level 2: half of 200 to 400
        {450, true, 8, false},  // the top level: no range, a full bar and no "total / next"
        {400, false, 0, false}, // exactly on the top threshold: no progress, no bar
        {-5, false, 0, true},   // below the first level: no progress
    };
    for (const auto& entry : cases) {
        const CMatchXpPanel::SXpBar bar = CMatchXpPanel::ComputeXpBar(session, entry.total, 10);
        EXPECT_EQ(bar.shown, entry.shown) << entry.total;
        EXPECT_EQ(bar.segments, entry.segments) << entry.total;
        EXPECT_EQ(bar.totalText, entry.totalText) << entry.total;
    }
}

TEST_F(MatchXpPanelTest, TeamBonusesGoToTheTeamsBestAndTheWinnersOnly) {
    const struct {
        int32_t mode;
        int32_t firstTeamRounds;
        int32_t secondTeamRounds;
        // The player under test is 0, so a 1 here makes somebody else the best of the team.
        int32_t bestOfFirstTeam;
        // In this field and the next, -1 stands for a line that is not shown. The tie takes the
        // losers' gain: 10 * 1.5 = 15.
        int32_t bestOfTeam;
        int32_t win;
    } cases[] = {
        {1, 2, 1, 0, 45, 75}, // won and the best: 30 and 50, times 1.5
        {1, 1, 1, 0, 15, -1}, // a tie: no win line, the losers' best-of-team gain
        {1, 0, 2, 1, -1, -1}, // lost, and not the team's best
        {0, 2, 1, 0, -1, -1}, // free for all: no bonus lines
    };
    for (const auto& entry : cases) {
        // Rounds won add up in a session, so each row plays its own match; a shared one would
        // carry the first row's 2:1 into the tie.
        RankingSession match(false);
        match.SetExperienceGainData(&gains);
        match.SetGameMode(entry.mode);
        match.Add(0, 5, 1).scoreMultiplier = 1.5f;
        for (int32_t round = 0; round < entry.firstTeamRounds; ++round) {
            match.AwardRoundWon(1);
        }
        for (int32_t round = 0; round < entry.secondTeamRounds; ++round) {
            match.AwardRoundWon(2);
        }
        match.SetBestPlayerOfTeam(1, entry.bestOfFirstTeam);
        const CMatchXpPanel::SBonusLines lines = CMatchXpPanel::ComputeBonusLines(match);
        EXPECT_EQ(lines.bestOfTeam, entry.bestOfTeam) << entry.firstTeamRounds << ":" << entry.secondTeamRounds;
        EXPECT_EQ(lines.win, entry.win) << entry.firstTeamRounds << ":" << entry.secondTeamRounds;
    }
}

TEST_F(MatchXpPanelTest, LoadoutIdsOutsideTheirTablesShowTheEmptySlot) {
    CComponentMPUnlockTableWeapons primary;
    primary.weapons.resize(2);
    // Ids count from 1: id 2 in slot 1 finds weapons[1] and its frame 71, while id 0 is no entry
    // at all. Each table has a different frame, so a lookup in the wrong table fails the test.
    primary.weapons[1].iconFrame = 71;
    CComponentMPUnlockTableAddOns addOns;
    addOns.addOns.resize(1);
    addOns.addOns[0].iconFrame = 72;
    CComponentMPUnlockTablePerks perks;
    perks.perks.resize(1);
    perks.perks[0].iconFrame = 73;
    CComponentMPUnlockTableItems items;
    items.items.resize(1);
    items.items[0].iconFrame = 74;
    session.SetTableData(0, &primary);
    // The table index is not the loadout slot: slot 3 reads index 6, slot 7 reads index 4 and slot
    // 9 reads index 10.
    session.SetTableData(6, &addOns);
    session.SetTableData(4, &perks);
    session.SetTableData(10, &items);
    const struct {
        int32_t slot;
        int32_t id;
        // 167 is the empty slot's frame. It is expected for id 0, for ids past the end of a table,
        // for a negative id and for slot 10.
        int32_t frame;
    } cases[] = {
        {1, 2, 71},   {3, 1, 72},    {7, 1, 73},  {9, 1, 74},                              // in their tables
        {1, 0, 167},  {1, 999, 167}, {2, 1, 167}, {6, 2, 167}, {8, 999, 167}, {9, 2, 167}, // out of them
        {9, -3, 167}, {10, 1, 167},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(CMatchXpPanel::GetLoadoutIconFrame(session, entry.slot, entry.id), entry.frame)
            << "slot " << entry.slot << " id " << entry.id;
    }
}

TEST_F(MatchXpPanelTest, EarnedXpBelowZeroShowsZeroAndADataTextIsNoFormat) {
    // If this text were used as a format, %s and %n would both take arguments that were never
    // passed, so it must come out unchanged.
    UseTexts(1709, "%s%n");
    session.SetGameMode(0);
    CMatchXpPanel panel({0, 0, 100, 100}, 1, true);
    panel.SetXpEarned(-5);
    const std::vector<std::string> texts = PaintedTexts(panel);
    // Compares whole texts, so " 0" with its leading space cannot be satisfied by the end of
    // "Level 0".
    const auto has = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(has(" 0")) << "earned -5";
    EXPECT_TRUE(has("%s%n")) << "the score text printed as it stands";
    EXPECT_TRUE(has("Level 0")) << "no XP yet: below the first level";
    EXPECT_TRUE(has("rival"));
}

} // namespace
