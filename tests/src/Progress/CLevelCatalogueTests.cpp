/*
 * Checks the level catalogue from building to saving. Designer records go into Build, which keeps
 * the listed elements as two separate lists, campaign and multiplayer, and then lays the words
 * saved in a3.dat over the designed campaign flags. Lookups, selection and unlocking work on those
 * lists by index, and SaveProgress writes the flags back, so a second catalogue built in the same
 * test shows what was stored. The sandbox directory is the state such catalogues share, which is
 * why some tests remove or overwrite a3.dat between two builds.
 */
#include "Data/CDataStream.h"
#include "Objects/Records/CComponentGameLevels.h"
#include "Objects/Records/CComponentMPLevels.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Progress/CLevelCatalogue.h"
#include "ProgressFixture.h"
#include "Save/SaveFileContainer.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace progresstest {
namespace {

using ::testing::ElementsAre;

// A campaign element: its level-file index, keys "K<id>" for its texts and its three bools.
CContainerLevel CampaignLevel(int32_t fileIndex, int32_t firstId, bool locked, bool outOfOrder, bool listed = true) {
    // The text keys and frames take consecutive numbers from firstId, so a swapped field shows up
    // as a wrong number. With firstId 200 the name is K200, the level key K201, the location K202,
    // the climate K203, the alliance K204, and the frames are 205, 206 and 207.
    CContainerLevel level;
    level.name = "unused";
    level.levelFileIndex = fileIndex;
    level.spriteName = "sprite" + std::to_string(fileIndex);
    level.loadingName = "loading" + std::to_string(fileIndex);
    level.nameKey = "K" + std::to_string(firstId);
    level.levelKey = "K" + std::to_string(firstId + 1);
    level.locationKey = "K" + std::to_string(firstId + 2);
    level.climateKey = "K" + std::to_string(firstId + 3);
    level.allianceKey = "K" + std::to_string(firstId + 4);
    level.imageFrames = {firstId + 5, firstId + 6, firstId + 7};
    // flag0 becomes bit 0 of the built flags (locked) and flag1 becomes bit 1 (out of order), so a
    // level with both set gets the word 3.
    level.flag0 = locked;
    level.flag1 = outOfOrder;
    level.listed = listed;
    return level;
}

// Sprite and loading names derive from the file name. The level key and climate key stay unset,
// which lets a test see what the catalogue gives for absent texts. flag0 is set and flag1 is not,
// so the built flags are 1.
CContainerMPLevel MultiplayerLevel(const char* file, int32_t nameId, bool listed, int32_t mask) {
    CContainerMPLevel level;
    level.fileName = file;
    level.spriteName = std::string(file) + "_menu";
    level.loadingName = std::string(file) + "_loading";
    level.nameKey = "K" + std::to_string(nameId);
    level.flag0 = true;
    level.flag1 = false;
    level.listed = listed;
    level.multiplayerMask = mask;
    return level;
}

// Both records are made afresh on each call, so a test can change its copy and build a second
// catalogue from altered data without touching the other tests.
class CLevelCatalogueTest : public ProgressTest {
protected:
    // Campaign: level0 (designed unlocked), level1 (locked), an unlisted one, level2 (locked and out
    // of order), level3 (locked). Multiplayer: from entry 1, "mp_b" and "mp_d" (mp_c is unlisted).
    static CComponentGameLevels Campaign() {
        CComponentGameLevels record;
        // The unlisted element sits in the middle on purpose: level2 is at position 3 of the
        // record but at index 2 of the built list, so code that mixes up the two numberings fails.
        record.levels = {CampaignLevel(0, 100, false, false), CampaignLevel(1, 200, true, false),
                         CampaignLevel(9, 900, true, false, false), CampaignLevel(2, 300, true, true),
                         CampaignLevel(3, 400, true, false)};
        return record;
    }
    static CComponentMPLevels Multiplayer() {
        CComponentMPLevels record;
        // Positions in the record count from 0, so this drops mp_a although it is listed. The
        // built list is mp_b at index 0 and mp_d at index 1.
        record.firstEntry = 1;
        record.levels = {MultiplayerLevel("mp_a", 10, true, 1), MultiplayerLevel("mp_b", 11, true, 6),
                         MultiplayerLevel("mp_c", 12, false, 0), MultiplayerLevel("mp_d", 13, true, 8)};
        return record;
    }
    // Gathers the flags in list order, so one assertion covers the whole campaign and also catches
    // a change to a level that should have been left alone.
    std::vector<uint32_t> CampaignFlags(const CLevelCatalogue& catalogue) const {
        std::vector<uint32_t> flags;
        for (int32_t index = 0; index < catalogue.GetCampaignLevelCount(); ++index) {
            flags.push_back(catalogue.GetLevel(index).flags);
        }
        return flags;
    }
};

// Fields are checked on entries whose list index differs from their record position where that
// matters: campaign index 2 and multiplayer index 1 both lie behind a dropped element.
TEST_F(CLevelCatalogueTest, BuildsTheListedLevelsFromTheDesignerRecords) {
    CLevelCatalogue catalogue;
    const CComponentGameLevels campaign = Campaign();
    const CComponentMPLevels multiplayer = Multiplayer();
    catalogue.Build(&campaign, &multiplayer);
    // Nothing registers the catalogue explicitly; once built, this local object is the one the
    // static accessor returns.
    EXPECT_EQ(CLevelCatalogue::Get(), &catalogue);

    ASSERT_EQ(catalogue.GetCampaignLevelCount(), 4) << "the unlisted element is left out";
    const LevelInfo& second = catalogue.GetLevel(1);
    // The record gives only the file index 1. The built entry holds a complete file name, and the
    // sprite gets its extension too, while the loading name is copied bare.
    EXPECT_EQ(second.file, "level1.lvc");
    EXPECT_EQ(second.sprite, "sprite1.bsprite");
    EXPECT_EQ(second.loadingName, "loading1");
    // Keys are resolved to numeric text ids during the build, K200 to 200. The level key is kept
    // as a string as well, since the current level is also asked for by that key.
    EXPECT_EQ(second.nameId, 200);
    EXPECT_EQ(second.keyId, 201);
    EXPECT_EQ(second.key, "K201");
    EXPECT_EQ(second.locationId, 202);
    EXPECT_EQ(second.climateId, 203);
    EXPECT_EQ(second.allianceId, 204);
    EXPECT_THAT(second.imageFrames, ElementsAre(205, 206, 207));
    EXPECT_EQ(second.multiplayerMask, 0u);
    EXPECT_EQ(catalogue.GetLevel(2).file, "level2.lvc") << "indices count only the listed elements";
    EXPECT_THAT(CampaignFlags(catalogue), ElementsAre(0u, 1u, 3u, 1u));
    // A level counts as unlocked when bit 0 is clear, whatever bit 1 says. With the flags 0, 1, 3,
    // 1 that is the first level alone.
    EXPECT_EQ(catalogue.GetUnlockedLevelCount(), 1);

    ASSERT_EQ(catalogue.GetLevelCount(), 2) << "from the first entry, unlisted ones left out";
    // GetLevelB reads the multiplayer list and GetLevel the campaign list, so the same index means
    // different levels in the two calls.
    const LevelInfo& map = catalogue.GetLevelB(1);
    EXPECT_EQ(map.file, "mp_d.lvc");
    EXPECT_EQ(map.sprite, "mp_d_menu.bsprite");
    // The loading picture is the entry's sprite file, not a file named after loadingName; the
    // loading name is a separate string without an extension.
    EXPECT_EQ(catalogue.GetLoadingPicture(1), "mp_d_menu.bsprite");
    EXPECT_EQ(catalogue.GetLoadingName(1), "mp_d_loading");
    EXPECT_EQ(catalogue.GetLevelNameId(0), 11);
    EXPECT_EQ(catalogue.GetMultiplayerMask(1), 8u);
    EXPECT_EQ(map.flags, 1u);
    // A text whose key was left unset gets the id -1, so -1 means "no text" here just as it does
    // for an index outside the list.
    EXPECT_EQ(map.climateId, -1);
    EXPECT_EQ(map.keyId, -1);
    EXPECT_TRUE(map.key.empty());
    EXPECT_EQ(catalogue.FindLevelB("mp_d.lvc"), 1);
}

// Each getter has a neutral answer of its own for a bad index, and these answers are what callers
// get instead of a failure: -1 for ids, an empty string for names, 0 for the mask and "locked" for
// the lock.
TEST_F(CLevelCatalogueTest, LookupsOutsideTheListsAnswerTheEmptyValues) {
    CLevelCatalogue catalogue;
    const CComponentGameLevels campaign = Campaign();
    const CComponentMPLevels multiplayer = Multiplayer();
    catalogue.Build(&campaign, &multiplayer);
    // The values lie just below the list, just past the four campaign levels, and far beyond. All
    // three are outside the two-entry multiplayer list as well, so one loop serves both kinds of
    // getter.
    for (const int32_t index : {-1, 4, 1000}) {
        EXPECT_TRUE(catalogue.IsLevelLocked(index)) << index;
        EXPECT_EQ(catalogue.GetLevelNameIdA(index), -1);
        EXPECT_EQ(catalogue.GetClimateId(index), -1);
        EXPECT_EQ(catalogue.GetKeyId(index), -1);
        EXPECT_TRUE(catalogue.GetSprite(index).empty());
        EXPECT_TRUE(catalogue.GetLoadingNameA(index).empty());
        EXPECT_TRUE(catalogue.GetLevel(index).file.empty());
        EXPECT_EQ(catalogue.GetLevelNameId(index), -1);
        EXPECT_TRUE(catalogue.GetLoadingPicture(index).empty());
        EXPECT_EQ(catalogue.GetMultiplayerMask(index), 0u);
        // Starting from 0 shows that the call writes all three outputs even for a bad index; an
        // untouched one would still read 0 and not -1.
        int32_t frames[3] = {0, 0, 0};
        catalogue.GetImageFrames(index, &frames[0], &frames[1], &frames[2]);
        EXPECT_THAT(frames, ElementsAre(-1, -1, -1));
    }
    // A miss gives 0, which is also the index of level0.lvc, so the result alone does not tell a
    // caller whether the name was found.
    EXPECT_EQ(catalogue.FindLevel("nowhere.lvc"), 0);
    EXPECT_EQ(catalogue.FindLevel("level3.lvc"), 3);
    EXPECT_EQ(catalogue.FindLevel("LEVEL3.lvc"), 0) << "names compare case-sensitively";

    EXPECT_EQ(catalogue.GetCurrentCampaignLevel(), -1);
    // 4 is one past the last campaign level. The setter does not take it, and the selection stays
    // at -1, the value for "none chosen".
    catalogue.SetCurrentCampaignLevel(4);
    EXPECT_EQ(catalogue.GetCurrentCampaignLevel(), -1);
    EXPECT_TRUE(catalogue.GetCurrentLevelKey().empty());
    catalogue.SetCurrentCampaignLevelByName("level2.lvc");
    EXPECT_EQ(catalogue.GetCurrentCampaignLevel(), 2);
    // Level2 was made with firstId 300, so its level key is K301.
    EXPECT_EQ(catalogue.GetCurrentLevelKey(), "K301");
    // An unknown name does not keep the previous choice of 2: the selection goes to 0, matching
    // what FindLevel answers for a miss.
    catalogue.SetCurrentCampaignLevelByName("unknown.lvc");
    EXPECT_EQ(catalogue.GetCurrentCampaignLevel(), 0);

    catalogue.SetCurrentLevel(7); // stored unchecked
    EXPECT_EQ(catalogue.GetCurrentLevel(), 7);
    // The multiplayer selection is checked when it is used, not when it is set, so index 7 gives
    // the id -1 here.
    EXPECT_EQ(catalogue.GetCurrentLevelNameId(), -1);
    catalogue.SetCurrentLevel(1);
    EXPECT_EQ(catalogue.GetCurrentLevelNameId(), 13);
}

// Follows the order used after a finished level: advance first, then unlock the level arrived at.
// A lock alone does not stop the advance, since level 3 is still locked when it is reached.
TEST_F(CLevelCatalogueTest, AdvancingSkipsLevelsThatAreLockedAndOutOfOrder) {
    CLevelCatalogue catalogue;
    const CComponentGameLevels campaign = Campaign(); // flags 0, 1, 3, 1
    // Either record may be null; the catalogue then has no levels of that kind.
    catalogue.Build(&campaign, nullptr);
    catalogue.SetCurrentCampaignLevel(1);
    ASSERT_TRUE(catalogue.AdvanceToNextLevel());
    EXPECT_EQ(catalogue.GetCurrentCampaignLevel(), 3) << "level 2 has bits 0 and 1 set";
    catalogue.UnlockCurrentLevel();
    EXPECT_FALSE(catalogue.IsLevelLocked(3));
    // The index moves even when the call answers false: from 3 it goes to 4, one past the end. A
    // caller has to look at the answer before using the current level.
    EXPECT_FALSE(catalogue.AdvanceToNextLevel()) << "from the last level";
    EXPECT_EQ(catalogue.GetCurrentCampaignLevel(), 4);
    catalogue.UnlockCurrentLevel(); // outside the list: nothing

    // Clears bit 0 only where bit 1 is clear. The third level, with the word 3, keeps its lock.
    catalogue.UnlockRegularLevels();
    EXPECT_THAT(CampaignFlags(catalogue), ElementsAre(0u, 0u, 3u, 0u));
    // Clears bit 0 on every level and leaves bit 1 as it is, so 3 becomes 2 and the level still
    // counts as out of order.
    catalogue.UnlockAllLevels();
    EXPECT_THAT(CampaignFlags(catalogue), ElementsAre(0u, 0u, 2u, 0u));
    EXPECT_EQ(catalogue.GetUnlockedLevelCount(), 4);
}

// Saved words are matched to levels by file name, not by position. Each part writes a3.dat with
// one catalogue and reads it through the Build of another.
TEST_F(CLevelCatalogueTest, ProgressRoundTripsThroughTheSaveFile) {
    CComponentGameLevels campaign = Campaign();
    // Two campaign levels share a file name: both take its saved word.
    campaign.levels.push_back(CampaignLevel(1, 500, true, false));
    const CComponentMPLevels multiplayer = Multiplayer();
    {
        CLevelCatalogue catalogue;
        catalogue.Build(&campaign, &multiplayer);
        catalogue.UnlockRegularLevels();
        // The flag has to be clear beforehand, otherwise the check after SaveProgress would prove
        // nothing.
        ASSERT_FALSE(game->AreSavesChanged());
        ASSERT_TRUE(catalogue.SaveProgress());
        EXPECT_TRUE(game->AreSavesChanged()) << "the application hears of it";
    }
    {
        CLevelCatalogue catalogue;
        catalogue.Build(&campaign, &multiplayer);
        // The designed flags would be 0, 1, 3, 1, 1. The zeros at indices 1, 3 and 4 come from the
        // file, and index 4 gets its zero through the file name it shares with index 1.
        EXPECT_THAT(CampaignFlags(catalogue), ElementsAre(0u, 0u, 3u, 0u, 0u));
    }

    // Every level locked and saved: loading unlocks the first one only.
    CComponentGameLevels locked = Campaign();
    // This record is designed with no locks at all, giving the flags 0, 0, 2, 0, so a lock seen
    // after its build can only come from the saved file.
    CComponentGameLevels unlocked = Campaign();
    for (std::size_t index = 0; index < locked.levels.size(); ++index) {
        locked.levels[index].flag0 = true;
        unlocked.levels[index].flag0 = false;
    }
    // Without this the build of the locked record would load the words saved above, and the file
    // written next would hold levels that are already unlocked.
    std::filesystem::remove(sandbox.Documents() / "a3.dat");
    {
        CLevelCatalogue catalogue;
        catalogue.Build(&locked, nullptr);
        ASSERT_TRUE(catalogue.SaveProgress());
    }
    {
        CLevelCatalogue catalogue;
        catalogue.Build(&unlocked, nullptr);
        // The saved words are 1, 1, 3, 1 and replace the designed ones whole; bit 0 of the first
        // is then cleared so that the campaign can be started.
        EXPECT_THAT(CampaignFlags(catalogue), ElementsAre(0u, 1u, 3u, 1u));
    }

    // A file whose names no longer exist changes nothing but still unlocks the first level.
    CComponentGameLevels renamed = Campaign();
    // Every element points at file index 3, so once that entry is renamed below, none of the names
    // stored in the file matches a level. The designed words are 1, 1, 3, 1 and only the first one
    // changes.
    for (CContainerLevel& level : renamed.levels) {
        level.levelFileIndex = 3;
        level.flag0 = true;
    }
    // Must come before Build, which turns the file indices into names.
    host.levelFiles[3] = "renamed";
    CLevelCatalogue other;
    other.Build(&renamed, nullptr);
    EXPECT_THAT(CampaignFlags(other), ElementsAre(0u, 1u, 3u, 1u));
}

TEST_F(CLevelCatalogueTest, TheProgressFileHoldsTheNamesAndWordsInDictionaryForm) {
    CComponentGameLevels campaign;
    // The one level is designed locked. No progress file exists yet, so the build does not unlock
    // it and the word saved below is 1.
    campaign.levels = {CampaignLevel(0, 100, true, false)};
    CComponentMPLevels noMaps;
    noMaps.firstEntry = -1;
    noMaps.levels = {MultiplayerLevel("mp_a", 10, true, 1)};
    CLevelCatalogue catalogue;
    catalogue.Build(&campaign, &noMaps);
    EXPECT_EQ(catalogue.GetLevelCount(), 0) << "a first entry of -1 gives no maps";
    ASSERT_TRUE(catalogue.SaveProgress());

    const std::string file = ReadDocument("a3.dat");
    ASSERT_GE(file.size(), 8u);
    // The length is passed because the literal contains zero bytes; without it the string would
    // end after the first byte. This number has its low byte first, unlike the big-endian numbers
    // of the stream inside the file.
    EXPECT_EQ(file.substr(0, 4), std::string("\x02\x00\x00\x00", 4)) << "format number 2";
    CDataStream stream(64);
    ASSERT_TRUE(ReadSaveFile(CLevelCatalogue::kProgressFile, 2, stream));
    // The header takes 9 bytes (4 for DICT, 4 for the table position, 1 for the width) and the
    // four numbers after it take 16, so the table starts at 25, which is 0x19. The table adds 4
    // bytes of count, 4 of length and 10 of text, which makes 43.
    const std::string expected("DICT\x00\x00\x00\x19\x00" // header: the table at byte 25, narrow
                               "\x00\x00\x00\x01"         // one campaign level
                               "\x00\x00\x00\x00"         // its name: dictionary entry 0
                               "\x00\x00\x00\x01"         // its flags
                               "\x00\x00\x00\x00"         // no multiplayer level
                               "\x00\x00\x00\x01"         // the table: one entry
                               "\x00\x00\x00\x0a"
                               "level0.lvc", // of 10 bytes
                               43);
    // The stream may be longer than the expected bytes, so only this prefix is compared. The size
    // is asserted first because the string below reads 43 bytes without any check of its own.
    ASSERT_GE(stream.GetSize(), 43);
    EXPECT_EQ(std::string(stream.GetData(), 43), expected);
}

// Two kinds of damage are tried: content that no longer fits its seal, and content correctly
// sealed but impossible to read. In both cases the designed flags must survive whole.
TEST_F(CLevelCatalogueTest, ADamagedProgressFileIsRefusedAndKeptAside) {
    const CComponentGameLevels campaign = Campaign();
    {
        CLevelCatalogue catalogue;
        catalogue.Build(&campaign, nullptr);
        // The saved words become 0, 0, 2, 0 and differ from the designed 0, 1, 3, 1, so the flags
        // would show it if a refused file were loaded after all.
        catalogue.UnlockAllLevels();
        ASSERT_TRUE(catalogue.SaveProgress());
    }
    const std::string good = ReadDocument("a3.dat");

    // A flipped bit: the container refuses it.
    std::string flipped = good;
    // Byte 12 lies behind the four bytes of the format number, so the number still reads 2 and the
    // refusal has to come from the seal.
    flipped[12] ^= 0x10;
    sandbox.Write("Documents/a3.dat", flipped);
    {
        CLevelCatalogue catalogue;
        const std::string log = gametest::LogOf([&] { catalogue.Build(&campaign, nullptr); });
        EXPECT_THAT(CampaignFlags(catalogue), ElementsAre(0u, 1u, 3u, 1u)) << "the designed flags stay";
        EXPECT_NE(log.find("Save ../Documents/a3.dat is damaged (its seal does not match its content): kept aside "
                           "as ../Documents/a3.dat.damaged-1"),
                  std::string::npos)
            << log;
        // Keeping aside is a move: the same bytes are found under the new name and a3.dat itself
        // is gone, so the next build finds no file. The number at the end rises with each kept
        // file, and the second case below gets damaged-2.
        EXPECT_EQ(ReadDocument("a3.dat.damaged-1"), flipped) << "the file is kept as it is";
        EXPECT_FALSE(std::filesystem::exists(sandbox.Documents() / "a3.dat"));
    }

    // A sealed stream whose level count is beyond its bytes: refused before any level changes.
    CDataStream stream(64);
    // Written by hand in the order of the real file: the level count, then a name and its flags,
    // then the multiplayer count, and the dictionary last. The one entry would clear level1's
    // lock, while the following count claims 100000 entries that are not there.
    stream.WriteHeader(false);
    stream.WriteCount(1);
    stream.WriteString("level1.lvc");
    stream.WriteCount(0);
    stream.WriteCount(100000);
    stream.WriteDictionary();
    // Going through the normal writer gives the content a matching seal, so the refusal must come
    // from the check of the entries.
    ASSERT_TRUE(WriteSaveFile(CLevelCatalogue::kProgressFile, 2, stream));
    {
        CLevelCatalogue catalogue;
        const std::string log = gametest::LogOf([&] { catalogue.Build(&campaign, nullptr); });
        // Had entries been applied while reading, level1 would already be 0 when the impossible
        // count was met. Its 1 shows that the counts are checked before any flag is written.
        EXPECT_THAT(CampaignFlags(catalogue), ElementsAre(0u, 1u, 3u, 1u)) << "level1 keeps its lock";
        EXPECT_NE(log.find("a3.dat is damaged (its level entries are cut short): kept aside as "
                           "../Documents/a3.dat.damaged-2"),
                  std::string::npos)
            << log;
    }

    // No file at all: designed flags, and nothing logged.
    std::filesystem::remove(sandbox.Documents() / "a3.dat");
    CLevelCatalogue catalogue;
    const std::string log = gametest::LogOf([&] { catalogue.Build(&campaign, nullptr); });
    EXPECT_EQ(log.find("a3.dat"), std::string::npos) << log;
}

// RebuildCampaign gets no record from its caller. It takes the campaign from the object library,
// so the test writes one with the campaign under the expected template.
TEST_F(CLevelCatalogueTest, RebuildingTheCampaignRestoresTheDesignedFlagsFromTheLibrary) {
    RegisterComponentRecords();
    CObjectLibraryWriter writer;
    writer.AddTemplate(CLevelCatalogue::kLevelsTemplate).Add(Campaign(), true);
    sandbox.Write("Vesk3.app/gol.bin", writer.Build());
    // The library is written inside the bundle, and the bundle is made the working directory
    // before anything is read from it.
    std::filesystem::current_path(sandbox.Bundle());

    CLevelCatalogue catalogue;
    const CComponentGameLevels campaign = Campaign();
    const CComponentMPLevels multiplayer = Multiplayer();
    catalogue.Build(&campaign, &multiplayer);
    catalogue.UnlockAllLevels();
    catalogue.RebuildCampaign();
    // The flags were 0, 0, 2, 0 after the unlocking. No progress was saved in this test, so
    // nothing is laid over the designed words.
    EXPECT_THAT(CampaignFlags(catalogue), ElementsAre(0u, 1u, 3u, 1u));
    EXPECT_EQ(catalogue.GetLevelCount(), 2) << "the multiplayer list stays";
}

// Records are passed by a common base type, so the catalogue has to look at the type id before it
// uses one.
TEST_F(CLevelCatalogueTest, PlayerRecordsAreCopiedAndRecordsOfOtherTypesIgnored) {
    CLevelCatalogue catalogue;
    const CComponentMPLevels multiplayer = Multiplayer();
    // A record of the wrong type counts as absent: both lists end up empty and the build does not
    // fail.
    catalogue.Build(&multiplayer, nullptr); // each record in the other's place
    EXPECT_EQ(catalogue.GetCampaignLevelCount(), 0);
    EXPECT_EQ(catalogue.GetLevelCount(), 0);
    {
        // The record dies at the end of this block, before it is looked at below, so the catalogue
        // must hold a copy and not the pointer.
        const CComponentGameLevels campaign = Campaign();
        catalogue.SetPlayerData(&campaign, nullptr, &multiplayer);
    }
    ASSERT_NE(catalogue.GetPlayerData(0), nullptr);
    EXPECT_EQ(catalogue.GetPlayerData(0)->GetTypeId(), CComponentGameLevels::kTypeId);
    // Slot 1 was set to null, and index 3 is one past the three slots; both answer null.
    EXPECT_EQ(catalogue.GetPlayerData(1), nullptr);
    EXPECT_EQ(catalogue.GetPlayerData(3), nullptr);
}

} // namespace
} // namespace progresstest
