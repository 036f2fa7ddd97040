/*
 * Checks the overlay's message queues, its text formatting and the placing of target markers.
 * Overlay calls turn string ids into texts through the level host, take sheets from the sprite
 * cache and put timed entries into the lists of a shared overlay state, which the tests read
 * directly. Ageing calls then run the entries' times down and drop those that have run out. Sounds
 * and signature voices are checked through the sound manager and the session's voice queue. Tests
 * that look a text up by key must first select the level text table, because the host finds no key
 * under another one. The formatting and marker tests need no fixture.
 */
#include "HUD/CInGameInterface.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CheckedFormat.h"
#include "HUD/LayoutScale.h"
#include "HUD/TargetMarker.h"
#include "HudTestSupport.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/GamePlayerDescription.h"
#include "Objects/Records/CComponentMPChatInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(CheckedFormat, FillsOnlyTheExpectedConversionAndPrintsTheRestAsItStands) {
    // Just the first plain conversion takes the value: a second %d, a conversion with a width such
    // as %5d and a lone % stay as written. A doubled %% comes out as one percent sign, so "%%d"
    // gives "%d" and not "%7".
    const struct {
        const char* format;
        const char* expected;
    } numbers[] = {
        {"+%d", "+7"},         {"%s%n", "%s%n"},       {"%d%%", "7%"},    {"%d of %d", "7 of %d"},
        {"%5d", "%5d"},        {"%", "%"},             {"no value", "no value"},
        {"%%d", "%d"},
    };
    for (const auto& c : numbers) {
        EXPECT_EQ(FormatWithNumber(c.format, 7), c.expected) << c.format;
    }
    EXPECT_EQ(FormatWithText("%s joined", "Ann"), "Ann joined");
    EXPECT_EQ(FormatWithText("%d joined", "Ann"), "%d joined");
    // The first %s becomes the text "%d" and the second stays, so neither the inserted value nor
    // the rest of the format is filled again.
    EXPECT_EQ(FormatWithText("%s%s", "%d"), "%d%s") << "the value itself is not read as a format";
}

// A session whose players 0 to 2 have names, the texts of the string ids, and the chat board sheet cached.
class InGameInterfaceTest : public ::testing::Test {
protected:
    InGameInterfaceTest() {
        session.GetPlayer(0).name = "Ann";
        session.GetPlayer(1).name = "Bob";
        session.GetPlayer(2).name = "Cy";
        // An empty sheet will do, since the entries are only checked for the pointer they hold,
        // not for anything painted.
        sprites.AdoptSprite("Chatboard.bsprite", std::make_unique<CSprite>());
        // The texts go under the main table because the host starts with that table selected. Id
        // 1493 holds conversions that the formatter leaves alone.
        for (const auto& [id, text] : std::vector<std::pair<int32_t, std::string>>{
                 {1053, "Achievement"}, {1492, "+%d kill"}, {1493, "%s%n"}, {1508, "Flag"}, {1600, "Cheer"},
                 {1700, "Rank %d"}, {1800, "Combo"}}) {
            texts.texts[{ILevelHost::kMainTextTable, id}] = text;
        }
    }
    // The player's record in the session's table, holding the signature its device joined with.
    void SetSignature(int32_t player, int8_t signature) {
        // The rest of the record stays zero. The signature is kept as one byte, so -3 is stored as
        // 253 and must be read back as a signed number to be -3 again.
        uint8_t description[GamePlayerDescription::kSize] = {};
        description[GamePlayerDescription::kSignature] = static_cast<uint8_t>(signature);
        session.AddPlayerDetails(session.GetPlayer(player).name.c_str(), player, player, description);
    }
    // The kinds of the queued actions from the shown entry backwards. In these tests 3 is an
    // achievement, 4 a game action, 5 a notice text or killchain notice and 6 a formatted notice.
    std::vector<int32_t> ActionKinds() const {
        std::vector<int32_t> kinds;
        for (const STimedOverlayEntry& queued : state.actions) {
            kinds.push_back(queued.entry.kind);
        }
        return kinds;
    }

    GameMpManager session;
    CSpriteManager sprites;
    LevelTextHost texts;
    SOverlayState state;
    // Declared after the state it works on, since members are constructed in the order of their
    // declaration.
    CInGameInterface overlay{state};
};

