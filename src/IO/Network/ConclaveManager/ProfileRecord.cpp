/*
 * Saves the multiplayer profile as twelve fields separated by "|" and applies such a text to the
 * running game. The fields are the coins, seven rows of unlock letters, the loadouts, the
 * consumables, the preset letters and the skin colours. Write and Read share the kLetterFields
 * table, which ties each row of letters to its unlock table. The parts of the context are
 * optional: Write leaves the fields of a missing part empty and Read skips them. Read changes the
 * game's objects directly and returns nothing.
 */
#include "IO/Network/ConclaveManager/ProfileRecord.h"

#include "IO/Network/ConclaveManager/RecordContext.h"
#include "IO/Network/ConclaveManager/RecordText.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CGameSettings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace profile_record {
namespace {

using record_text::At;
using record_text::IntAt;
using record_text::ToInt;

// Where the manager keeps an unlock table: a table slot, or (slot -1) a record by template and type.
struct TableHome {
    // The two ids below are used only when this is negative.
    int slot = -1;
    int32_t templateId = 0;
    int32_t typeId = 0;
};
constexpr TableHome kPrimaryWeapons{0};
constexpr TableHome kSecondaryWeapons{1};
constexpr TableHome kPerks{4};
constexpr TableHome kAddOns{6};
constexpr TableHome kItems{10};
constexpr TableHome kKillchains{-1, 7009, 130};
constexpr TableHome kKillSignatures{-1, 8001, 129};

const IComponentData* TableData(const GameMpManager& manager, const TableHome& home) {
    // Callers check the cast result for null, so a table that is not there counts as empty.
    return home.slot >= 0 ? manager.GetTableData(home.slot) : manager.GetManagerData(home.templateId, home.typeId);
}

// The member pointer is a template argument, so one function serves every table type whatever its
// list is called. A missing table gives 0, which makes ReadLoadout refuse every positive index
// into it.
template <class Table, auto Entries> size_t TableSize(const GameMpManager& manager, const TableHome& home) {
    const Table* table = ComponentDataCast<Table>(TableData(manager, home));
    return table != nullptr ? (table->*Entries).size() : 0;
}

// One letter per entry in table order: three entries with only the first purchased give "TFF".
template <class Table, auto Entries> std::string LettersOf(const GameMpManager& manager, const TableHome& home) {
    std::string letters;
    if (const Table* table = ComponentDataCast<Table>(TableData(manager, home))) {
        for (const auto& entry : table->*Entries) {
            letters += entry.purchased ? 'T' : 'F';
        }
    }
    return letters;
}

// What applying a field of letters covered: the entries it set and how many of them are unlocked.
struct Coverage {
    // Can be less than the table's size when the text is shorter.
    size_t covered = 0;
    size_t unlocked = 0;
};

// Letter k sets entry k's flag, for k below both the text's length and the table's size. The manager
// keeps its tables as copies: the changed copy replaces the old one.
template <class Table, auto Entries>
Coverage ApplyLetters(GameMpManager& manager, const TableHome& home, std::string_view letters) {
    Coverage coverage;
    const Table* table = ComponentDataCast<Table>(TableData(manager, home));
    if (table == nullptr) {
        return coverage;
    }
    Table changed = *table;
    auto& entries = changed.*Entries;
    // "TF" against five entries covers two and leaves the other three as they were. An empty text
    // covers none.
    coverage.covered = std::min(letters.size(), entries.size());
    for (size_t k = 0; k < coverage.covered; ++k) {
        // Any letter other than "T" clears the flag, so a text can lock an entry as well as unlock
        // it.
        entries[k].purchased = letters[k] == 'T';
        coverage.unlocked += entries[k].purchased ? 1 : 0;
    }
    // The copy goes back to the place TableData took it from, by the same choice between slot and
    // ids.
    if (home.slot >= 0) {
        manager.SetTableData(home.slot, &changed);
    } else {
        manager.SetManagerData(home.templateId, home.typeId, &changed);
    }
    return coverage;
}

// One field of unlock letters: its place in the text, its longest text, and the table it mirrors.
struct LetterField {
    size_t field;
    size_t limit;
    TableHome home;
    // Plain function pointers to template instances, which lets tables of different types share
    // one array.
    std::string (*letters)(const GameMpManager&, const TableHome&);
    Coverage (*apply)(GameMpManager&, const TableHome&, std::string_view);
};

using Weapons = CComponentMPUnlockTableWeapons;
using AddOns = CComponentMPUnlockTableAddOns;
using Perks = CComponentMPUnlockTablePerks;
using Items = CComponentMPUnlockTableItems;
using Killchains = CComponentMPUnlockTableKillchains;
using Signatures = CComponentMPUnlockTableKillSignatures;

// Read finds the coverage for the achievements by position in this array, not by field number: 0
// and 1 are the weapons, 2 the add-ons and 6 the kill signatures. New rows belong at the end, or
// those indices have to follow.
constexpr std::array<LetterField, 7> kLetterFields{{
    {1, 19, kPrimaryWeapons, &LettersOf<Weapons, &Weapons::weapons>, &ApplyLetters<Weapons, &Weapons::weapons>},
    {2, 19, kSecondaryWeapons, &LettersOf<Weapons, &Weapons::weapons>, &ApplyLetters<Weapons, &Weapons::weapons>},
    {3, 9, kAddOns, &LettersOf<AddOns, &AddOns::addOns>, &ApplyLetters<AddOns, &AddOns::addOns>},
    {4, 19, kPerks, &LettersOf<Perks, &Perks::perks>, &ApplyLetters<Perks, &Perks::perks>},
    {5, 9, kItems, &LettersOf<Items, &Items::items>, &ApplyLetters<Items, &Items::items>},
    {6, 9, kKillchains, &LettersOf<Killchains, &Killchains::killchains>,
     &ApplyLetters<Killchains, &Killchains::killchains>},
    {7, 99, kKillSignatures, &LettersOf<Signatures, &Signatures::signatures>,
     &ApplyLetters<Signatures, &Signatures::signatures>},
}};

// One field of coins, seven of letters and the four named below.
constexpr size_t kFieldCount = 12;
constexpr size_t kLoadoutsField = 8;
constexpr size_t kConsumablesField = 9;
constexpr size_t kPresetsField = 10;
constexpr size_t kColorsField = 11;
constexpr size_t kListLimit = 249;
constexpr size_t kConsumablesLimit = 99;
constexpr size_t kPresetsLimit = 19;
// Nine table values and the jetpack flag.
constexpr int kLoadoutValues = 10;
// The loadouts field holds at most 249 characters: far fewer loadouts than this bound.
constexpr size_t kMaxLoadouts = 64;
// Bounds only the splitting of the text; ReadColors also stops at the number of colours the
// settings hold.
constexpr size_t kMaxColors = 256;

// The layout is the number of loadouts, the loadouts, the selected one, the kill signature and the
// profile option, separated by "^", with "#" inside a loadout. Two loadouts thus give six items.
// The settings are used unchecked, so the caller has to make sure they are there.
std::string LoadoutsText(const RecordContext& context) {
    const CGameSettings& settings = *context.settings;
    std::string text = std::to_string(settings.weaponPresets.size());
    for (const WeaponSettings& preset : settings.weaponPresets) {
        text += '^';
        const std::array<int32_t, 9> values = preset.Values();
        std::vector<int32_t> all(values.begin(), values.end());
        // Any value other than 0 is written as 1, the only value ReadLoadout takes as set.
        all.push_back(preset.jetpack != 0 ? 1 : 0);
        record_text::AppendJoined(text, all, '#');
    }
    int32_t signature = 0;
    int32_t option = 0;
    if (context.manager != nullptr) {
        // Both values pass through their setters before they are printed, so the text holds what
        // the setters leave in place. Writing the profile therefore also touches the manager.
        context.manager->SetSelectedKillSignature(context.manager->GetSelectedKillSignature());
        context.manager->SetProfileOption(context.manager->GetProfileOption());
        signature = context.manager->GetSelectedKillSignature();
        option = context.manager->GetProfileOption();
    }
    text +=
        '^' + std::to_string(settings.currentPreset) + '^' + std::to_string(signature) + '^' + std::to_string(option);
    return text;
}

// The number of colours comes first and the current skin last, so two colours give four items.
// ReadColors relies on the number to find the skin.
std::string ColorsText(const CGameSettings& settings) {
    std::string text = std::to_string(settings.skinColors.size());
    for (const uint32_t color : settings.skinColors) {
        text += '^' + std::to_string(PackColor(color));
    }
    return text + '^' + std::to_string(settings.currentSkin);
}

// With only presets 0 and 2 unlocked the result is "TFT"; with none it is empty.
std::string PresetLetters(const GameMpManager& manager) {
    std::string letters;
    for (size_t extra = 0; extra < kPresetsLimit; ++extra) {
        letters += manager.IsLoadoutPresetUnlocked(static_cast<int32_t>(extra)) ? 'T' : 'F';
    }
    // Trailing locked presets say nothing the reader does not assume.
    while (!letters.empty() && letters.back() == 'F') {
        letters.pop_back();
    }
    return letters;
}

// A loadout value is taken only when it indexes within its table (1-based, 0 or below is an empty slot).
void ReadLoadout(const GameMpManager* manager, std::string_view item, WeaponSettings& loadout) {
    const std::vector<std::string_view> values = record_text::Split(item, '#', kLoadoutValues);
    std::array<size_t, 9> sizes{};
    // Without a manager the table sizes are unknown, so no value is refused.
    sizes.fill(SIZE_MAX);
    if (manager != nullptr) {
        const size_t primary = TableSize<Weapons, &Weapons::weapons>(*manager, kPrimaryWeapons);
        const size_t secondary = TableSize<Weapons, &Weapons::weapons>(*manager, kSecondaryWeapons);
        const size_t addOns = TableSize<AddOns, &AddOns::addOns>(*manager, kAddOns);
        const size_t items = TableSize<Items, &Items::items>(*manager, kItems);
        // A negative count would turn into a huge size in the cast.
        const size_t perks = static_cast<size_t>(std::max(0, manager->GetPerkCount()));
        // Entry i is the limit for slots[i] below, so both arrays have to keep the same order.
        sizes = {primary, addOns, addOns, secondary, addOns, addOns, items, perks, perks};
    }
    int32_t* const slots[9] = {&loadout.primaryWeapon,
                               &loadout.primaryAddOn1,
                               &loadout.primaryAddOn2,
                               &loadout.secondaryWeapon,
                               &loadout.secondaryAddOn1,
                               &loadout.secondaryAddOn2,
                               &loadout.item,
                               &loadout.perk1,
                               &loadout.perk2};
    for (size_t i = 0; i < 9 && i < values.size(); ++i) {
        // In a table of five, 5 is accepted and 6 leaves the slot at its previous value. Testing
        // for 0 or below first keeps negative numbers out of the unsigned comparison.
        const int32_t value = ToInt(values[i]);
        if (value <= 0 || static_cast<size_t>(value) <= sizes[i]) {
            *slots[i] = value;
        }
    }
    // A text with fewer than ten values leaves the jetpack as it was.
    if (values.size() >= kLoadoutValues) {
        loadout.jetpack = ToInt(values[kLoadoutValues - 1]) == 1 ? 1 : 0;
    }
}

void ReadLoadouts(const RecordContext& context, std::string_view field) {
    if (field.empty()) {
        return;
    }
    // The four extra items are the count in front and the selection, kill signature and profile
    // option behind the loadouts.
    const std::vector<std::string_view> items = record_text::SplitList(field, '^', kMaxLoadouts + 4);
    const int32_t declared = IntAt(items, 0);
    // A negative count becomes 0 before the cast, and a large one is cut to the bound before
    // anything is allocated.
    const size_t count = std::min<size_t>(declared > 0 ? static_cast<size_t>(declared) : 0, kMaxLoadouts);
    if (count == 0) {
        // The game always has a loadout to select: a list of none is refused.
        return;
    }
    CGameSettings& settings = *context.settings;
    // Replaces the whole list, so a loadout that is declared but has no item in the text keeps its
    // default values.
    settings.weaponPresets.assign(count, WeaponSettings{});
    for (size_t i = 0; i < count; ++i) {
        if (1 + i < items.size()) {
            ReadLoadout(context.manager, items[1 + i], settings.weaponPresets[i]);
        }
    }
    if (settings.currentPreset < 0 || static_cast<size_t>(settings.currentPreset) >= count) {
        // The list became shorter than the selection: the first loadout is selected.
        settings.currentPreset = 0;
    }
    // With a count of 2, items 1 and 2 are the loadouts and item 3 is the selection, followed by 4
    // and 5 for the manager. Each is checked for presence on its own, since the text may end
    // early; an index outside the list leaves the selection unchanged.
    if (count + 1 < items.size()) {
        const int32_t selected = IntAt(items, count + 1);
        if (selected >= 0 && static_cast<size_t>(selected) < count) {
            settings.currentPreset = selected;
        }
    }
    if (context.manager != nullptr) {
        if (count + 2 < items.size()) {
            context.manager->SetSelectedKillSignature(IntAt(items, count + 2));
        }
        if (count + 3 < items.size()) {
            context.manager->SetProfileOption(IntAt(items, count + 3));
        }
    }
}

void ReadColors(CGameSettings& settings, std::string_view field) {
    const std::vector<std::string_view> items = record_text::SplitList(field, '^', kMaxColors + 2);
    // Also guards the subtraction below, which would wrap around for an empty list.
    if (items.empty()) {
        return;
    }
    const int32_t declared = IntAt(items, 0);
    // The smallest of the three wins: what the text declares, what the settings can hold and what
    // is really there. The list of colours is never resized.
    const size_t count = std::min(
        {declared > 0 ? static_cast<size_t>(declared) : size_t{0}, settings.skinColors.size(), items.size() - 1});
    for (size_t i = 0; i < count; ++i) {
        settings.skinColors[i] = UnpackColor(IntAt(items, 1 + i));
    }
    // Found from the declared number, not from the colours taken: with four declared and room for
    // three, three colours are read but the skin is still item 5.
    const size_t last = (declared > 0 ? static_cast<size_t>(declared) : 0) + 1;
    if (last < items.size()) {
        settings.currentSkin = IntAt(items, last);
    }
}

} // namespace

