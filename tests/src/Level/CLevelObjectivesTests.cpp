// The level's objectives with their sounds and bit lists, and the speaker names of dialogue lines.
#include "Level/CLevel.h"

#include "Level/ILevelHost.h"
#include "Sound/CSoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes the sounds played by name.
class SoundLog : public CSoundManager {
public:
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
        played.push_back(name);
        return 1;
    }
    std::vector<std::string> played;
};

// Texts and language of the game: text 1822 is a localised speaker name; the tables selected are noted.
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
    void SelectTextTable(int index) override { tables.push_back(index); }
    std::string GetText(int32_t textId) const override {
        return textId == 1822 ? "Capitaine Corin" : textId == 9 ? std::string(803, 'x') : "?";
    }
    int32_t GetTextIdByKey(const char* key) const override { return std::string(key) == "STR_LONG" ? 9 : -1; }
    int32_t GetLanguage() const override { return language; }

    std::vector<int> tables;
    int32_t language = 0;
};

constexpr const char* kPopUp = "sfx_menu_objectives_pop_up.wav";
constexpr const char* kCompleted = "sfx_menu_objective_completed.wav";

// A primary objective clears the secondary ones; each change shows the panel for 5 s with its sound.
TEST(CLevelObjectives, APrimaryObjectiveReplacesTheSet) {
    SoundLog sound;
    CLevel level;
    level.AddSecondaryObjective(10);
    level.AddSecondaryObjective(11);
    level.GetObjectives().displayTimeMs = 0;
    level.SetPrimaryObjective(5);
    const CLevel::SObjectives& objectives = level.GetObjectives();
    EXPECT_EQ(objectives.primaryTextId, 5);
    EXPECT_TRUE(objectives.secondary.empty());
    EXPECT_TRUE(objectives.done.empty());
    EXPECT_TRUE(objectives.succeeded.empty());
    EXPECT_TRUE(objectives.popupPending);
    EXPECT_FALSE(objectives.primaryComplete);
    EXPECT_EQ(objectives.displayTimeMs, 5000);
    EXPECT_EQ(sound.played, (std::vector<std::string>{kPopUp, kPopUp, kPopUp}));
    level.CompletePrimaryObjective();
    EXPECT_TRUE(objectives.primaryComplete);
    EXPECT_EQ(sound.played.back(), kCompleted);
}

// Completing A of A and B answers false, then B true (the primary complete, the sound twice), then A again
// true. A failed completion sets done and clears succeeded; an id never added changes no bit.
TEST(CLevelObjectives, CompletingTheLastSecondaryCompletesThePrimary) {
    SoundLog sound;
    CLevel level;
    level.AddSecondaryObjective(1);
    level.AddSecondaryObjective(2);
    const CLevel::SObjectives& objectives = level.GetObjectives();
    EXPECT_FALSE(level.CompleteSecondaryObjective(1, false));
    EXPECT_EQ(objectives.done, (std::vector<bool>{true, false}));
    EXPECT_EQ(objectives.succeeded, (std::vector<bool>{false, false}));
    EXPECT_FALSE(level.CompleteSecondaryObjective(9, true));
    EXPECT_EQ(objectives.done, (std::vector<bool>{true, false}));
    sound.played.clear();
    EXPECT_TRUE(level.CompleteSecondaryObjective(2, true));
    EXPECT_TRUE(objectives.primaryComplete);
    EXPECT_EQ(objectives.succeeded, (std::vector<bool>{false, true}));
    EXPECT_EQ(sound.played, (std::vector<std::string>{kCompleted, kCompleted}));
    EXPECT_TRUE(level.CompleteSecondaryObjective(1, true));
    EXPECT_EQ(objectives.succeeded, (std::vector<bool>{true, true}));
}

TEST(CLevelSpeakerName, SpeakerTextsBecomeNamesAndColours) {
    TextHost host;
    SetLevelHost(&host);
    struct Case {
        const char* text;
        int32_t language;
        const char* name;
        CLevel::SSpeakerColor color;
    };
    const CLevel::SSpeakerColor orange{};
    const Case cases[] = {
        {"  Stranger FF0000", 0, "Stranger:", {255, 0, 0}},
        {"  Stranger FF0000", 1, "Stranger :", {255, 0, 0}},
        {"Guard 00ff80  ", 0, "Guard:", {0, 255, 128}},
        {"ABCDEF", 0, "ABCDEF:", orange},         // six digits alone are a name
        {"Guard 12345G", 0, "Guard 12345G:", orange}, // not hexadecimal: no colour
        {"CAPTAIN CORIN", 0, "Capitaine Corin:", orange},
        {"captain corin 0000FF", 1, "Capitaine Corin :", {0, 0, 255}},
        {"   ", 0, ":", orange},
    };
    for (const Case& c : cases) {
        host.language = c.language;
        host.tables.clear();
        std::string name;
        CLevel::SSpeakerColor color{1, 2, 3};
        CLevel::FormatSpeakerName(c.text, name, color);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(color.red, c.color.red) << c.text;
        EXPECT_EQ(color.green, c.color.green) << c.text;
        EXPECT_EQ(color.blue, c.color.blue) << c.text;
        // The main table for the lookup, then the second level table.
        EXPECT_EQ(host.tables, (std::vector<int>{0, 2})) << c.text;
    }
    SetLevelHost(nullptr);
}

// "A_VCENTER" with "A_RIGHT" gives 53; unknown names keep 17.
TEST(CLevelTimedText, AlignmentNamesBecomeFlags) {
    struct Case {
        const char* vertical;
        const char* horizontal;
        int alignment;
    };
    const Case cases[] = {{"A_VCENTER", "A_RIGHT", 53}, {"A_BOTTOM", "A_HCENTER", 83}, {"A_TOP", "A_LEFT", 17},
                          {"", "", 17}};
    for (const Case& c : cases) {
        EXPECT_EQ(CLevel::TimedTextAlignment(c.vertical, c.horizontal), c.alignment) << c.vertical << c.horizontal;
    }
}

// The timed text keeps a text of any length (no fixed buffer) looked up in the level's table; the status
// line is set by a key that resolves, kept for one that does not, cleared by an empty key.
TEST(CLevelTimedText, TextsComeFromTheLevelsTable) {
    TextHost host;
    SetLevelHost(&host);
    CLevel level;
    level.ShowTimedText("STR_LONG", 3000, 10, 20, 200, 2, true, "A_BOTTOM", "A_RIGHT", 1000, 4, true);
    EXPECT_EQ(level.GetTimedText().text.size(), 803u);
    EXPECT_EQ(level.GetTimedText().alignment, 85);
    EXPECT_EQ(level.GetTimedText().timeLeftMs, 3000);
    EXPECT_EQ(host.tables, (std::vector<int>{1, 0}));
    level.ShowStatusMessage("STR_LONG");
    EXPECT_EQ(level.GetStatusText().size(), 803u);
    level.ShowStatusMessage("STR_MISSING");
    EXPECT_EQ(level.GetStatusText().size(), 803u);
    level.ShowStatusMessage("");
    EXPECT_TRUE(level.GetStatusText().empty());
    SetLevelHost(nullptr);
}

} // namespace
