/*
 * Checks how the game's save files are written, read back, refused and replaced by their previous
 * copies, with real files in the sandbox's Documents folder. The usual path is to set values on
 * the game object, save, change the values in memory, load and compare, so that a load that reads
 * nothing cannot pass. Bad files come about in two ways: bytes edited on disk break the seal,
 * while WriteForgedSave seals wrong content properly, so that the reader of that format has to
 * refuse it. The tests act on the fixture's game object, its device and the profile flag. Tests
 * with many rows empty the folder, undo the row's change or remake the application object between
 * rows, because files left by one row would change the next.
 */
#include "Data/CDataStream.h"
#include "Data/ProtectValue.h"
#include "HUD/CLevelUi.h"
#include "Level/CLevel.h"
#include "Player/CWeaponUpgrades.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/CLevelCatalogue.h"
#include "Progress/CLevelStateTable.h"
#include "SandboxGameFixture.h"
#include "Save/SaveFileContainer.h"
#include "Screens/CGameSettings.h"
#include "bkot/TrackingManager.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace gametest {
namespace {

using CGameSavesTest = SandboxGameTest;

// Copies the four bytes at offset 4 of a save container in the machine's own byte order. The file
// must hold at least 8 bytes. The results are only compared with each other, so the byte order
// does not matter here.
uint32_t StoredLength(const std::string& file) {
    uint32_t length = 0;
    std::memcpy(&length, file.data() + 4, 4);
    return length;
}

// Two saves of the same balance must differ in their bytes, yet the balance must read back from
// the second one. Comparing whole files is therefore no way to tell whether the statistics
// changed.
TEST_F(CGameSavesTest, StatisticsKeepTheBalanceAndPlayTimeBehindFreshDecoys) {
    game->SetCoinsCount(1234);
    ASSERT_TRUE(game->SaveStatistics());
    const std::string first = ReadDocument("a5.dat");
    ASSERT_TRUE(game->SaveStatistics());
    EXPECT_NE(ReadDocument("a5.dat"), first); // new decoys every time

    // Overwrites the balance in memory, so that 1234 can only come from the file.
    game->SetCoinsCount(7);
    ASSERT_TRUE(game->LoadStatistics());
    EXPECT_EQ(game->GetCoinsCount(), 1234);
    EXPECT_EQ(game->GetMinutesSinceLastSave(), 0);
}

// A failed load must leave the balance as it was. The first load finds no file, the second finds
// text that is no save container, and 55 coins survive both.
TEST_F(CGameSavesTest, AMissingOrDamagedStatisticsFileChangesNothing) {
    game->SetCoinsCount(55);
    EXPECT_FALSE(game->LoadStatistics());
    sandbox.Write("Documents/a5.dat", "not a save at all");
    EXPECT_FALSE(game->LoadStatistics());
    EXPECT_EQ(game->GetCoinsCount(), 55);
}

// Runs the same two checks over the save files in the table. With an empty folder the load returns
// false and logs nothing about the file; with a damaged file and an earlier copy the load
// succeeds, logs both steps and puts the earlier copy back in place.
TEST_F(CGameSavesTest, EverySaveIsFirstRunWhenMissingAndFallsBackToItsPreviousGoodCopyWhenDamaged) {
    // Without an active profile SaveProfile reports success but writes no "a1.dat", and
    // SaveCheckpoint keeps its checkpoint in memory only, so both rows would have no file to
    // damage.
    SetProfileActive(true);
    const struct {
        const char* file;
        std::function<bool()> save;
        std::function<bool()> load;
    } saves[] = {
        {"a1.dat", [this] { return game->SaveProfile("hero", 3, true); },
         [] {
             vantor::core::stringc name;
             int32_t value = 0;
             return ReadProfileHeader(name, value);
         }},
        {"a3.dat", [] { return CLevelCatalogue().SaveProgress(); }, [] { return CLevelCatalogue().LoadProgress(); }},
        {"a4.dat", [this] { return game->GetSettings().Save(); }, [this] { return game->GetSettings().Load(); }},
        {"a5.dat", [this] { return game->SaveStatistics(); }, [this] { return game->LoadStatistics(); }},
        {"a6.dat", [] { return CWeaponUpgrades::Get()->Save(); }, [] { return CWeaponUpgrades::Get()->LoadFile(0); }},
        {"a8.dat", [] { return CConsumableInventory().Save(); }, [] { return CConsumableInventory().Load(); }},
        {"a9.dat", [this] { return game->SaveCheckpoint(); },
         [this] {
             // Drops the checkpoint held in memory, so that the load has only the file to draw on.
             game->ClearCheckpointStream();
             return game->LoadCheckpoint(false);
         }},
    };
    // Empties the whole folder, including the previous and set-aside copies. The log is expected
    // to name ".damaged-1", so copies kept from an earlier part must not be there to take that
    // number.
    const auto clear = [this] {
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Documents());
    };
    for (const auto& save : saves) {
        const std::string file = save.file;
        clear();
        // Starts as true so that the check for false fails if the load never assigns it.
        bool read = true;
        std::string log = LogOf([&] { read = save.load(); });
        EXPECT_FALSE(read) << file;
        EXPECT_EQ(log.find(file), std::string::npos) << "a first run says nothing: " << log;

        clear();
        // The first save becomes the previous good copy when the second one is written, so after
        // the damage the file must hold the bytes of the first save again. For the statistics this
        // tells the two copies apart, because their bytes differ at each save.
        ASSERT_TRUE(save.save()) << file;
        const std::string first = ReadDocument(file);
        ASSERT_TRUE(save.save()) << file;
        std::string damaged = ReadDocument(file);
        // Flips a single bit and leaves the length alone, so the container still looks whole and
        // only the seal can show the change. The expected log line names that very reason.
        damaged[12] ^= 0x20;
        sandbox.Write("Documents/" + file, damaged);
        log = LogOf([&] { read = save.load(); });
        EXPECT_TRUE(read) << file;
        EXPECT_NE(log.find("Save ../Documents/" + file + " is damaged (its seal does not match its content): kept " +
                           "aside as ../Documents/" + file + ".damaged-1"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Save ../Documents/" + file + ": its previous good copy is used"), std::string::npos) << log;
        // The damaged bytes are kept exactly as they were found, under the new name, while the
        // file's own name holds the good copy again.
        EXPECT_EQ(ReadDocument(file + ".damaged-1"), damaged) << file;
        EXPECT_EQ(ReadDocument(file), first) << file;
    }
}

// Writes a sealed save of the format whose stream the function fills (the container's checksum needs no
// key, so any content passes it).
bool WriteForgedSave(const char* path, int32_t format, const std::function<void(CDataStream&)>& fill) {
    // The seal is put on after the stream is filled, so a refusal of such a file comes from the
    // reader of its content and not from the seal check.
    CDataStream stream(256);
    fill(stream);
    return WriteSaveFile(path, format, stream);
}

// A value out of its range is refused as a damaged file is: logged with the reason, kept aside, and the
// previous good copy read in its place. The values that the file's rules mend as they read stay taken.
TEST_F(CGameSavesTest, ASaveWithAValueOutOfItsRangeIsRefusedAndKeptAsideAndItsPreviousCopyRead) {
    SetProfileActive(true);
    // The game saves and restores this level's checkpoint number without being handed the level,
    // so it has to exist while the checkpoint row runs.
    CLevel level;
    CGameSettings& settings = game->GetSettings();
    // Builds the step that writes a bad settings file. The change is captured by copy, since the
    // returned function outlives this call, while the settings are the game's own object.
    const auto badSettings = [&](std::function<void()> change) {
        return [&settings, change] {
            // The marker is set before the change because one row replaces the sensitivity itself
            // with INFINITY; the other order would undo that row's bad value.
            settings.controlSensitivity = 0.25f; // tells this copy from the good one
            change();
            // Save succeeds with a value out of its range: the ranges are checked when the file is
            // read, not when it is written.
            ASSERT_TRUE(settings.Save());
        };
    };
    // The value 0.625 is five eighths, which a float holds exactly, so the later comparison with
    // == is sound. The other fields keep what the previous load gave them, so a row's bad value is
    // gone once the good copy was read.
    const auto goodSettings = [&] {
        settings.controlSensitivity = 0.625f;
        ASSERT_TRUE(settings.Save());
    };
    // Sets a third value first, so that the result tells the outcomes apart: 1.0 means nothing was
    // read, 0.25 the bad copy and 0.625 the good one.
    const auto loadSettings = [&] {
        settings.controlSensitivity = 1.0f;
        return settings.Load() && settings.controlSensitivity == 0.625f;
    };
    // Builds the step that writes a statistics file by hand. Arguments are captured by copy
    // because the step runs long after this call returned.
    const auto statistics = [](int32_t coins, int32_t playTime, float minutes) {
        return [=] {
            ASSERT_TRUE(WriteForgedSave(CGame::kStatisticsFile, CGame::kStatisticsFormat, [=](CDataStream& stream) {
                stream.WriteHeader(false);
                // The order is the file's own: the protected balance stands third and the play
                // time sixth, and the small numbers fill the places of the decoys. Moving an entry
                // would make the reader take a decoy for the balance or the play time.
                for (const int32_t value : {5, 6, ProtectValue(coins, false), 7, 8, playTime, 9}) {
                    stream.WriteInt(value);
                }
                stream.WriteFloatValue(minutes);
                stream.WriteDictionary();
            }));
        };
    };
    // The rows share one settings object, so the lambdas that change it hold references to locals
    // of this test and must not outlive it. The language value 10 is just past the last one, since
    // the languages run from 0 to 9. A NaN volume has its own row because NaN compares false with
    // both bounds, so a check written as "below 0 or above 1" would let it pass.
    const struct {
        const char* file;
        std::function<void()> writeGood;
        std::function<void()> writeBad;
        std::function<bool()> loadGood; // true when the good copy's values were read
        const char* reason;
    } cases[] = {
        {"a4.dat", goodSettings, badSettings([&] { settings.orientation = 7; }), loadSettings,
         "its screen orientation is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.controlScheme = 6; }), loadSettings,
         "its control scheme is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.aimAssist = 2; }), loadSettings,
         "its aim assistance is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.sfxVolume = 1.5f; }), loadSettings,
         "a volume is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.musicVolume = std::nanf(""); }), loadSettings,
         "a volume is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.controlSensitivity = INFINITY; }), loadSettings,
         "its control sensitivity is not a number"},
        {"a4.dat", goodSettings, badSettings([&] { settings.difficulty = 3; }), loadSettings,
         "its difficulty is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { game->SetLanguage(10); }), loadSettings,
         "its language is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.gameSpeed = 0.0f; }), loadSettings,
         "its game speed is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.weaponPresets[0].perk2 = -1; }), loadSettings,
         "a weapon preset is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.weaponPresets[0].jetpack = 2; }), loadSettings,
         "a weapon preset is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.currentPreset = 1; }), loadSettings,
         "its current preset is out of range"},
        {"a4.dat", goodSettings, badSettings([&] { settings.currentSkin = -1; }), loadSettings,
         "its current skin is out of range"},
        {"a4.dat", goodSettings,
         [] {
             // Only four bytes of content, sealed properly, so the container is accepted and the
             // settings reader itself has to notice that the data ends too early.
             ASSERT_TRUE(WriteForgedSave(CGameSettings::kFileName, CGameSettings::kFileFormat,
                                         [](CDataStream& stream) { stream.WriteInt(3); }));
         },
         loadSettings, "its settings are cut short"},
        {"a5.dat",
         [&] {
             // The good copy holds 111 coins and the forged one 222, and the load starts from 0,
             // so the balance read names its source.
             game->SetCoinsCount(111);
             ASSERT_TRUE(game->SaveStatistics());
         },
         statistics(222, -1, 100.0f),
         [&] {
             game->SetCoinsCount(0);
             return game->LoadStatistics() && game->GetCoinsCount() == 111;
         },
         "its play time is out of range"},
        {"a5.dat",
         [&] {
             // Same balances as in the row before, but now the play time is valid and the time of
             // writing is NaN, which shows that the two fields are checked apart from each other.
             game->SetCoinsCount(111);
             ASSERT_TRUE(game->SaveStatistics());
         },
         statistics(222, 10, std::nanf("")),
         [&] {
             game->SetCoinsCount(0);
             return game->LoadStatistics() && game->GetCoinsCount() == 111;
         },
         "its time of writing is out of range"},
        {"a8.dat",
         [] {
             CConsumableInventory consumables;
             consumables.SetCount(4, 5);
             ASSERT_TRUE(consumables.Save());
         },
         [] {
             CConsumableInventory consumables;
             // SetCount and Save both take the negative count, so the refusal has to come from
             // Load.
             consumables.SetCount(4, -1);
             ASSERT_TRUE(consumables.Save());
         },
         [] {
             CConsumableInventory consumables;
             return consumables.Load() && consumables.GetCount(4) == 5;
         },
         "a count is out of range"},
        {"a1.dat", [&] { ASSERT_TRUE(game->SaveProfile("hero", 3, true)); },
         [] {
             ASSERT_TRUE(WriteForgedSave(CGame::kProfileFile, CGame::kProfileFormat, [](CDataStream& stream) {
                 stream.WriteHeader(false);
                 stream.WriteInt(999); // the progress begins nowhere near the end of the name
                 stream.WriteInt(4);
                 stream.WriteString("rogue");
                 stream.WriteDictionary();
             }));
         },
         [] {
             // The good profile is "hero" with 3 and the forged one "rogue" with 4, so a header
             // taken from the wrong copy fails on the name and on the value.
             vantor::core::stringc name;
             int32_t value = 0;
             return ReadProfileHeader(name, value) && name == "hero" && value == 3;
         },
         "its progress marker is out of range"},
        {"a9.dat",
         [&] {
             level.SetCheckpointNumber(6);
             ASSERT_TRUE(game->SaveCheckpoint());
         },
         [] {
             // Header and dictionary alone make a stream that starts well and ends before the
             // checkpoint's other data.
             ASSERT_TRUE(WriteForgedSave(CGame::kCheckpointFile, CGame::kCheckpointFormat, [](CDataStream& stream) {
                 stream.WriteHeader(false);
                 stream.WriteDictionary();
             }));
         },
         [&] {
             // Both places that could still hold 6 are reset, the level and the checkpoint in
             // memory, so the number can only come from the previous copy on disk.
             level.SetCheckpointNumber(0);
             game->ClearCheckpointStream();
             return game->LoadCheckpoint(false) && level.GetCheckpointNumber() == 6;
         },
         "its checkpoint is cut short"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Documents());
        // The preset rows index weaponPresets[0] and the current preset row expects index 1 to be
        // refused, so these rows count on the presets this call leaves. The colours and the
        // language are reset as well, because an earlier row may have changed them.
        settings.ResetWeaponSettings(1);
        settings.skinColors.assign(CGameSettings::kDefaultSkinColorCount, 0u);
        game->SetLanguage(0);
        // An ASSERT that fails inside these functions leaves only the function, not the test: the
        // row goes on and its later checks fail too.
        c.writeGood();
        c.writeBad();
        // Read before the load, because the load moves the bad file to another name.
        const std::string bad = ReadDocument(c.file);
        bool tookGood = false;
        const std::string log = LogOf([&] { tookGood = c.loadGood(); });
        EXPECT_TRUE(tookGood) << c.file << ": " << c.reason << "\n" << log;
        EXPECT_NE(log.find(std::string("Save ../Documents/") + c.file + " is damaged (" + c.reason +
                           "): kept aside as ../Documents/" + c.file + ".damaged-1"),
                  std::string::npos)
            << c.reason << "\n"
            << log;
        EXPECT_EQ(ReadDocument(std::string(c.file) + ".damaged-1"), bad) << c.reason;
    }
}

// Some bad values are not refused but mended while reading: a negative preset count becomes no
// presets, a negative kill signature becomes 0 and multiplayer option 7 becomes 1. The file must
// then stay in place.
TEST_F(CGameSavesTest, SettingsTakeTheValuesTheirFileRulesMend) {
    CGameSettings& settings = game->GetSettings();
    // With no presets the stored count is 0, and the four zero bytes can be checked before they
    // are replaced.
    settings.weaponPresets.clear();
    settings.selectedKillSignature = -5;
    settings.mpOption = 7;
    ASSERT_TRUE(settings.Save());
    // A negative preset count reads as no preset: the count stands after 76 bytes of other fields.
    CDataStream read(256);
    ASSERT_TRUE(ReadSaveFile(CGameSettings::kFileName, CGameSettings::kFileFormat, read));
    // The stream that ReadSaveFile gives still ends with the seal's trailer. It is cut off here
    // because WriteForgedSave seals the patched bytes again.
    std::string bytes(read.GetData(), static_cast<std::size_t>(read.GetSize() - CSaveCipher::kTrailerBytes));
    // Guards the offset: if a field before the count is added or removed, the test stops here
    // instead of patching some other field.
    ASSERT_EQ(bytes.substr(76, 4), std::string(4, '\0'));
    // Integers are stored with the high byte first, so these bytes are the count -2.
    bytes.replace(76, 4, "\xff\xff\xff\xfe");
    ASSERT_TRUE(WriteForgedSave(CGameSettings::kFileName, CGameSettings::kFileFormat, [&](CDataStream& stream) {
        stream.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    }));

    // The presets were emptied above, so without this reset the check for an empty list after the
    // load would prove nothing.
    settings.ResetWeaponSettings(2);
    ASSERT_TRUE(settings.Load());
    EXPECT_TRUE(settings.weaponPresets.empty());
    EXPECT_EQ(settings.selectedKillSignature, 0);
    EXPECT_EQ(settings.mpOption, 1);
    // Mending is not a refusal, so no copy is set aside.
    EXPECT_FALSE(DocumentExists("a4.dat.damaged-1"));
}

// The settings' stream as the file holds it.
std::string SettingsStream(const CGameSettings& settings) {
    CDataStream stream(1024);
    settings.WriteStream(stream);
    return std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
}

// The stream of the settings file, without the seal's trailer.
std::string StoredSettingsStream() {
    CDataStream read(1024);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(ReadSaveFile(CGameSettings::kFileName, CGameSettings::kFileFormat, read));
    return std::string(read.GetData(), static_cast<std::size_t>(read.GetSize() - CSaveCipher::kTrailerBytes));
}

// Overwrites four bytes in place, high byte first, as the stream stores integers: the shifts are
// 24, 16, 8 and 0, so 7 becomes 00 00 00 07 and -3 becomes FF FF FF FD. The cast to unsigned keeps
// the shift well defined for negative values. The string must reach at least four bytes past the
// offset.
void PutInt(std::string& bytes, std::size_t offset, int32_t value) {
    for (int byte = 0; byte < 4; ++byte) {
        bytes[offset + byte] = static_cast<char>(static_cast<uint32_t>(value) >> (24 - 8 * byte));
    }
}

// Offsets in the stream of the default settings (one preset, then the colours).
constexpr std::size_t kMpOptionOffset = 16;
// The preset follows its four-byte count, which stands at 76. The two offsets below lie after the
// preset, so they hold only while the stream has exactly one.
constexpr std::size_t kPresetOffset = 80;
constexpr std::size_t kKillSignatureOffset = 124;
constexpr std::size_t kFirstColourOffset = 136;

// Each case writes a settings file made from the defaults (changed by the case) and reads it into the settings
// of a new application object, as the next run does.
TEST_F(CGameSavesTest, SettingsFileCases) {
    // One row: prepare changes fresh settings, the stream is taken from them, patch edits its
    // bytes, and check sees the loaded settings together with the bytes as they were written,
    // before padding and seal.
    struct Case {
        const char* what;
        std::function<void(CGameSettings&)> prepare; // before the stream is made
        std::function<void(std::string&)> patch;     // the stream's bytes
        int32_t format;
        bool loads;
        std::function<void(CGameSettings&, const std::string& written)> check;
    };
    // A generic lambda that takes any number of arguments, so one value serves as an empty
    // prepare, patch and check although their signatures differ.
    const auto none = [](auto&...) {};
    // Multiplayer option 7 is mended but -3 is not, so that rule acts on the high side only. The
    // file cut short ends at byte 100, which is 20 bytes into the preset, and the row of another
    // format differs from a good file in the format number alone.
    const std::vector<Case> cases = {
        {"multiplayer option 7 reads as 1", none, [](std::string& b) { PutInt(b, kMpOptionOffset, 7); },
         CGameSettings::kFileFormat, true,
         [](CGameSettings& settings, const std::string&) { EXPECT_EQ(settings.mpOption, 1); }},
        {"multiplayer option -3 stays", none, [](std::string& b) { PutInt(b, kMpOptionOffset, -3); },
         CGameSettings::kFileFormat, true,
         [](CGameSettings& settings, const std::string&) { EXPECT_EQ(settings.mpOption, -3); }},
        {"a negative kill signature reads as 0", [](CGameSettings& settings) { settings.selectedKillSignature = 4; },
         [](std::string& b) { PutInt(b, kKillSignatureOffset, -5); }, CGameSettings::kFileFormat, true,
         [](CGameSettings& settings, const std::string&) { EXPECT_EQ(settings.selectedKillSignature, 0); }},
        {"a colour is written R, G, B, A and held as ARGB",
         [](CGameSettings& settings) { settings.skinColors = {0x44112233u}; }, none, CGameSettings::kFileFormat, true,
         [](CGameSettings& settings, const std::string& written) {
             // The colour 0x44112233 has alpha 44, red 11, green 22 and blue 33, so the alpha
             // moves from the front in memory to the end in the file.
             EXPECT_EQ(written.substr(kFirstColourOffset, 4), std::string("\x11\x22\x33\x44", 4));
             EXPECT_EQ(settings.skinColors, (std::vector<uint32_t>{0x44112233u}));
         }},
        {"saving after loading gives the same bytes but the presets' padding",
         [](CGameSettings& settings) {
             // Values other than the defaults, so that equal bytes after the load and save cannot
             // come from settings that were never read.
             settings.weaponPresets[0].perk2 = 7;
             settings.weaponPresets[0].jetpack = 1;
             settings.invertY = true;
             settings.controlSensitivity = 0.5f;
         },
         [](std::string& b) { b.replace(kPresetOffset + 37, 3, "\x01\x02\x03"); }, CGameSettings::kFileFormat, true,
         [](CGameSettings& settings, const std::string& written) {
             ASSERT_TRUE(settings.Save());
             std::string expected = written;
             // Bytes 37 to 39 of the preset carry no value. The patch put 1, 2 and 3 there, and
             // the save after the load writes zeros, so they are the one difference that is
             // expected.
             expected.replace(kPresetOffset + 37, 3, std::string(3, '\0'));
             // Rounds up to a multiple of 8 with integer division: 140 gives 147 / 8 = 18 and so
             // 144, while 144 stays 144.
             expected.resize((expected.size() + 7) / 8 * 8, '\0'); // the seal pads to whole blocks
             EXPECT_EQ(StoredSettingsStream(), expected);
         }},
        {"the five unsaved fields are back to their defaults after a restart",
         [](CGameSettings& settings) {
             // These fields are set before the stream is made but are not part of it. The new
             // application object must therefore show its defaults and not these values.
             settings.masterVolume = 0.25f;
             settings.spareFlag2 = true;
             settings.spareFloat2 = 10.0f;
             settings.spareFlag5 = false;
             settings.ignoredByEnemies = true;
         },
         none, CGameSettings::kFileFormat, true,
         [](CGameSettings& settings, const std::string&) {
             EXPECT_FLOAT_EQ(settings.masterVolume, 1.0f);
             EXPECT_FALSE(settings.spareFlag2);
             EXPECT_FLOAT_EQ(settings.spareFloat2, 90.0f);
             EXPECT_TRUE(settings.spareFlag5);
             EXPECT_FALSE(settings.ignoredByEnemies);
         }},
        {"a file cut short is refused", none, [](std::string& b) { b.resize(kPresetOffset + 20); },
         CGameSettings::kFileFormat, false, none},
        {"a file of another format is refused", none, none, CGameSettings::kFileFormat + 1, false, none},
    };
    // A new application object over an empty documents folder (the old one's last save removed).
    const auto restart = [this] {
        // The fixture lets go of the device before the game is destroyed. The folder is emptied
        // only after that, because destroying the game can write saves of its own.
        device = nullptr;
        DestroyGame();
        MakeGame();
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Documents());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // Taken from an untouched application object, to compare with after a refused load.
        const std::string defaults = SettingsStream(game->GetSettings());
        c.prepare(game->GetSettings());
        std::string bytes = SettingsStream(game->GetSettings());
        c.patch(bytes);
        // Without a second new object the prepared values would still be in memory, and a load
        // that did nothing would look right.
        restart();
        ASSERT_TRUE(WriteForgedSave(CGameSettings::kFileName, c.format, [&](CDataStream& stream) {
            stream.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
        }));
        // Fetched again after the restart, since the settings used for the stream went away with
        // the earlier game object.
        CGameSettings& settings = game->GetSettings();
        EXPECT_EQ(settings.Load(), c.loads);
        // A refused file must leave the settings whole: no field read before the refusal may stay
        // behind. The comparison covers the fields that the stream holds.
        if (!c.loads) {
            EXPECT_EQ(SettingsStream(settings), defaults) << "the defaults stay";
        }
        c.check(settings, bytes);
    }
}

// A level's controls take the stored layout and side again before the orientation turns the screen.
TEST_F(CGameSavesTest, ReadSettingsApplyTheControlsLayoutBeforeTheOrientation) {
    ScreenWidth = 960;
    ScreenHeight = 640;
    vantor::video::IVideoDriver* driver = device->getVideoDriver();
    // Notes the driver's orientation at the moment the controls side is applied, then does the
    // normal work. This makes the order of the two steps visible.
    class SideNotingUi : public CLevelUi {
    public:
        SideNotingUi(CLevel& level, vantor::video::IVideoDriver& driver, std::vector<int>& seen)
            : CLevelUi(level), m_driver(driver), m_seen(seen) {}
        void ApplyControlsSide() override {
            m_seen.push_back(m_driver.getOrientation());
            CLevelUi::ApplyControlsSide();
        }

    private:
        vantor::video::IVideoDriver& m_driver;
        std::vector<int>& m_seen;
    };
    // Declared before the level, so it outlives the level and the interface that keeps a reference
    // to it.
    std::vector<int> orientationsSeen;
    CGameSettings& settings = game->GetSettings();
    // Orientation 1 goes into the file and 3 stays in memory and on the driver, so the load has a
    // real turn to make.
    settings.orientation = 1;
    ASSERT_TRUE(settings.Save());
    settings.orientation = 3;
    game->ApplyControlsLayout(); // no level: nothing to apply

    CLevel level;
    // The level takes ownership of this interface, which replaces the one it had.
    level.SetUi(std::make_unique<SideNotingUi>(level, *driver, orientationsSeen));
    driver->setOrientation(3);
    ASSERT_TRUE(settings.Load());
    // One entry with the old orientation 3 shows that the side was applied once, before the driver
    // turned to 1. The other order would give 1 here.
    EXPECT_EQ(orientationsSeen, (std::vector<int>{3}));
    EXPECT_EQ(driver->getOrientation(), 1);
    EXPECT_EQ(settings.orientation, 1);

    // With no file left, the load returns false and must not touch the controls, so the list keeps
    // its single entry.
    std::filesystem::remove(sandbox.Documents() / "a4.dat");
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(orientationsSeen.size(), 1u) << "a file not read applies nothing";
}

// Follows a balance through damage, recovery, pause, resume and exit. The later saves must neither
// overwrite the copy set aside nor leave a previous copy that cannot be read.
TEST_F(CGameSavesTest, ADamagedStatisticsSaveGivesBackThePreviousBalanceAndStaysKeptThroughPauseAndExit) {
    game->SetCoinsCount(98765);
    // Saved twice, so that the previous copy holds the balance too before the current file is cut.
    ASSERT_TRUE(game->SaveStatistics());
    ASSERT_TRUE(game->SaveStatistics());
    std::string damaged = ReadDocument("a5.dat");
    damaged.resize(damaged.size() - 8); // cut short
    sandbox.Write("Documents/a5.dat", damaged);

    game->SetCoinsCount(0);
    ASSERT_TRUE(game->LoadStatistics());
    EXPECT_EQ(game->GetCoinsCount(), 98765);
    SetGameRunning(true);
    game->Pause();
    game->Resume();
    device = nullptr;
    DestroyGame(); // writes the statistics once more

    EXPECT_EQ(ReadDocument("a5.dat.damaged-1"), damaged);
    // The saves made at pause and exit move files to this name, so it must again be a whole
    // container and not the cut file.
    EXPECT_TRUE(IsValidSaveContainer(ReadDocument("a5.dat.previous")));
    MakeGame();
    std::filesystem::remove(sandbox.Documents() / "a5.dat"); // the previous copy alone holds the balance too
    // A missing file is not a first run when its previous copy is there: the balance comes from
    // that copy.
    ASSERT_TRUE(game->LoadStatistics());
    EXPECT_EQ(game->GetCoinsCount(), 98765);
}

TEST_F(CGameSavesTest, APauseSavesTheSettingsAndTheStatisticsOnceTheyWereRead) {
    // The balance an earlier run saved; this run has not read its statistics yet.
    game->SetCoinsCount(900);
    ASSERT_TRUE(game->SaveStatistics());
    const std::string earlier = ReadDocument("a5.dat");
    // If the pause wrote the statistics now, this 0 would replace the 900 on disk. That is why the
    // game writes them only after it has read them once.
    game->SetCoinsCount(0);
    SetGameRunning(true);

    game->Pause();
    EXPECT_EQ(ReadDocument("a5.dat"), earlier) << "a balance never read must not replace the saved one";
    EXPECT_TRUE(DocumentExists("a4.dat"));
    EXPECT_EQ(game->GetResumeStep(), 1);

    game->Resume(); // reads the statistics again
    EXPECT_EQ(game->GetCoinsCount(), 900);
    // The balance is 900 after the resume, so this gives 1000, and the second pause is allowed to
    // write it.
    game->ModifyCoinsCount(100);
    game->Pause();
    // Different bytes alone prove only that a save took place, since the decoys change each time;
    // the balance read back below proves what was saved.
    EXPECT_NE(ReadDocument("a5.dat"), earlier);
    game->SetCoinsCount(0);
    ASSERT_TRUE(game->LoadStatistics());
    EXPECT_EQ(game->GetCoinsCount(), 1000);
}

// The promotion flag is used up by the first resume. The second one, with the flag cleared,
// reports an ordinary return instead.
TEST_F(CGameSavesTest, AResumeReportsAPromotionLaunchOnceThenTheReturn) {
    // Made before the first pause, because the game finds the tracker by itself and the events
    // queue here.
    bkot::TrackingManager tracker;
    SetLaunchedFromPromotion(true);
    SetGameRunning(true);
    for (int round = 0; round < 2; ++round) {
        game->Pause();
        game->Resume();
    }
    const auto& events = tracker.GetQueuedEvents();
    // Two rounds give exactly two events, so a resume reports one or the other and not both. The
    // ASSERT also guards the indexing below.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, CGame::TRACK_LAUNCH_PROMOTION);
    EXPECT_EQ(events[0].values[0], CGame::TRACK_CODE_LAUNCH_2);
    EXPECT_EQ(events[1].type, CGame::TRACK_RETURN_TO_FOREGROUND);
    EXPECT_FALSE(IsLaunchedFromPromotion());
    EXPECT_TRUE(tracker.GetFlushBatches());
}

// Destroying the game saves the settings and, once they were read, the statistics, and afterwards
// no engine device is registered. The first part covers a game that never read its statistics, the
// second one that did.
TEST_F(CGameSavesTest, TheGameWritesItsStatisticsLastAndThenReleasesTheEngineDevice) {
    game->SetCoinsCount(5);
    ASSERT_TRUE(game->SaveStatistics());
    const std::string earlier = ReadDocument("a5.dat");

    // Destroyed before the statistics were read: the saved balance stays.
    device = nullptr;
    DestroyGame();
    EXPECT_EQ(GetEngineDevice(), nullptr);
    EXPECT_EQ(ReadDocument("a5.dat"), earlier);

    MakeGame();
    ASSERT_TRUE(game->LoadStatistics());
    game->ModifyCoinsCount(20);
    // No Save is called for this value, so finding 0.75 after the restart shows that the exit
    // wrote the settings.
    game->GetSettings().controlSensitivity = 0.75f;
    device = nullptr;
    DestroyGame();
    EXPECT_EQ(GetEngineDevice(), nullptr);

    MakeGame();
    ASSERT_TRUE(game->LoadStatistics());
    // 5 coins from the first save plus the 20 added before the exit.
    EXPECT_EQ(game->GetCoinsCount(), 25);
    ASSERT_TRUE(game->GetSettings().Load());
    EXPECT_FLOAT_EQ(game->GetSettings().controlSensitivity, 0.75f);
}

// Three causes stop the settings save at a pause, and each one has its own words in the log. No
// "a4.dat" may appear in any of the rows.
TEST_F(CGameSavesTest, ASaveThatCannotBeWrittenIsLogged) {
    const struct {
        const char* why;
        void (*block)(const std::filesystem::path& documents);
    } cases[] = {
        {"the file could not be written",
         [](const std::filesystem::path& documents) { std::filesystem::create_directories(documents / "a4.dat.tmp"); }},
        {"the low-disk alert is up", [](const std::filesystem::path&) { SetLowMemoryCheckDone(false); }},
        {"no file system", [](const std::filesystem::path&) { SetEngineDevice(nullptr); }},
    };
    SetGameRunning(true);
    for (const auto& c : cases) {
        c.block(sandbox.Documents());
        const std::string log = LogOf([&] { game->Pause(); });
        EXPECT_NE(log.find(std::string("Cannot save ../Documents/a4.dat: ") + c.why), std::string::npos) << log;
        EXPECT_FALSE(DocumentExists("a4.dat")) << c.why;
        // The rows share one game, so the pause has to be ended before the next row can pause
        // again.
        game->Resume();
        // Undoes all three kinds of block whichever row ran, so that the next row fails for its
        // own cause only.
        std::filesystem::remove_all(sandbox.Documents() / "a4.dat.tmp");
        SetLowMemoryCheckDone(true);
        SetEngineDevice(device);
    }
}

// Having no active profile counts as success when saving and as failure when reading. The reader
// then overwrites both outputs, the name with an empty string and the value with 1, so a caller
// cannot count on its earlier values being kept.
TEST_F(CGameSavesTest, WithoutAnActiveProfileNoProfileIsWritten) {
    EXPECT_TRUE(game->SaveProfile("hero", 3, true));
    EXPECT_FALSE(DocumentExists("a1.dat"));
    vantor::core::stringc name = "x";
    int32_t value = 0;
    EXPECT_FALSE(ReadProfileHeader(name, value));
    EXPECT_EQ(name, "");
    EXPECT_EQ(value, 1);
}

// The value can be changed without writing the profile anew. Sizes must not move, because the name
// and the progress share the file with it.
TEST_F(CGameSavesTest, TheProfileHeaderReadsBackAndItsValueIsRewrittenInPlace) {
    SetProfileActive(true);
    ASSERT_TRUE(game->SaveProfile("hero", 3, false));
    vantor::core::stringc name;
    int32_t value = 0;
    ASSERT_TRUE(ReadProfileHeader(name, value));
    EXPECT_EQ(name, "hero");
    EXPECT_EQ(value, 3);

    const std::string before = ReadDocument("a1.dat");
    // The value goes from one digit to two, yet the file size and the stored length stay the same.
    // Comparing with the file before the loop also catches growth that adds up over several
    // rewrites.
    for (const int32_t rewritten : {9, 10, 11}) {
        ASSERT_TRUE(SaveProfileValue(rewritten));
        const std::string after = ReadDocument("a1.dat");
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(StoredLength(after), StoredLength(before));
        ASSERT_TRUE(ReadProfileHeader(name, value));
        EXPECT_EQ(name, "hero");
        EXPECT_EQ(value, rewritten);
    }
    EXPECT_TRUE(game->LoadProfile());
    EXPECT_TRUE(game->DeleteProfile());
    EXPECT_FALSE(DocumentExists("a1.dat"));
}

// Tells the two homes of a checkpoint apart: LoadCheckpoint(true) restores from memory and
// LoadCheckpoint(false) from the file. Without a profile only the copy in memory is made.
TEST_F(CGameSavesTest, ACheckpointLivesInMemoryAndInItsFileWhileAProfileIsActive) {
    CLevel level;
    level.SetCheckpointNumber(4);
    ASSERT_TRUE(game->SaveCheckpoint());
    EXPECT_FALSE(DocumentExists("a9.dat")); // no profile: memory only
    EXPECT_EQ(game->GetCheckpointLevel(), 4);

    SetProfileActive(true);
    level.SetCheckpointNumber(6);
    ASSERT_TRUE(game->SaveCheckpoint());
    ASSERT_TRUE(DocumentExists("a9.dat"));
    // Restored from memory, even once the file is gone.
    std::filesystem::remove(sandbox.Documents() / "a9.dat");
    // The file is gone and the level is reset, so the 6 can only come from memory.
    level.SetCheckpointNumber(0);
    ASSERT_TRUE(game->LoadCheckpoint(true));
    EXPECT_EQ(level.GetCheckpointNumber(), 6);
    EXPECT_FALSE(game->IsLoadingCheckpoint());

    // Writes the file again, and the copy in memory is then dropped: the reverse of the case
    // above.
    ASSERT_TRUE(game->SaveCheckpoint());
    game->ClearCheckpointStream();
    EXPECT_TRUE(game->HasCheckpoint()); // from the file
    level.SetCheckpointNumber(0);
    ASSERT_TRUE(game->LoadCheckpoint(false));
    EXPECT_EQ(level.GetCheckpointNumber(), 6);

    // Deleting has to remove both homes, or HasCheckpoint would still find one. The level -1
    // stands for no checkpoint.
    EXPECT_TRUE(game->DeleteCheckpoint());
    EXPECT_FALSE(game->HasCheckpoint());
    EXPECT_EQ(game->GetCheckpointLevel(), -1);
}

// The game's level state table travels in the checkpoint file, before the records that follow the level's.
TEST_F(CGameSavesTest, TheCheckpointFileCarriesTheLevelStateTable) {
    CLevel level;
    SetProfileActive(true);
    CLevelStateTable* table = CLevelStateTable::Get();
    ASSERT_NE(table, nullptr) << "made with the application object";
    // Pairs and a counter that are easy to tell from the stray entry added later.
    table->Entries() = {{3, 30}, {4, 40}};
    table->Counters()[7] = 7;
    level.SetCheckpointNumber(5);
    ASSERT_TRUE(game->SaveCheckpoint());
    table->Reset();
    // An entry that is not in the saved table. It must be gone after the load, which shows that
    // the load replaces the table and does not merge into it.
    table->Entries()[9] = 9;
    // Forces the load to take the table from the file and not from the checkpoint in memory.
    game->ClearCheckpointStream();
    level.SetCheckpointNumber(0);
    ASSERT_TRUE(game->LoadCheckpoint(false));
    EXPECT_EQ(level.GetCheckpointNumber(), 5);
    EXPECT_EQ(table->Entries(), (std::map<int32_t, int32_t>{{3, 30}, {4, 40}}));
    EXPECT_EQ(table->Counters()[7], 7);
}

// The checkpoint in memory must outlive a failed read, so that the player can still go back to it.
TEST_F(CGameSavesTest, ARefusedCheckpointFileLeavesTheCheckpointInMemory) {
    CLevel level;
    level.SetCheckpointNumber(2);
    ASSERT_TRUE(game->SaveCheckpoint());
    // Turned on only after the save, so the checkpoint with 2 exists in memory alone and the file
    // below is the only one on disk.
    SetProfileActive(true);
    // Forty equal bytes that form no save container.
    sandbox.Write("Documents/a9.dat", std::string(40, '\x37'));
    EXPECT_FALSE(game->LoadCheckpoint(false));
    EXPECT_EQ(game->GetCheckpointStream().GetSize() > 0, true);
    EXPECT_TRUE(game->LoadCheckpoint(true));
    EXPECT_EQ(level.GetCheckpointNumber(), 2);
}

// A stored layout that is out of date is set aside, and the one shipped in the bundle takes its
// place. The next save then writes the player's file again.
TEST_F(CGameSavesTest, TheInterfaceLayoutFallsBackToTheBundleDefault) {
    // The screen size is part of the name of the bundle's layout file, so these values must match
    // the "960x640" used below.
    ScreenWidth = 960;
    ScreenHeight = 640;
    CLevel level;
    auto* ui = dynamic_cast<CLevelUi*>(level.GetUi());
    ASSERT_NE(ui, nullptr);
    // The bundle's default layout is one with the continue button moved.
    ui->GetContinueButton().SetX(123);
    ASSERT_TRUE(SaveInterfaceLayout());
    const std::string defaults = ReadDocument("a2.dat");
    sandbox.Write("Vesk3.app/interface_960x640.bin", defaults);
    std::string old(4, '\0'); // version 0
    sandbox.Write("Documents/a2.dat", old);
    ui->GetContinueButton().SetX(0);

    ASSERT_TRUE(LoadInterfaceLayout());
    EXPECT_FALSE(DocumentExists("a2.dat")); // the outdated layout is kept aside, never deleted
    EXPECT_EQ(ReadDocument("a2.dat.damaged-1"), old);
    EXPECT_EQ(ui->GetContinueButton().GetX(), 123);

    ASSERT_TRUE(SaveInterfaceLayout());
    // Saving the layout that was just read gives the same bytes as the bundle's file, so no part
    // of it was lost on the way.
    EXPECT_EQ(ReadDocument("a2.dat"), defaults);
    ASSERT_TRUE(LoadInterfaceLayout());
}

// A saved layout followed by bytes it does not need is the player's layout: it loads and stays.
TEST_F(CGameSavesTest, ASavedLayoutWithTrailingBytesLoadsAndStays) {
    CLevel level;
    auto* ui = dynamic_cast<CLevelUi*>(level.GetUi());
    ASSERT_NE(ui, nullptr);
    ui->GetContinueButton().SetX(77);
    ASSERT_TRUE(SaveInterfaceLayout());
    // Sixteen extra bytes after a complete layout. Unlike the outdated layout in the test above,
    // this must neither be refused nor rewritten.
    const std::string saved = ReadDocument("a2.dat") + std::string(16, '\x5A');
    sandbox.Write("Documents/a2.dat", saved);
    ui->GetContinueButton().SetX(0);

    ASSERT_TRUE(LoadInterfaceLayout());
    EXPECT_EQ(ui->GetContinueButton().GetX(), 77);
    // The file keeps its extra bytes, so loading does not write the layout back.
    EXPECT_EQ(ReadDocument("a2.dat"), saved);
    EXPECT_FALSE(DocumentExists("a2.dat.damaged-1"));
}

// Saves and loads within one application object. Fields the file holds are restored, and a field
// outside it keeps whatever value is in memory.
TEST_F(CGameSavesTest, SettingsRoundTripWithTheirFileRules) {
    CGameSettings& settings = game->GetSettings();
    settings.mpOption = 7;
    settings.skinColors = {0x44112233u}; // alpha 68, red 17, green 34, blue 51
    settings.masterVolume = 0.25f;       // not saved
    settings.sfxVolume = 0.5f;
    // The language belongs to the game object but is stored in the settings file, so it has to
    // come back with the settings.
    game->SetLanguage(8);
    ASSERT_TRUE(settings.Save());

    CDataStream stream(64);
    ASSERT_TRUE(ReadSaveFile(CGameSettings::kFileName, CGameSettings::kFileFormat, stream));
    const std::string bytes(stream.GetData(), static_cast<size_t>(stream.GetSize()));
    // Searches the whole stream for the colour in the file's order, so this check does not depend
    // on an offset.
    EXPECT_NE(bytes.find(std::string("\x11\x22\x33\x44", 4)), std::string::npos);

    // Both values are changed so that the load has to bring back 0.5 and language 8.
    settings.sfxVolume = 1.0f;
    game->SetLanguage(0);
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.mpOption, 1);
    ASSERT_EQ(settings.skinColors.size(), 1u);
    EXPECT_EQ(settings.skinColors[0], 0x44112233u);
    EXPECT_FLOAT_EQ(settings.sfxVolume, 0.5f);
    EXPECT_FLOAT_EQ(settings.masterVolume, 0.25f); // untouched by the file
    EXPECT_EQ(game->GetLanguage(), 8);
}

} // namespace
} // namespace gametest
