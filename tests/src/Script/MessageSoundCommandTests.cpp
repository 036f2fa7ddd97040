// The level-script commands of the tutorial, the messages, the objectives and the sounds, run by a level's
// script host.
#include "Level/CLevel.h"
#include "Level/CTutorialStep.h"
#include "Level/ILevelHost.h"
#include "Script/LevelScriptCommands.h"
#include "Sound/CSoundManager.h"

#include "ScriptHostFixture.h"
#include "tests/src/Level/RecordingLevelUi.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace scripttest {
namespace {

// A game whose level text table knows the keys "A" (1), "B" (2) and "T" (3) and whose big font is loaded or not;
// it notes the text table left current.
class TextHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    // The commands are expected to switch to the level table for a key lookup and back again. The
    // tests read the index kept here after a command has run, to see that the main table is
    // current once more.
    void SelectTextTable(int index) override { table = index; }
    // Keys resolve only while the level table is selected. With another table current even "A"
    // gives -1, the same answer as for an unknown key, so a command that forgets the switch fails
    // the id checks.
    int32_t GetTextIdByKey(const char* key) const override {
        static const std::map<std::string, int32_t> ids = {{"A", 1}, {"B", 2}, {"T", 3}};
        const auto found = table == kLevelTextTable ? ids.find(key) : ids.end();
        return found != ids.end() ? found->second : -1;
    }
    // Independent of the selected table and of the known ids: 1 gives "text1". An expected text
    // therefore proves which id the command passed.
    std::string GetText(int32_t textId) const override { return "text" + std::to_string(textId); }
    // Only kind 0, the big font, can be missing; the other kinds count as loaded, so a fallback
    // from the big font finds one.
    bool HasFont(int32_t kind) const override { return kind != 0 || bigFont; }

    int table = kMainTextTable;
    bool bigFont = true;
};

// Sound ids 10 ("music") and 11 ("door"); notes what is played, stopped and faded.
class ScriptSounds : public CSoundManager {
public:
    // One started sound, from either play method. The defaulted comparison lets a test check a
    // whole list of starts, order included, in one expectation.
    struct SPlay {
        int32_t soundId;
        int loop;
        int fadeMs;
        bool unscaled;
        bool placed;
        bool operator==(const SPlay&) const = default;
    };
    int32_t GetSoundId(const std::string& name) const override {
        return name == "music" ? 10 : name == "door" ? 11 : -1;
    }
    // Answers from the set the test fills. PlaySound does not add to it, so a sound started by a
    // script does not count as playing until the test inserts its id.
    bool IsSoundIdPlaying(int32_t soundId) const override { return playing.count(soundId) != 0; }
    int64_t PlaySound(int32_t& soundId, int loop, int fadeInMs, bool unscaledPitch) override {
        plays.push_back({soundId, loop, fadeInMs, unscaledPitch, false});
        return CSoundManager::kNoEmitter;
    }
    // The position is dropped and only the placed flag tells this start from a plain one. There is
    // no pitch argument here, so unscaled is recorded as false.
    int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& /*position*/, int loop, int fadeMs) override {
        plays.push_back({soundId, loop, fadeMs, false, true});
        return CSoundManager::kNoEmitter;
    }
    void StopSoundAll(int32_t soundId, int fadeMs) override { stops.push_back({soundId, fadeMs}); }
    // Music addressed by name goes into one list of strings together with its stops, so their
    // relative order can be checked. A start reads "layer:-1:4000", a stop "stop layer:10".
    void PlayMusic(const std::string& name, int loop, int fadeInMs) override {
        music.push_back(name + ":" + std::to_string(loop) + ":" + std::to_string(fadeInMs));
    }
    void StopMusic(const std::string& name, int fadeMs) override {
        music.push_back("stop " + name + ":" + std::to_string(fadeMs));
    }

    std::set<int32_t> playing;
    std::vector<SPlay> plays;
    std::vector<std::pair<int32_t, int>> stops;
    std::vector<std::string> music;
};

class MessageSoundCommandTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        // The host is in place before the level is created and stays until the level is deleted,
        // so both the constructor and the destructor of the level can reach it.
        SetLevelHost(&game);
        level = new CLevel;
        auto recorder = std::make_unique<leveltest::RecordingLevelUi>();
        // The plain pointer has to be taken before the move, which leaves the unique pointer
        // empty. The level owns the recorder from then on.
        ui = recorder.get();
        level->SetUi(std::move(recorder));
    }
    void TearDown() override {
        // Deletes the level made in SetUp, which is the current one. The members "level" and "ui"
        // dangle afterwards, so nothing may use them after this line.
        delete GetLevel();
        SetLevelHost(nullptr);
        ScriptHostTest::TearDown();
    }

    TextHost game;
    ScriptSounds sound;
    CLevel* level = nullptr;
    leveltest::RecordingLevelUi* ui = nullptr;
};

