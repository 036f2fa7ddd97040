#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct RecordContext;

// The multiplayer profile as the storage service keeps it (key "key2_01", private): the coin balance,
// the unlock tables' purchased flags as letters ("T" unlocked, "F" locked), the loadouts, the consumable
// counts, the presets' letters and the skin colours, "|" between the fields.
namespace profile_record {

constexpr size_t kTextLimit = 799;
// Achievements the read grants: every weapon unlocked, more than 2 add-ons, more than 4 kill signatures.
constexpr int32_t kAllWeaponsAchievement = 93;
constexpr int32_t kAddOnsAchievement = 92;
constexpr int32_t kKillSignaturesAchievement = 95;

// The text with the given coin balance, or the current one for -1.
std::string Write(const RecordContext& context, int32_t coins);
// Reads a text back into the game: balance, unlock flags, loadouts, consumables, presets and colours;
// the achievements above follow from the flags read.
void Read(const RecordContext& context, std::string_view text);

// Skin colour packing: the bytes b0 b1 b2 b3 of the colour in memory order become
// b2 x 2^24 + b1 x 2^16 + b0 x 2^8 + b3 as a signed 32-bit value.
int32_t PackColor(uint32_t color);
uint32_t UnpackColor(int32_t packed);

} // namespace profile_record
