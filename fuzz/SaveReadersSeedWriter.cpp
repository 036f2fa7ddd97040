// Writes the seeds of the save readers' fuzz target into the folder given: the opened streams of a good
// save of each kind (settings, statistics, profile with and without progress, level progress,
// upgrades, consumables, checkpoint), a HUD layout, and settings cut short and out of range.
#include "WriteSeed.h"

#include "Data/CDataStream.h"
#include "Player/CWeaponUpgrades.h"
#include "Screens/CGameSettings.h"

#include <functional>
#include <string>

namespace {

// The fill function decides the whole layout. The copy takes its length from the stream, so zero
// bytes inside it are kept.
std::string SaveSeedStream(const std::function<void(CDataStream&)>& fill) {
    CDataStream stream(256);
    fill(stream);
    return std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
}

// Starts from default settings, so a seed differs from the plain one only in what the change
// function sets.
std::string SettingsSeed(const std::function<void(CGameSettings&)>& change) {
    CGameSettings settings;
    change(settings);
    return SaveSeedStream([&settings](CDataStream& stream) { settings.WriteStream(stream); });
}

// The upgrades file as the upgrades write it: credits, earned credits and two records, one bought.
std::string UpgradesSeed() {
    // The records are declared before the upgrades that are bound to them by address, so they
    // outlive that binding.
    CComponentUpgradesManager records;
    records.upgrades.resize(2);
    records.upgrades[0].bought = true;
    CWeaponUpgrades upgrades;
    upgrades.BindRecords(&records, {}, {});
    upgrades.SetCredits(250);
    upgrades.AddCredits(15);
    // Must come after the credits and records are set, since the stream fetched next holds what
    // this call wrote.
    upgrades.WriteStream();
    const CDataStream& stream = upgrades.GetStream();
    return std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
}

} // namespace

// The seeds are bare streams without format, length or sealing, because the fuzz target adds those
// itself. It puts each input into every save file, so a seed also reaches readers of the other
// kinds.
bool WriteSaveReadersSeeds(const std::filesystem::path& folder) {
    const std::string settings = SettingsSeed([](CGameSettings&) {});
    // The explicit length of 4 keeps the zero bytes; without it the string would end after the
    // first byte. With the 24 bytes added below, the layout is 28 bytes long.
    std::string layout("\x27\0\0\0", 4);
    layout += std::string(24, '\x11');
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"settings.bin", settings},
        {"settings-cut.bin", settings.substr(0, settings.size() / 2)},
        {"settings-out-of-range.bin", SettingsSeed([](CGameSettings& s) {
             // The fuzz target accepts only 1 or 3 as a taken orientation, so 2 must be refused or
             // corrected.
             s.orientation = 2;
             s.currentSkin = 40;
         })},
        {"statistics.bin", SaveSeedStream([](CDataStream& stream) {
             // The hand-written streams must follow the field order of their readers. Except for
             // the consumables, they open with a header and close with the dictionary.
             stream.WriteHeader(false);
             for (const int32_t value : {12, 34, 0x5A5A5A5A, 56, 78, 9000, 90}) {
                 stream.WriteInt(value);
             }
             stream.WriteFloatValue(29000000.0f);
             stream.WriteDictionary();
         })},
        {"profile.bin", SaveSeedStream([](CDataStream& stream) {
             stream.WriteHeader(false);
             // Zero stands where the next seed stores a position, which makes this the profile
             // without progress.
             stream.WriteInt(0);
             stream.WriteInt(3);
             stream.WriteString("level_2");
             stream.WriteDictionary();
         })},
        {"profile-progress.bin", SaveSeedStream([](CDataStream& stream) {
             stream.WriteHeader(false);
             // The value is counted by hand, so it must be adjusted if the size of anything
             // written before the short changes.
             stream.WriteInt(21); // the position right after the name
             stream.WriteInt(1);
             stream.WriteString("hero");
             stream.WriteShort(2);
             stream.WriteDictionary();
         })},
        {"progress.bin", SaveSeedStream([](CDataStream& stream) {
             stream.WriteHeader(false);
             // The count must match the two name and number pairs that follow. The later count of
             // 0 is an empty second list.
             stream.WriteCount(2);
             stream.WriteString("level_1.lvc");
             stream.WriteInt(0);
             stream.WriteString("level_2.lvc");
             stream.WriteInt(1);
             stream.WriteCount(0);
             stream.WriteDictionary();
         })},
        {"upgrades-written.bin", UpgradesSeed()},
        {"upgrades.bin", SaveSeedStream([](CDataStream& stream) {
             stream.WriteHeader(false);
             stream.WriteInt(0x1234);
             stream.WriteInt(15);
             // Two bytes follow for the two records, then one level with two pick-ups: id 7 with
             // flags 5, and id 9 with flags 7. The seed written by the upgrades themselves sets up
             // no such level entry.
             stream.WriteCount(2);
             stream.WriteByte(1);
             stream.WriteByte(0);
             stream.WriteCount(1);
             stream.WriteString("level_2");
             stream.WriteCount(2);
             stream.WriteInt(7);
             stream.WriteByte(5);
             stream.WriteInt(9);
             stream.WriteByte(7);
             stream.WriteDictionary();
         })},
        {"consumables.bin", SaveSeedStream([](CDataStream& stream) {
             // Nine plain integers without header or dictionary. Each value equals its index, so a
             // shifted read gives a visibly different count.
             for (int32_t kind = 0; kind < 9; ++kind) {
                 stream.WriteInt(kind);
             }
         })},
        {"checkpoint.bin", SaveSeedStream([](CDataStream& stream) {
             stream.WriteHeader(false);
             stream.WriteInt(6);
             stream.WriteDictionary();
         })},
        {"layout.bin", layout},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
