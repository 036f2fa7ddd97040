// The multiplayer profile file "a7.dat" (purchased rows, coins, experience) and the downloaded price list.

#include "Multiplayer/GameMpManager.h"

#include "Data/CDataStream.h"
#include "Multiplayer/MpArmoryTables.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTablePresets.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/IProgressHost.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"

#include "bkf/DebugOutput.h"

#include <cstdint>
#include <vector>

namespace {

using mp_armory::kItemValueBase;
using mp_armory::RowAt;
using mp_armory::RowsOf;

// The save container's check bytes that follow the payload in a read stream.
constexpr int kSealBytes = 8;

// Calls visit with each table's rows (null for a table not handed over), in the file's order.
template <class Tables, class Visit> void ForEachProfileTable(const Tables& tables, Visit&& visit) {
    // The order of these visits is the file's layout: counts and purchased bits both follow it, so
    // moving a line hands saved bits to other tables. WalkPricePositions has its own order, with
    // presets before signatures.
    visit(RowsOf(tables.primaryWeapons, &CComponentMPUnlockTableWeapons::weapons));
    visit(RowsOf(tables.secondaryWeapons, &CComponentMPUnlockTableWeapons::weapons));
    visit(RowsOf(tables.addOns, &CComponentMPUnlockTableAddOns::addOns));
    visit(RowsOf(tables.perks, &CComponentMPUnlockTablePerks::perks));
    visit(RowsOf(tables.items, &CComponentMPUnlockTableItems::items));
    visit(RowsOf(tables.killchains, &CComponentMPUnlockTableKillchains::killchains));
    visit(RowsOf(tables.killSignatures, &CComponentMPUnlockTableKillSignatures::signatures));
    visit(RowsOf(tables.presets, &CComponentMPUnlockTablePresets::presets));
}

template <class Rows> int32_t RowCount(const Rows* rows) {
    return rows != nullptr ? static_cast<int32_t>(rows->size()) : 0;
}

// The row counts a payload states, a negative one read as 0; the stream is left after them.
std::vector<int64_t> ReadCounts(CDataStream& stream) {
    // Held in 64 bits so that CheckProfilePayload can add up counts near the 32-bit limit without
    // overflow. A stated -5 becomes 0 and claims no bits.
    std::vector<int64_t> counts(GameMpManager::kProfileTableCount);
    for (int64_t& count : counts) {
        const int32_t stated = stream.ReadInt();
        count = stated > 0 ? stated : 0;
    }
    return counts;
}

// The payload's own check before anything is taken: its header and every bit its counts state are there.
const char* CheckProfilePayload(CDataStream& stream) {
    // The check bytes are no part of the payload; counted in, they would hide purchased bits that
    // are up to eight bytes short.
    const int payload = stream.GetSize() - kSealBytes;
    if (payload < GameMpManager::kProfileHeaderBytes) {
        return "it is shorter than its header";
    }
    int64_t rows = 0;
    for (const int64_t count : ReadCounts(stream)) {
        rows += count;
    }
    stream.SetPosition(0);
    // The last byte may be partly used, hence the rounding up: 10 rows need (10 + 7) / 8 = 2
    // bytes.
    if ((rows + 7) / 8 > payload - GameMpManager::kProfileHeaderBytes) {
        return "its purchased bits are cut short";
    }
    return nullptr;
}

// The downloaded list's values at a position: the price and the second value (an unlock level or a count).
class PricePositions {
public:
    // Keeps references, so both lists must outlive this object. Price has no range check of its
    // own: Has must be asked first, as WalkPricePositions does before each visit.
    PricePositions(const std::vector<int32_t>& prices, const std::vector<int32_t>& seconds)
        : m_prices(prices), m_seconds(seconds) {}
    bool Has(size_t position) const { return position < m_prices.size(); }
    int32_t Price(size_t position) const { return m_prices[position]; }
    // The second value, or the fallback where the second list is shorter.
    int32_t Second(size_t position, int32_t fallback) const {
        return position < m_seconds.size() ? m_seconds[position] : fallback;
    }

private:
    const std::vector<int32_t>& m_prices;
    const std::vector<int32_t>& m_seconds;
};

// Walks the list's positions: unlock(position, row) for the unlock tables' rows, consumable(position, kind)
// for the nine kinds, preset(position, row), then signature(position, row) (the first row one position,
// every further row the next). Stops where the list ends.
template <class Unlock, class Consumable, class Preset, class Signature>
void WalkPricePositions(const MpArmoryTables& tables, const PricePositions& list, Unlock&& unlock,
                        Consumable&& consumable, Preset&& preset, Signature&& signature) {
    size_t position = 0;
    // Gives each row of a table the next position and returns false once the list has run out.
    // position is shared, so with ten primary weapons at 0 to 9 the secondary ones start at 10. A
    // table not handed over takes no positions and does not end the walk.
    const auto rows = [&](auto* entries, auto&& visit) {
        if (entries == nullptr) {
            return true;
        }
        for (auto& entry : *entries) {
            if (!list.Has(position)) {
                return false;
            }
            visit(position++, entry);
        }
        return true;
    };
    const auto unlockRows = [&](auto* entries) { return rows(entries, unlock); };
    // The || chain visits the tables in list order and skips the rest as soon as one finds the
    // list used up.
    if (!unlockRows(RowsOf(tables.primaryWeapons, &CComponentMPUnlockTableWeapons::weapons)) ||
        !unlockRows(RowsOf(tables.secondaryWeapons, &CComponentMPUnlockTableWeapons::weapons)) ||
        !unlockRows(RowsOf(tables.addOns, &CComponentMPUnlockTableAddOns::addOns)) ||
        !unlockRows(RowsOf(tables.perks, &CComponentMPUnlockTablePerks::perks)) ||
        !unlockRows(RowsOf(tables.items, &CComponentMPUnlockTableItems::items)) ||
        !unlockRows(RowsOf(tables.killchains, &CComponentMPUnlockTableKillchains::killchains))) {
        return;
    }
    for (int32_t kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
        if (!list.Has(position)) {
            return;
        }
        consumable(position++, kind);
    }
    if (!rows(RowsOf(tables.presets, &CComponentMPUnlockTablePresets::presets), preset)) {
        return;
    }
    auto* signatures = RowsOf(tables.killSignatures, &CComponentMPUnlockTableKillSignatures::signatures);
    if (signatures == nullptr) {
        return;
    }
    for (size_t row = 0; row < signatures->size(); ++row) {
        // position no longer moves here: with the list at 40, row 0 reads 40 and rows 1, 2 and 3
        // read 41.
        const size_t at = row == 0 ? position : position + 1;
        if (!list.Has(at)) {
            return;
        }
        signature(at, (*signatures)[row]);
    }
}

} // namespace