TEST_F(InGameInterfaceTest, KillIconFollowsTheFirstRuleThatApplies) {
    // Rows set the conditions of several rules at once to pin their order: killing oneself, then
    // the weapon ids 3037, 23105 and 23060, then the special value, then the flag, and last the
    // damage kind. For example, weapon 5 with the flag and special 2 gives 200, not the flag's
    // 181. Frame 244 leads each entry whichever icon follows.
    const struct {
        int32_t killer, weapon, damageKind;
        bool flag;
        int32_t special;
        std::vector<int32_t> frames;
    } cases[] = {
        {1, 3037, 1, true, 2, {244, 180}}, // killed himself: before every other rule
        {0, 3037, 1, true, 2, {244, 177}}, {0, 23105, 0, false, 0, {244, 177}},
        {0, 23060, 1, true, 1, {244, 178}}, {0, 5, 1, true, 2, {244, 200}},
        {0, 5, 1, true, 1, {244, 182}},     {0, 5, 1, true, 0, {244, 181}},
        {0, 5, 1, false, 0, {244, 78}},     {0, 5, 2, false, 0, {244, 80}},
        {0, 5, 7, false, 0, {244, 170}},    {0, 5, 13, false, 0, {244, 79}},
        {0, 5, 4, false, 0, {244}},         // a damage kind without an icon adds none
        {0, 5, 0, false, 0, {244}},         // the weapon's own icon needs a local player
    };
    for (const auto& c : cases) {
        // Cleared for each row, so that the front entry is the one just added.
        state.killFeed.clear();
        overlay.AddKillMessage(c.killer, 1, c.weapon, c.damageKind, c.flag, c.special);
        ASSERT_EQ(state.killFeed.size(), 1u);
        const STimedOverlayEntry& kill = state.killFeed.front();
        EXPECT_EQ(kill.entry.frames, c.frames) << c.weapon << " " << c.damageKind << " " << c.special;
        EXPECT_EQ(kill.entry.sprites.size(), c.frames.size());
        EXPECT_EQ(kill.entry.kind, E_OVERLAY_KILL);
        EXPECT_EQ(kill.entry.texts, (std::vector<std::string>{c.killer == 1 ? "Bob" : "Ann", "Bob"}));
        EXPECT_EQ(kill.entry.values, (std::vector<int32_t>{c.killer, 1}));
        EXPECT_EQ(kill.timeLeftMs, 2000);
        EXPECT_EQ(kill.durationMs, 2000);
    }
    state.killFeed.clear();
    overlay.AddKillMessage(0, 9, 0, 1, false, 0);
    overlay.AddKillMessage(9, 0, 0, 1, false, 0);
    EXPECT_TRUE(state.killFeed.empty()) << "a player without a name adds nothing";
}

TEST_F(InGameInterfaceTest, KillSignatureShowsTheKillersSignatureAndQueuesItsLine) {
    // The signature number a player joined with is an index into this table: 1 picks STR_SIG_STAR,
    // whose number 71 is the one expected in the voice queue.
    session.SetKillSignatures({{"STR_SIG_SKULL", 70}, {"STR_SIG_STAR", 71}});
    texts.ids["STR_SIG_STAR"] = 1900;
    texts.table = ILevelHost::kLevelTextTable; // where this host looks keys up
    // The text is found in two steps, key to id and id to text, and the host reads the text from
    // the table selected at that moment. So it is stored under the level table here, unlike the
    // fixture's texts.
    texts.texts[{ILevelHost::kLevelTextTable, 1900}] = "Star";
    SetSignature(1, 1);
    overlay.AddKillSignature(1);
    ASSERT_EQ(state.signatures.size(), 1u);
    const STimedOverlayEntry& shown = state.signatures.front();
    EXPECT_EQ(shown.entry.kind, E_OVERLAY_SIGNATURE);
    EXPECT_EQ(shown.entry.texts, (std::vector<std::string>{"Star", "Bob"}));
    EXPECT_EQ(shown.entry.frames, std::vector<int32_t>{0});
    EXPECT_EQ(shown.entry.values, std::vector<int32_t>{1});
    EXPECT_EQ(shown.timeLeftMs, 3000);
    EXPECT_EQ(session.GetVoiceQueue(), (std::vector<std::pair<int32_t, int32_t>>{{71, 0}}));

    // An unknown killer, or a signature index from the killer's device outside the table, adds nothing.
    SetSignature(2, 5);
    // The table has two entries, so 5 lies past its end and -3 before its start: both bounds are
    // tested.
    SetSignature(0, -3);
    for (const int32_t killer : {9, 2, 0}) {
        overlay.AddKillSignature(killer);
    }
    // The count is still the one from the first, valid call, as neither list was cleared in
    // between.
    EXPECT_EQ(state.signatures.size(), 1u);
    EXPECT_EQ(session.GetVoiceQueue().size(), 1u);
}