// Puts the bytes, in memory order, into the places b[2], b[1], b[0], b[3] from the highest down:
// 11 22 33 44 (hex) becomes 0x33221144. A set top bit makes the number negative, so 00 00 FF FF is
// stored as -16776961.
int32_t PackColor(uint32_t color) {
    uint8_t b[4];
    std::memcpy(b, &color, 4);
    const uint32_t packed = (uint32_t{b[2]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[0]} << 8) | b[3];
    return std::bit_cast<int32_t>(packed);
}

// The exact inverse of PackColor: 0x33221144 gives the bytes 11 22 33 44 again. The shifts are
// done on the unsigned form, so no sign bits are drawn in.
uint32_t UnpackColor(int32_t packed) {
    const uint32_t bits = std::bit_cast<uint32_t>(packed);
    const uint8_t b[4] = {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                          static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits)};
    uint32_t color = 0;
    std::memcpy(&color, b, 4);
    return color;
}

std::string Write(const RecordContext& context, int32_t coins) {
    std::array<std::string, kFieldCount> fields;
    // A coin amount of -1 asks for the context's own balance; any other value is written as given.
    fields[0] = std::to_string(coins == -1 ? context.Coins() : coins);
    if (context.manager != nullptr) {
        for (const LetterField& letters : kLetterFields) {
            // Each row has its own limit, applied before the fields are joined.
            fields[letters.field] =
                record_text::Limited(letters.letters(*context.manager, letters.home), letters.limit);
        }
        fields[kPresetsField] = PresetLetters(*context.manager);
    }
    if (context.settings != nullptr) {
        fields[kLoadoutsField] = record_text::Limited(LoadoutsText(context), kListLimit);
        fields[kColorsField] = record_text::Limited(ColorsText(*context.settings), kListLimit);
    }
    if (context.consumables != nullptr) {
        std::vector<int32_t> counts;
        // The position in the list is the kind, so the order of the kinds is part of the stored
        // format.
        for (int32_t kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
            counts.push_back(context.consumables->GetCount(kind));
        }
        record_text::AppendJoined(fields[kConsumablesField], counts, '^');
        fields[kConsumablesField] = record_text::Limited(fields[kConsumablesField], kConsumablesLimit);
    }
    std::string text = fields[0];
    // Empty fields still get their separator; otherwise the later ones would move and Read would
    // assign them to the wrong part.
    for (size_t i = 1; i < kFieldCount; ++i) {
        text += '|' + fields[i];
    }
    return record_text::Limited(std::move(text), kTextLimit);
}

