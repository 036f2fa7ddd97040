// The level's body of the checkpoint save: its bytes, a load into a fresh level, the rules for time, sky box
// and music, strings as dictionary indices, and damaged bodies that fail with a log line (the suite runs
// under AddressSanitizer in CI).
#include "Level/CLevel.h"

#include "Data/CDataStream.h"
#include "Progress/CLevelStateTable.h"
#include "Sound/CSoundManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A sound manager whose music "theme" (id 12) plays; notes what is started.
class MusicSounds : public CSoundManager {
public:
    int32_t GetSoundId(const std::string& name) const override { return name == "theme" ? 12 : -1; }
    std::string GetSoundFileName(int32_t soundId) const override { return soundId == 12 ? "theme" : ""; }
    bool IsSoundIdPlaying(int32_t soundId) const override { return playing && soundId == 12; }
    int64_t PlaySound(int32_t soundId, int loop) override {
        started.push_back({soundId, loop});
        return CSoundManager::kNoEmitter;
    }
    bool playing = true;
    std::vector<std::pair<int32_t, int>> started;
};

std::string Bytes(const CDataStream& stream, int from, int to) {
    return std::string(stream.GetData() + from, stream.GetData() + to);
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// A level with something in every field the body keeps.
void Fill(CLevel& level) {
    level.SetMotionBlurEnabled(true);
    level.SetLevelTime(1234);
    level.SetLevelObjectiveText(33);
    level.SetPrimaryObjective(5);
    level.AddSecondaryObjective(10);
    level.CompleteSecondaryObjective(10, false);
    level.GetMusic() = {12, true};
    CLevel::SDialogEntry entry;
    entry.textIds = {77};
    entry.speakers = {{"Kira:", {1, 2, 3}}};
    level.GetDialogHistory().push_back(entry);
    level.SetColorGradingState(true, "dusk");
    level.GetFogController()->Reset();
}

class CLevelCheckpointTest : public ::testing::Test {
protected:
    // The body written as a dictionary stream, read back into a fresh level.
    std::string SaveAsDictionaryStream(CLevel& level) {
        CDataStream stream(1024);
        stream.WriteHeader(false);
        bodyStart = stream.GetPosition();
        EXPECT_TRUE(level.SaveCheckpoint(stream));
        bodyEnd = stream.GetPosition();
        stream.WriteDictionary();
        return Bytes(stream, 0, stream.GetSize());
    }
    bool Load(CLevel& level, std::string bytes) {
        saved = std::move(bytes);
        CDataStream stream(saved.data(), static_cast<int>(saved.size()), false);
        stream.ReadHeader();
        return level.LoadCheckpoint(stream);
    }

    MusicSounds sound;
    std::string saved;
    int bodyStart = 0;
    int bodyEnd = 0;
};

// The body's bytes around the fog record: ambience, motion blur, time; then sky box, objective line,
// objectives, music (the name an index into the dictionary), history, and after the LOD table the marker.
TEST_F(CLevelCheckpointTest, TheBodyHasItsFixedLayout) {
    sound.SetThemeSoundId(7);
    const std::string bytes = [&] {
        CLevel level;
        Fill(level);
        return SaveAsDictionaryStream(level);
    }();
    const std::string body = bytes.substr(static_cast<size_t>(bodyStart), static_cast<size_t>(bodyEnd - bodyStart));
    EXPECT_EQ(Hex(body.substr(0, 9)), "00000007" "01" "000004D2");
    const std::string afterFog = body.substr(9 + CFogController::kStateBytes);
    EXPECT_EQ(Hex(afterFog.substr(0, 48)), "FFFFFFFF"             // no sky box
                                           "00000021"             // objective line 33
                                           "00000005" "01"        // primary 5, panel flag
                                           "00000001" "0000000A" "01" "00" // one secondary, done, failed
                                           "00000000" "01"        // music name (dictionary 0), loops
                                           "00000001" "00000000" "00000001" // one entry of one line
                                           "0000004D" "00000001");          // id 77, speaker name (dictionary 1)
    EXPECT_EQ(Hex(afterFog.substr(48, 12)), "000000010000000200000003");
    // Margin and ten distances, then the marker.
    EXPECT_EQ(Hex(afterFog.substr(60 + 44, 4)), "0000A00B");
}

// Loaded into a fresh level, the values come back; the speaker names, table and reverb are texts.
TEST_F(CLevelCheckpointTest, ALoadBringsTheLevelBack) {
    sound.SetReverbPreset("cave");
    std::string bytes;
    {
        CLevel level;
        Fill(level);
        level.GetFogController()->SetNear(12.0f, -1);
        level.GetFogController()->Update(1);
        bytes = SaveAsDictionaryStream(level);
    }
    sound.SetReverbPreset("");
    CLevel loaded;
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_TRUE(loaded.IsMotionBlurEnabled());
    EXPECT_EQ(loaded.GetLevelTime(), 1234);
    EXPECT_EQ(loaded.GetLevelObjectiveText(), 33);
    const CLevel::SObjectives& objectives = loaded.GetObjectives();
    EXPECT_EQ(objectives.primaryTextId, 5);
    EXPECT_TRUE(objectives.popupPending);
    EXPECT_EQ(objectives.secondary, std::vector<int32_t>{10});
    EXPECT_EQ(objectives.done, std::vector<bool>{true});
    EXPECT_EQ(objectives.succeeded, std::vector<bool>{false});
    ASSERT_EQ(loaded.GetDialogHistory().size(), 1u);
    EXPECT_EQ(loaded.GetDialogHistory()[0].textIds, std::vector<int32_t>{77});
    EXPECT_EQ(loaded.GetDialogHistory()[0].speakers[0].name, "Kira:");
    EXPECT_EQ(loaded.GetDialogHistory()[0].speakers[0].color.blue, 3);
    EXPECT_EQ(loaded.GetMusic().soundId, 12);
    EXPECT_EQ(sound.started, (std::vector<std::pair<int32_t, int>>{{12, 1}}));
    EXPECT_TRUE(loaded.IsColorGradingOn());
    EXPECT_EQ(loaded.GetColorGradingTable(), "dusk");
    EXPECT_EQ(sound.GetReverbPreset(), "cave");
    EXPECT_EQ(sound.GetReverbRamp(), 0); // a loaded checkpoint sounds at once as it was saved
    EXPECT_EQ(loaded.GetFogController()->GetTarget().fogNear, 12.0f);

    // Read again (a restart reads the same checkpoint), the body replaces what the level holds.
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.GetObjectives().secondary, std::vector<int32_t>{10});
    EXPECT_EQ(loaded.GetObjectives().done, std::vector<bool>{true});
    EXPECT_EQ(loaded.GetDialogHistory().size(), 1u);
}