// The last three arguments are the title key, the hold time and a flag; what stands before them is
// read as pairs of key and number. In the last case nine arguments leave six, so three pairs: "A"
// gives 1, "nokey" gives no line, "B" gives 2. The title "T" becomes the level's objective text,
// id 3.
TEST_F(MessageSoundCommandTest, ShowMessageReadsItsPairsBeforeTheLastThreeArguments) {
    const struct {
        const char* call;
        std::vector<int32_t> lines;
    } cases[] = {
        // Title, integer and flag only; with four arguments the first is left out.
        {"ShowMessage('T', 7, true)", {}},
        {"ShowMessage('A', 'T', 7, true)", {}},
        // Pairs with an empty key are dropped; an unknown key shows no line.
        {"ShowMessage('A', 1, '', 2, 'T', 7, false)", {1}},
        {"ShowMessage('A', 1, 'nokey', 2, 'B', 3, 'T', 7, false)", {1, 2}},
    };
    for (const auto& [call, lines] : cases) {
        // Both results are reset for each case. Otherwise the size check would count earlier
        // dialogues, and the 3 left by the previous title would hide a call that sets nothing.
        ui->dialogues.clear();
        level->SetLevelObjectiveText(-1);
        ASSERT_EQ(Run(call), 0) << call << Log();
        EXPECT_EQ(level->GetLevelObjectiveText(), 3) << call;
        ASSERT_EQ(ui->dialogues.size(), 1u) << call;
        EXPECT_EQ(ui->dialogues[0].textIds, lines) << call;
        EXPECT_EQ(ui->dialogues[0].holdMs, 7) << call;
        EXPECT_EQ(game.table, ILevelHost::kMainTextTable) << call;
    }
    // Too few arguments read as missing ones: no title, nothing shown, no crash.
    ui->dialogues.clear();
    level->SetLevelObjectiveText(-1);
    // The number of dialogues is left open here. What counts is that the objective keeps its -1
    // and that a dialogue, if one is shown, has no lines.
    ASSERT_EQ(Run("ShowMessage() ShowMessage('A')"), 0) << Log();
    EXPECT_EQ(level->GetLevelObjectiveText(), -1);
    for (const auto& dialogue : ui->dialogues) {
        EXPECT_TRUE(dialogue.textIds.empty());
    }
}

TEST_F(MessageSoundCommandTest, ADialogMessageShowsItsKnownKeysWithTheLastArgumentAsItsTime) {
    // The last argument is the time even when it is a string, so this lone "A" is not taken as a
    // key: a dialogue appears without lines and the history stays empty.
    ASSERT_EQ(Run("ShowDialogMessage('A')"), 0) << Log();
    ASSERT_EQ(ui->dialogues.size(), 1u);
    EXPECT_TRUE(ui->dialogues[0].textIds.empty());
    EXPECT_TRUE(level->GetDialogHistory().empty());
    ASSERT_EQ(Run("ShowDialogMessage('A', '', 'B', 1500)"), 0) << Log();
    ASSERT_EQ(ui->dialogues.size(), 2u);
    EXPECT_EQ(ui->dialogues[1].textIds, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ui->dialogues[1].holdMs, 1500);
    // The history takes one entry for each line shown, two here for "A" and "B"; the empty key
    // between them adds none.
    EXPECT_EQ(level->GetDialogHistory().size(), 2u);
    // A lone integer is the time alone: no line, but the time reaches the dialogue box.
    ASSERT_EQ(Run("ShowDialogMessage(900)"), 0) << Log();
    ASSERT_EQ(ui->dialogues.size(), 3u);
    EXPECT_TRUE(ui->dialogues[2].textIds.empty());
    EXPECT_EQ(ui->dialogues[2].holdMs, 900);
}