// The bits gather in a side buffer while the counts go straight out, because in the file they come
// after the last count, the coins and the experience. bit runs on across tables without padding,
// so a table may begin in the middle of a byte.
void GameMpManager::WriteMpProfile(CDataStream& stream) const {
    const MpConstArmoryTables tables = GetArmoryTables();
    std::vector<uint8_t> bits;
    size_t bit = 0;
    ForEachProfileTable(tables, [&](const auto* rows) {
        stream.WriteInt(RowCount(rows));
        if (rows == nullptr) {
            return;
        }
        for (const auto& row : *rows) {
            // A zero byte is added whenever bit reaches a multiple of eight. Bit 10 falls in byte
            // 10 / 8 = 1 under the mask 1 << 2 = 4.
            if (bit / 8 >= bits.size()) {
                bits.push_back(0);
            }
            if (row.purchased) {
                bits[bit / 8] = static_cast<uint8_t>(bits[bit / 8] | (1u << (bit % 8)));
            }
            ++bit;
        }
    });
    stream.WriteInt(ProgressCoins());
    stream.WriteInt(m_experience);
    stream.WriteBytes(bits.data(), static_cast<int>(bits.size()));
}

// Reverses WriteMpProfile on the live manager. Rows are matched by index alone, so saved flags fit
// only while the tables keep their row order. A refused size changes nothing, as the test comes
// before the first setter.
bool GameMpManager::ReadMpProfile(CDataStream& stream, int payloadSize) {
    if (payloadSize < kProfileHeaderBytes || payloadSize > stream.GetSize()) {
        return false;
    }
    stream.SetPosition(0);
    const std::vector<int64_t> counts = ReadCounts(stream);
    SetProgressCoins(stream.ReadInt());
    SetExperience(stream.ReadInt());
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(stream.GetData()) + kProfileHeaderBytes;
    const int64_t bitCount = static_cast<int64_t>(payloadSize - kProfileHeaderBytes) * 8;
    int64_t bit = 0;
    size_t table = 0;
    ForEachProfileTable(GetArmoryTables(), [&](auto* rows) {
        const int64_t stated = counts[table++];
        // Runs over the stated count, not the table's size, so that a missing or shorter table
        // still uses up its bits. With 3 and 5 rows stated, the second table starts at bit 3 even
        // if the first now has 2 rows. Rows beyond the stated count keep the flag they had.
        for (int64_t row = 0; row < stated && bit < bitCount; ++row, ++bit) {
            if (rows != nullptr && row < static_cast<int64_t>(rows->size())) {
                (*rows)[static_cast<size_t>(row)].purchased = ((bits[bit / 8] >> (bit % 8)) & 1) != 0;
            }
        }
    });
    return true;
}