// Notes the streams played by name.
class StreamLog : public CSoundManager {
public:
    int32_t PlayStream(const std::string& fileName) override {
        played.push_back(fileName);
        return 1;
    }
    std::vector<std::string> played;
};

// A chat phrase is heard through the voice file its text key names in the quick-chat phrases, looked for in the
// general list before the lists of the modes; a phrase of no list plays nothing and still shows.
TEST_F(InGameInterfaceTest, AChatPhraseIsVoicedByTheFileItsTextKeyNames) {
    CComponentMPChatInfo chat;
    // STR_CHAT_GO stands here with another file than in the general list, so getting go.wav for id
    // 1600 shows that the general list is searched first.
    chat.mode3 = {{"STR_CHAT_GO", "go_flag.wav"}};
    chat.general = {{"STR_CHAT_HI", "hi.wav"}, {"STR_CHAT_GO", "go.wav"}};
    chat.mode4 = {{"STR_CHAT_RUN", "run.wav"}};
    session.SetManagerData(GameMpManager::kChatTemplateId, CComponentMPChatInfo::kTypeId, &chat);
    texts.table = ILevelHost::kLevelTextTable; // where this host looks keys up
    // Only the way from key to id is filled and the host's id-to-key map stays empty, so a phrase
    // is matched by turning its listed key into an id.
    texts.ids = {{"STR_CHAT_HI", 1599}, {"STR_CHAT_GO", 1600}, {"STR_CHAT_RUN", 1601}};
    const struct {
        int32_t stringId;
        const char* sound;
    } phrases[] = {{1600, "go.wav"}, {1599, "hi.wav"}, {1601, "run.wav"}, {1700, ""}, {-1, ""}};
    for (const auto& phrase : phrases) {
        EXPECT_EQ(session.FindChatCompanionText(phrase.stringId), phrase.sound) << phrase.stringId;
    }

    // The log is not handed to the overlay: the test relies on its construction making it the
    // sound manager in use, so it must exist before the messages are added.
    StreamLog streams;
    overlay.AddChatMessage(1, 1600);
    overlay.AddChatMessage(1, 1700);
    EXPECT_EQ(streams.played, std::vector<std::string>{"go.wav"});
    EXPECT_EQ(state.chat.size(), 2u);
}

TEST_F(InGameInterfaceTest, EntriesOfUncachedSheetsHoldNullSprites) {
    overlay.AddAchievementNotice(1800, -1);
    overlay.AddChatMessage(2, 1600);
    ASSERT_EQ(state.actions.size(), 1u);
    const SOverlayEntry& achievement = state.actions.front().entry;
    EXPECT_EQ(achievement.frames, std::vector<int32_t>{21});
    // The missing sheet leaves a null in its place rather than dropping the entry, so whoever
    // draws an entry must expect null sprites.
    EXPECT_EQ(achievement.sprites, std::vector<CSprite*>{nullptr}) << "the icons sheet is not cached";
    ASSERT_EQ(state.chat.size(), 1u);
    const SOverlayEntry& chat = state.chat.front().entry;
    EXPECT_EQ(chat.texts, std::vector<std::string>{"Cheer"});
    EXPECT_EQ(chat.values, std::vector<int32_t>{2});
    EXPECT_EQ(chat.sprites, std::vector<CSprite*>{sprites.GetSprite("Chatboard.bsprite")});
    EXPECT_NE(chat.sprites[0], nullptr);
}

TEST_F(InGameInterfaceTest, TextsAreFilledOnlyWhenAsked) {
    overlay.AddGameAction(1492, 10, 20, 5);
    // A number of 0 leaves the format unfilled for a game action. For an achievement the mark for
    // that is -1, and a string id of -1 adds no entry at all, which is why seven calls give six
    // texts.
    overlay.AddGameAction(1492, 10, 20, 0);
    overlay.AddGameAction(1493, 10, 20, 3);
    overlay.AddFormattedNotice(1700, 4);
    overlay.AddAchievementNotice(1700, -1);
    overlay.AddAchievementNotice(1700, 9);
    overlay.AddAchievementNotice(-1, 9);
    std::vector<std::string> shown;
    for (const STimedOverlayEntry& queued : state.actions) {
        // An achievement has the heading "Achievement" in front of its own text, so the last text
        // is the one to compare.
        shown.push_back(queued.entry.texts.back());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"+5 kill", "+%d kill", "%s%n", "Rank 4", "Rank %d", "Rank 9"}));
    EXPECT_EQ(state.actions.front().entry.values, std::vector<int32_t>{10}) << "online value outside a local game";
    EXPECT_EQ(state.actions.front().entry.frames, std::vector<int32_t>{1});
    EXPECT_EQ(std::next(state.actions.begin(), 5)->entry.texts.front(), "Achievement");
}