TEST_F(MessageSoundCommandTest, TheTimedTextTakesItsFontAndAlignmentByName) {
    // The kinds are 0 for big, 1 for medium and 2 for small. Medium is also the fallback: for the
    // big font when it is not loaded, for an empty name, and for "font_big", since this command
    // compares names with their case.
    const struct {
        const char* font;
        bool bigFont;
        int32_t kind;
    } fonts[] = {{"FONT_BIG", true, 0},    {"FONT_BIG", false, 1}, {"FONT_SMALL", true, 2},
                 {"FONT_MEDIUM", true, 1}, {"font_big", true, 1},  {"", true, 1}};
    for (const auto& [font, bigFont, kind] : fonts) {
        // Has to be set before the command runs, because the choice between the big font and its
        // fallback is made then and the timed text keeps only the resulting kind.
        game.bigFont = bigFont;
        const std::string call =
            std::string("ShowMessageEx('A', 3000, 10, 20, 200, '") + font + "', true, 'A_BOTTOM', 'A_RIGHT')";
        ASSERT_EQ(Run(call), 0) << call << Log();
        const CLevel::STimedText& text = level->GetTimedText();
        EXPECT_EQ(text.fontSize, kind) << call;
        EXPECT_EQ(text.text, "text1") << call;
        EXPECT_EQ(text.timeLeftMs, 3000) << call;
        // 17 is 0x11, so the three parts share no bits and add up to 0x55. The value is the same
        // for each font, as the alignment does not depend on it.
        EXPECT_EQ(text.alignment, 17 | 0x40 | 0x04) << call;
        EXPECT_TRUE(text.fade) << call;
    }
    // The message lines' font names are matched by their part, in small letters.
    EXPECT_EQ(scriptcommands::FontKindFromName("ui_font_big_1"), 0);
    EXPECT_EQ(scriptcommands::FontKindFromName("font_medium"), 1);
    EXPECT_EQ(scriptcommands::FontKindFromName("font_small"), 2);
    // Here an unmatched name gives -1 instead of the medium font. The two spellings are not
    // interchangeable: "FONT_BIG" suits ShowMessageEx, "font_big" suits this function.
    EXPECT_EQ(scriptcommands::FontKindFromName("FONT_BIG"), -1);

    ASSERT_EQ(Run("ShowStatusMessage('B')"), 0);
    EXPECT_EQ(level->GetStatusText(), "text2");
    // A table is not a string, so the command leaves the text as it was. The empty string below is
    // a valid argument and clears it.
    ASSERT_EQ(Run("ShowStatusMessage({})"), 0);
    EXPECT_EQ(level->GetStatusText(), "text2");
    ASSERT_EQ(Run("ShowStatusMessage('')"), 0);
    EXPECT_EQ(level->GetStatusText(), "");
    // HideMessage runs second and leaves the progress notice its full 1500, while it ends the
    // timed text of the last ShowMessageEx call and tells the interface once to hide its messages.
    ASSERT_EQ(Run("ShowProgressSavedMessage() HideMessage()"), 0);
    EXPECT_EQ(level->GetProgressSavedTime(), 1500);
    EXPECT_EQ(ui->messageHides, 1);
    EXPECT_EQ(level->GetTimedText().timeLeftMs, 0);
}

TEST_F(MessageSoundCommandTest, TheTutorialCommandsStartTheirStepsAndSwitchTheControls) {
    ASSERT_EQ(Run("StartTutorial() StartGrenadeTutorial(3, true)"), 0) << Log();
    EXPECT_FALSE(ui->Control(ILevelUi::CONTROL_POWERS));
    // The cast is unchecked: it relies on the recording interface having made the step as a
    // RecordingPopup. The step is fetched anew after each start, since a start replaces the
    // current one.
    const auto* grenade = static_cast<const leveltest::RecordingPopup*>(level->GetCurrentTutorialStep());
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->kind, CTutorialStep::KIND_GRENADE);
    EXPECT_EQ(grenade->value, 3);
    EXPECT_EQ(grenade->variant, 1);
    // A kind started without arguments ignores what the script passes.
    ASSERT_EQ(Run("StartShieldTutorial(9, true)"), 0);
    const auto* shield = static_cast<const leveltest::RecordingPopup*>(level->GetCurrentTutorialStep());
    EXPECT_EQ(shield->kind, CTutorialStep::KIND_SHIELD);
    EXPECT_EQ(shield->value, 0);
    EXPECT_EQ(shield->variantStarts, 0);
    // Between the other two kinds: the rocket step takes the number 4 but not the flag, so no
    // start with a variant is counted.
    ASSERT_EQ(Run("StartMechRocketTutorial(4, true)"), 0);
    const auto* rocket = static_cast<const leveltest::RecordingPopup*>(level->GetCurrentTutorialStep());
    EXPECT_EQ(rocket->value, 4);
    EXPECT_EQ(rocket->variantStarts, 0);
    ASSERT_EQ(Run("StopTutorial()"), 0);
    EXPECT_EQ(level->GetCurrentTutorialStep(), nullptr);
    EXPECT_FALSE(ui->Control(ILevelUi::CONTROL_MOVE));
    // Ending the tutorial and starting the jeep one leaves the move control off, as StopTutorial
    // had left it, while the jump control is on.
    ASSERT_EQ(Run("EndTutorial() StartJeepTutorial()"), 0);
    EXPECT_FALSE(ui->Control(ILevelUi::CONTROL_MOVE));
    EXPECT_TRUE(ui->Control(ILevelUi::CONTROL_JUMP));
    ASSERT_EQ(Run("StopHudEffect('frost')"), 0);
}