void Read(const RecordContext& context, std::string_view text) {
    const std::vector<std::string_view> fields = record_text::Split(text, '|', kFieldCount);
    if (context.setCoins) {
        context.setCoins(IntAt(fields, 0));
    }
    if (context.manager != nullptr) {
        // Kept for all rows, because the achievements are judged after the tables have been
        // changed.
        std::array<Coverage, kLetterFields.size()> coverage{};
        for (size_t i = 0; i < kLetterFields.size(); ++i) {
            const LetterField& letters = kLetterFields[i];
            coverage[i] = letters.apply(*context.manager, letters.home, At(fields, letters.field));
        }
        const std::string_view presets = At(fields, kPresetsField);
        // Presets past the end of the text are not touched.
        for (size_t extra = 0; extra < std::min(presets.size(), kPresetsLimit); ++extra) {
            context.manager->SetLoadoutPresetUnlocked(static_cast<int32_t>(extra), presets[extra] == 'T');
        }
        if (context.stats != nullptr) {
            const bool weaponsAllUnlocked =
                coverage[0].unlocked == coverage[0].covered && coverage[1].unlocked == coverage[1].covered;
            if (weaponsAllUnlocked) {
                context.stats->AwardOnce(kAllWeaponsAchievement);
            }
            // Three or more add-ons set by this text; add-ons beyond its letters are not counted.
            if (coverage[2].unlocked > 2) {
                context.stats->AwardOnce(kAddOnsAchievement);
            }
            // Five or more kill signatures, counted the same way.
            if (coverage[6].unlocked > 4) {
                context.stats->AwardOnce(kKillSignaturesAchievement);
            }
        }
    }
    if (context.settings != nullptr) {
        // Passes the whole context because the field also carries two values that belong to the
        // manager.
        ReadLoadouts(context, At(fields, kLoadoutsField));
        ReadColors(*context.settings, At(fields, kColorsField));
    }
    if (context.consumables != nullptr) {
        const std::vector<std::string_view> counts =
            record_text::SplitList(At(fields, kConsumablesField), '^', CConsumableInventory::kKindCount);
        // Kinds for which the text has no number keep their current count.
        for (size_t kind = 0; kind < counts.size(); ++kind) {
            context.consumables->SetCount(static_cast<int32_t>(kind), ToInt(counts[kind]));
        }
    }
}

} // namespace profile_record