TEST_F(InGameInterfaceTest, GameActionsAndNoticesOvertakeQueuedEntriesButNeverTheShownOne) {
    overlay.AddAchievementNotice(1800, -1);
    overlay.AddAchievementNotice(1800, -1);
    for (int32_t value = 1; value <= 4; ++value) {
        overlay.AddGameAction(1492, value, value, 0);
    }
    // The list starts as 3 3. The first action goes behind the head, giving 3 4 3, and each later
    // one behind the actions already waiting, giving 3 4 4 3 and so on. The head is on screen, so
    // nothing is put before it.
    EXPECT_EQ(ActionKinds(), (std::vector<int32_t>{3, 4, 4, 4, 4, 3}));
    std::vector<int32_t> values;
    for (auto it = std::next(state.actions.begin()); it != std::prev(state.actions.end()); ++it) {
        values.push_back(it->entry.values[0]);
    }
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3, 4})) << "in the order added";
    overlay.AddKillchainNotice(1800, 1);
    overlay.AddNoticeText("Shield up");
    overlay.AddFormattedNotice(1700, 1);
    // The killchain notice and the notice text go straight behind the head, ahead of the four
    // actions. The formatted notice does not overtake and joins the end.
    EXPECT_EQ(ActionKinds(), (std::vector<int32_t>{3, 5, 5, 4, 4, 4, 4, 3, 6}));
    EXPECT_EQ(std::next(state.actions.begin())->entry.frames, std::vector<int32_t>{10});

    // A game action alone in the list, or behind one entry, goes at the end.
    state.actions.clear();
    overlay.AddGameAction(1800, 1, 1, 0);
    overlay.AddNoticeText("First behind the head");
    EXPECT_EQ(ActionKinds(), (std::vector<int32_t>{4, 5}));
}

TEST_F(InGameInterfaceTest, ALongQueueDrainsFasterAndOneEntryLeavesAFrame) {
    for (int i = 0; i < 5; ++i) {
        overlay.AddNoticeText("notice");
    }
    // Five entries make time run 2.2 times as fast: 1364 ms count as 3000.8, and the remaining
    // -0.8 is truncated to 0. An entry leaves only once its time is below 0, so the head is still
    // there after this call.
    CInGameInterface::AgeEntryList(state.actions, 1364, CInGameInterface::kActionArea);
    EXPECT_EQ(state.actions.size(), 5u) << "3000 - 1364 x 2.2 is cut to 0";
    EXPECT_EQ(state.actions.front().timeLeftMs, 0);
    // One more millisecond takes the head below 0 and it leaves. The next entry becomes the head
    // with its full 3000 ms, as waiting entries do not age in this area.
    CInGameInterface::AgeEntryList(state.actions, 1, CInGameInterface::kActionArea);
    EXPECT_EQ(state.actions.size(), 4u);
    EXPECT_EQ(state.actions.front().timeLeftMs, 3000) << "only the head ages";
    // The surplus time is not carried over to the entries behind, however long the frame was.
    CInGameInterface::AgeEntryList(state.actions, 100000, CInGameInterface::kActionArea);
    EXPECT_EQ(state.actions.size(), 3u) << "one leaver a frame";

    // In the chat area the second entry ages with the head and the head moves down.
    overlay.AddChatMessage(0, 1600);
    overlay.AddChatMessage(1, 1600);
    overlay.AddChatMessage(2, 1600);
    CInGameInterface::AgeEntryList(state.chat, 100, CInGameInterface::kChatArea);
    std::vector<int32_t> left;
    for (const STimedOverlayEntry& queued : state.chat) {
        left.push_back(queued.timeLeftMs);
    }
    // Three entries speed time up 1.6 times, so 100 ms take 160 from the first two and nothing
    // from the third.
    EXPECT_EQ(left, (std::vector<int32_t>{2840, 2840, 3000}));
    // The shift is scaled with the layout, so the expected value is scaled too and holds on
    // whatever screen size is set.
    EXPECT_FLOAT_EQ(state.chat.front().offsetY, 23.0f * GetLayoutScaleX());
    EXPECT_FLOAT_EQ(std::next(state.chat.begin())->offsetY, 0.0f);
}