// The unlock tables must be handed over before this call, since flags of a missing table are
// passed over and not kept for later.
bool GameMpManager::LoadMpProfile() {
    CDataStream stream(kProfileCapacity);
    if (!LoadSaveFile(kProfileFile, kProfileFormat, stream, &CheckProfilePayload)) {
        return false;
    }
    if (!ReadMpProfile(stream, stream.GetSize() - kSealBytes)) {
        return false;
    }
    bkf::Printf("Multiplayer profile read: %d coins, %d XP, level %d", ProgressCoins(), m_experience, m_unlockLevel);
    return true;
}

bool GameMpManager::SaveMpProfile() {
    CDataStream stream(kProfileCapacity);
    WriteMpProfile(stream);
    if (!WriteSaveFile(kProfileFile, kProfileFormat, stream)) {
        bkf::Printf("The multiplayer profile could not be saved; the previous file is kept");
        return false;
    }
    return true;
}

// Rows the list does not reach keep their old price and level, and a row that has a price but no
// second value keeps its level.
void GameMpManager::ApplyPriceList() {
    ++m_priceListsApplied;
    const PricePositions list(m_priceList, m_previousPriceList);
    CConsumableInventory* consumables = CConsumableInventory::Get();
    WalkPricePositions(
        GetArmoryTables(), list,
        [&list](size_t at, auto& row) {
            row.price = list.Price(at);
            row.requiredLevel = list.Second(at, row.requiredLevel);
        },
        [&list, consumables](size_t at, int32_t kind) {
            if (consumables != nullptr) {
                consumables->SetPrice(kind, list.Price(at));
            }
        },
        [&list](size_t at, CContainerPreset& row) { row.price = list.Price(at); },
        [&list](size_t at, CContainerSignature& row) {
            row.price = list.Price(at);
            row.requiredLevel = list.Second(at, row.requiredLevel);
        });
}

void GameMpManager::ResetMpProfileToDefaults() {
    if (IProgressHost* host = GetProgressHost()) {
        host->ResetWeaponPresets();
    }
    SetProgressCoins(0);
    m_selectedKillSignature = 0;
    m_profileOption = 0;
    const PricePositions list(m_priceList, m_previousPriceList);
    CConsumableInventory* consumables = CConsumableInventory::Get();
    // A price of 0 means owned from the start; any other price takes the flag away, even from a
    // row bought earlier. The price is read from the list, not from row.price, so ApplyPriceList
    // need not have run.
    const auto freeWhenPriceless = [&list](size_t at, auto& row) { row.purchased = list.Price(at) == 0; };
    WalkPricePositions(
        GetArmoryTables(), list, freeWhenPriceless,
        [&list, consumables](size_t at, int32_t kind) {
            if (consumables != nullptr) {
                // Here the second value is a starting count; without one the present count is
                // written back.
                consumables->SetCount(kind, list.Second(at, consumables->GetCount(kind)));
            }
        },
        freeWhenPriceless, freeWhenPriceless);
}
