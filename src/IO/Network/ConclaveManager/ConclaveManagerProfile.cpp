/*
 * Turns the own player card into the date and duration texts, string ids and icon frames of a
 * profile display. Each getter takes the card through OwnCard, which supplies an empty card when
 * there is no storage, and leaves the choice or formatting to card_display. The favourite weapon
 * and perks also need the multiplayer manager to translate an index or id into an icon frame;
 * without it they pass on an empty list or the no-perk value.
 */
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/CardDisplay.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CLevelCatalogue.h"

#include <vector>

namespace {

const PlayerCard& OwnCard(const ConclaveManager& manager) {
    static const PlayerCard kEmpty;
    const CQuorra* storage = manager.GetStorage();
    return storage != nullptr ? storage->GetOwnCard() : kEmpty;
}

// The icon frames of the multiplayer weapons in the order of the card's weapon totals: the primary, then
// the secondary unlock table.
std::vector<int32_t> WeaponIconFrames(const GameMpManager& mp) {
    std::vector<int32_t> frames;
    for (const int32_t kind : {0, 1}) {
        // The table's size is not asked for: entries are read until the first null one. With three
        // primary weapons, the first secondary weapon therefore lands at index 3 of the list.
        for (int32_t index = 0;; ++index) {
            const CContainerWeapon__* weapon = mp.GetWeaponEntry(kind, index);
            if (weapon == nullptr) {
                break;
            }
            frames.push_back(weapon->iconFrame);
        }
    }
    return frames;
}

} // namespace

const char* ConclaveManager::GetFirstDateText() const {
    return card_display::FormatDate(static_cast<time_t>(OwnCard(*this).firstPlayTime));
}

const char* ConclaveManager::GetSecondDateText() const {
    return card_display::FormatDate(static_cast<time_t>(OwnCard(*this).lastPlayTime));
}

const char* ConclaveManager::GetPlayTimeText() const {
    return card_display::FormatDuration(OwnCard(*this).secondsPlayed);
}

int32_t ConclaveManager::GetFavouriteMapStringId() const {
    // A negative id means that no favourite could be named from the counts.
    const int32_t nameId = card_display::GetFavouriteLevelNameId(OwnCard(*this).levelCounts);
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    // No counts at all: the first level, as when every count is 0.
    if (nameId < 0 && catalogue != nullptr && catalogue->GetLevelCount() > 0) {
        return catalogue->GetLevelNameId(0);
    }
    return nameId;
}

int32_t ConclaveManager::GetFavouriteModeStringId() const {
    return card_display::GetFavouriteModeTextId(OwnCard(*this).modeCounts);
}

int32_t ConclaveManager::GetFavouriteFrame() const {
    const GameMpManager* mp = GameMpManager::Get();
    return card_display::GetFavouriteWeaponTextId(OwnCard(*this).weaponTotals,
                                                  mp != nullptr ? WeaponIconFrames(*mp) : std::vector<int32_t>{});
}

void ConclaveManager::GetFavouriteFrames(int32_t& first, int32_t& second) const {
    const GameMpManager* mp = GameMpManager::Get();
    card_display::GetFavouritePerkTextIds(
        OwnCard(*this).perkTotals,
        [mp](int32_t perkId) {
            const CContainerPerk* perk = mp != nullptr ? mp->GetPerkById(perkId) : nullptr;
            return perk != nullptr ? perk->iconFrame : card_display::kNoFavouritePerkText;
        },
        first, second);
}