// A level already running keeps its time; a sky box of -1 leaves the level's; without music playing the
// id is 0 and nothing starts; an empty history is count 0; any marker value loads.
TEST_F(CLevelCheckpointTest, TimeSkyBoxMusicAndHistoryRules) {
    sound.playing = false;
    std::string bytes;
    {
        CLevel level;
        level.SetLevelTime(5000);
        level.GetMusic() = {12, false};
        bytes = SaveAsDictionaryStream(level);
    }
    const size_t marker = bytes.find(std::string("\x00\x00\xA0\x0B", 4), static_cast<size_t>(bodyStart));
    ASSERT_NE(marker, std::string::npos);
    bytes.replace(marker, 4, std::string("\x12\x34\x56\x78", 4));

    {
        CLevel running;
        running.SetLevelTime(42);
        ASSERT_TRUE(Load(running, bytes));
        EXPECT_EQ(running.GetLevelTime(), 42);
        EXPECT_EQ(running.GetCurrentSkyBox(), -1);
        EXPECT_EQ(running.GetMusic().soundId, 0);
        EXPECT_TRUE(sound.started.empty());
        EXPECT_TRUE(running.GetDialogHistory().empty());
    }
    // A level at time 0 takes the saved time. (A new level replaces the running one, so one at a time.)
    CLevel fresh;
    ASSERT_TRUE(Load(fresh, bytes));
    EXPECT_EQ(fresh.GetLevelTime(), 5000);
}

// One speaker name used in ten lines is one dictionary string: each further line adds only its 20 bytes.
TEST_F(CLevelCheckpointTest, ASpeakerNameIsStoredOnce) {
    auto sizeWithLines = [this](int lines) {
        CLevel level;
        CLevel::SDialogEntry entry;
        for (int i = 0; i < lines; ++i) {
            entry.textIds.push_back(i);
            entry.speakers.push_back({"Marek:", {}});
        }
        level.GetDialogHistory().push_back(entry);
        return SaveAsDictionaryStream(level).size();
    };
    EXPECT_EQ(sizeWithLines(10) - sizeWithLines(1), 9u * 20u);
}