TEST_F(MessageSoundCommandTest, TheObjectiveCommandsTakeTheKeysTextIds) {
    // Unlike the message commands, an unknown key is not skipped: "nokey" is added as an objective
    // with text id -1 and takes a place in the list.
    ASSERT_EQ(Run("SetPrimaryObjective('T') AddSecondaryObjective('A') AddSecondaryObjective('nokey')"), 0) << Log();
    EXPECT_EQ(level->GetObjectives().primaryTextId, 3);
    EXPECT_EQ(level->GetObjectives().secondary, (std::vector<int32_t>{1, -1}));
    // The secondary objective is found by its text id. "A" is 1, the first entry, so done and
    // succeeded are checked at index 0; the flag true is what marks it as succeeded.
    ASSERT_EQ(Run("SecondaryObjectiveComplete('A', true) PrimaryObjectiveComplete()"), 0);
    EXPECT_TRUE(level->GetObjectives().done[0]);
    EXPECT_TRUE(level->GetObjectives().succeeded[0]);
    EXPECT_TRUE(level->GetObjectives().primaryComplete);
    EXPECT_EQ(game.table, ILevelHost::kMainTextTable);
    // Without a player the markers and the guide path do nothing.
    ASSERT_EQ(Run("AddObjective(5, 'A', true, 'x') RemoveObjective(5) EnablePath(3, 'A')"), 0) << Log();
}

TEST_F(MessageSoundCommandTest, MusicAndSoundsStartWithTheirDefaultFadesAndAPlayingMusicStaysAsItIs) {
    using SPlay = ScriptSounds::SPlay;
    // Sound 4 stands in as the remembered music while sound 10 is reported as playing. The request
    // for 10 must then start nothing and must not overwrite the 4 either.
    level->GetMusic() = {4, false};
    sound.playing.insert(10);
    ASSERT_EQ(Run("StartMusic('music', true)"), 0) << Log();
    EXPECT_TRUE(sound.plays.empty());
    EXPECT_EQ(level->GetMusic().soundId, 4);

    // With the set empty the same command now starts the music and the level remembers it as
    // looping sound 10.
    sound.playing.clear();
    ASSERT_EQ(Run("StartMusic('music', true)"), 0);
    ASSERT_EQ(Run("StartSound('door', false)"), 0);
    ASSERT_EQ(Run("StartSound('door', true, 250, true)"), 0);
    ASSERT_EQ(Run("StartSoundAtWaypoint('door', 99, true)"), 0);
    // Music starts with a fade of 0, a sound without a given fade with 4000. The third start shows
    // the explicit fade of 250 and the unscaled flag passed through. No waypoint 99 was set up, so
    // the last sound is played without a position instead of being dropped.
    EXPECT_EQ(sound.plays, (std::vector<SPlay>{{10, 1, 0, false, false},
                                               {11, 0, 4000, false, false},
                                               {11, 1, 250, true, false},
                                               {11, 1, 0, false, false}}));
    EXPECT_EQ(level->GetMusic().soundId, 10);
    EXPECT_TRUE(level->GetMusic().loops);

    // StopMusic ends in the same stop by id as StopSound, here with 10 and 50. The unknown
    // "nosound" leaves no entry, so no stop with id -1 reaches the sound manager.
    ASSERT_EQ(Run("StopSound('door') StopSound('door', 100) StopMusic('music', 50) StopSound('nosound')"), 0);
    EXPECT_EQ(sound.stops, (std::vector<std::pair<int32_t, int>>{{11, 4000}, {11, 100}, {10, 50}}));
    ASSERT_EQ(Run("StartSoundFromEvent('layer') StopSoundFromEvent('layer', 10)"), 0);
    EXPECT_EQ(sound.music, (std::vector<std::string>{"layer:-1:4000", "stop layer:10"}));
    // Objects without effects: nothing happens.
    ASSERT_EQ(Run("StartEffect(0, 1) StopEffect(42, 1)"), 0) << Log();
}

} // namespace
} // namespace scripttest