TEST_F(InGameInterfaceTest, OnSmallScreensActionsWaitForTheSignatures) {
    for (const auto& [height, ages] : {std::pair{320, false}, std::pair{640, true}}) {
        ScreenSizeScope screen(480, height);
        // The overlay keeps working on this same object, so assigning a fresh state empties its
        // lists for the next screen height.
        state = SOverlayState();
        overlay.AddNoticeText("notice");
        // The entry is made by hand because its presence and time are all that matter here, which
        // spares the test a session with signatures.
        state.signatures.emplace_back().timeLeftMs = 3000;
        overlay.UpdateMessages(500);
        // A single entry ages at normal speed, so 500 ms take exactly 500. On the low screen the
        // notice keeps its 3000 until the signature is gone, while on the high one both run down
        // together.
        EXPECT_EQ(state.actions.front().timeLeftMs, ages ? 2500 : 3000) << height;
        EXPECT_EQ(state.signatures.front().timeLeftMs, 2500);
        state.signatures.clear();
        overlay.UpdateMessages(500);
        EXPECT_EQ(state.actions.front().timeLeftMs, ages ? 2000 : 2500) << height;
    }
}

TEST(TargetMarker, PinsToTheEdgeTowardTheTarget) {
    STargetMarkerSizes sizes;
    sizes.screenWidth = 480;
    sizes.screenHeight = 320;
    sizes.markerWidth = 32;
    sizes.markerHeight = 32;
    // The four edge sizes differ from one another, so a marker that used the wrong side's size
    // would give a wrong text place.
    sizes.leftWidth = 20;
    sizes.rightWidth = 22;
    sizes.topHeight = 18;
    sizes.bottomHeight = 24;
    sizes.lineHeight = 16;
    // Frames 222 to 225 are the left, right, top and bottom edges and 226 is the marker on the
    // target itself. The text is set in by the edge's size: x is 20 on the left and 480 - 22 = 458
    // on the right, y is 18 - 5 = 13 at the top and 320 - 24 - 5 = 291 at the bottom.
    const struct {
        int32_t x, y;
        STargetMarkerPlace expected;
    } cases[] = {
        {240, 160, {226, 240, 160, 240, 139, 0x42}}, // straight ahead
        {100, 100, {226, 100, 100, 100, 79, 0x42}},
        {-500, 160, {222, 0, 160, 20, 160, 0x21}},   // left at mid height keeps its height
        {-240, 40, {222, 0, 104, 20, 104, 0x21}},    // slope 4: 160 + (16 - 240) / 4
        {1000, 200, {223, 480, 171, 458, 171, 0x24}}, // slope 19: 160 + 224 / 19
        {300, -100, {224, 269, 0, 269, 13, 0x12}},
        {200, 600, {225, 227, 320, 227, 291, 0x42}},  // behind the camera: below the screen
        {-100, 1000, {225, 182, 320, 182, 291, 0x42}}, // left, then the bottom wins
    };
    for (const auto& c : cases) {
        const STargetMarkerPlace place = PlaceTargetMarker(c.x, c.y, sizes);
        // The six numbers go into one vector so that a single check compares them all and a
        // failure prints both sets.
        const std::vector<int32_t> got{place.frame, place.frameX, place.frameY,
                                       place.textX, place.textY,  place.textAnchor};
        const std::vector<int32_t> expected{c.expected.frame, c.expected.frameX, c.expected.frameY,
                                            c.expected.textX, c.expected.textY,  c.expected.textAnchor};
        EXPECT_EQ(got, expected) << c.x << " " << c.y;
    }
}

TEST(TargetMarker, DistanceTextPutsABlankBeforeTheUnitInFrenchAndItalian) {
    // Two world units count as one metre, so 24 gives 12. Languages 1 and 4 get the blank.
    EXPECT_EQ(FormatTargetDistance(24.0f, true, 1, "m"), "12 m");
    EXPECT_EQ(FormatTargetDistance(24.0f, true, 4, "m"), "12 m");
    EXPECT_EQ(FormatTargetDistance(24.0f, true, 0, "m"), "12m");
    // 10 units are 5 metres, about 16.4 feet, and the fraction is dropped.
    EXPECT_EQ(FormatTargetDistance(10.0f, false, 0, "ft"), "16ft");
    // 0.95 metres is cut to 0, not rounded to 1.
    EXPECT_EQ(FormatTargetDistance(1.9f, true, 2, "m"), "0m");
}

} // namespace