// A body cut at any byte before the state table fails the load with a log line and reads nothing past the end;
// so do counts that the bytes left cannot hold.
TEST_F(CLevelCheckpointTest, DamagedBodiesFail) {
    std::string body;
    {
        CLevel level;
        Fill(level);
        CDataStream stream(1024);
        level.SaveCheckpoint(stream);
        body = Bytes(stream, 0, stream.GetSize());
    }
    {
        CLevel whole;
        std::string copy = body;
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        ASSERT_TRUE(whole.LoadCheckpoint(stream));
    }
    // The state table's block (its tag, length and empty record) closes the body; cuts inside it are tried below.
    const size_t tableBlock = body.size() - 8 - CLevelStateTable::kFixedBytes;
    for (size_t cut = 0; cut < tableBlock; ++cut) {
        CLevel level;
        std::vector<char> copy(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        EXPECT_FALSE(level.LoadCheckpoint(stream)) << "cut at " << cut;
    }
    // The secondary-objective count (after 9 + 108 + 13 bytes) made huge.
    std::string huge = body;
    huge.replace(9 + CFogController::kStateBytes + 13, 4, std::string("\x7F\xFF\xFF\xFF", 4));
    CLevel level;
    CDataStream stream(huge.data(), static_cast<int>(huge.size()), false);
    EXPECT_FALSE(level.LoadCheckpoint(stream));
    EXPECT_TRUE(level.GetObjectives().secondary.empty());
}

// The state table is the body's last block: saved and read back into a fresh level it holds its values, a
// restart keeps no entries of the life before, and a body from before the block reads with an empty table.
TEST_F(CLevelCheckpointTest, TheStateTableTravelsAsTheLastBlock) {
    CLevelStateTable table;
    std::string bytes;
    {
        CLevel level;
        Fill(level);
        table.Counters() = {1, 2, 3, 4, 5, 6, 7, 8};
        table.Entries() = {{10, 100}, {11, 110}};
        table.Extras() = {21, 22};
        bytes = SaveAsDictionaryStream(level);
    }
    table.Reset();
    table.Entries()[99] = 9; // of the life before the restart
    {
        CLevel loaded;
        ASSERT_TRUE(Load(loaded, bytes));
    }
    EXPECT_EQ(table.Counters()[7], 8);
    EXPECT_EQ(table.Entries(), (std::map<int32_t, int32_t>{{10, 100}, {11, 110}}));
    EXPECT_EQ(table.Extras()[1], 22);

    // A body without the block, as written before it existed (here without the dictionary, so that the block's
    // bytes come off its end): the level loads, the table is empty, and the stream stands where the body ends.
    std::string old;
    table.Reset();
    {
        CLevel level;
        Fill(level);
        CDataStream stream(1024);
        level.SaveCheckpoint(stream);
        old = Bytes(stream, 0, stream.GetSize());
    }
    const size_t blockBytes = 8 + CLevelStateTable::kFixedBytes;
    ASSERT_EQ(Hex(old.substr(old.size() - blockBytes, 4)), "4C535442") << "the block's tag";
    old.resize(old.size() - blockBytes);
    table.Entries()[99] = 9;
    {
        CLevel loaded;
        CDataStream stream(old.data(), static_cast<int>(old.size()), false);
        ASSERT_TRUE(loaded.LoadCheckpoint(stream));
        EXPECT_EQ(stream.GetPosition(), static_cast<int>(old.size()));
        EXPECT_EQ(loaded.GetLevelTime(), 1234);
    }
    EXPECT_TRUE(table.Entries().empty());
    EXPECT_EQ(table.Counters()[0], 0);
}

// A table block whose count the block cannot hold, or that is cut, leaves the table empty and the rest read.
TEST_F(CLevelCheckpointTest, ADamagedStateTableLeavesItEmptyAndTheLevelLoaded) {
    CLevelStateTable table;
    std::string body;
    {
        CLevel level;
        Fill(level);
        table.Entries() = {{1, 2}};
        CDataStream stream(1024);
        level.SaveCheckpoint(stream);
        body = Bytes(stream, 0, stream.GetSize());
    }
    // The entry count sits after the tag, the length and the eight counters.
    const size_t count = body.size() - (CLevelStateTable::kFixedBytes + CLevelStateTable::kEntryBytes) + 32;
    std::string huge = body;
    huge.replace(count, 4, std::string("\x3B\x9A\xCA\x00", 4)); // 10^9
    for (const std::string& damaged : {huge, body.substr(0, body.size() - 4)}) {
        table.Entries() = {{5, 5}};
        CLevel level;
        std::string copy = damaged;
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        EXPECT_TRUE(level.LoadCheckpoint(stream));
        EXPECT_EQ(level.GetLevelTime(), 1234);
        EXPECT_TRUE(table.Entries().empty());
    }
}

} // namespace
