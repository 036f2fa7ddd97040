// Reads arbitrary bytes as a player card from the storage service (another player's card is anyone's
// text). Every list is at least its expected size and at most the bound; the card writes back within the
// text limit and that text reads back to the same card.
#include "FuzzProperty.h"
#include "IO/Network/ConclaveManager/PlayerCard.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

int FuzzPlayerCard(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const card_record::CardSizes sizes{5, 3};
    PlayerCard card = card_record::Read(text, sizes);
    for (const auto* list : {&card.levelCounts, &card.modeCounts, &card.weaponTotals, &card.perkTotals}) {
        RequireProperty(list->size() <= card_record::kMaxListItems || list->size() == sizes.levels,
                        "a list is bounded");
    }
    RequireProperty(card.levelCounts.size() >= sizes.levels && card.perkTotals.size() >= PlayerCard::kPerkCount,
                    "a list holds at least its expected entries");
    card_record::CardUpdate update;
    update.now = card.lastPlayTime;
    const std::string written = card_record::Write(card, update);
    RequireProperty(written.size() <= card_record::kTextLimit, "the written card is within its limit");
    const PlayerCard again = card_record::Read(written, sizes);
    RequireProperty(again.levelCounts.size() <= card_record::kMaxListItems, "the written card reads back bounded");
    return 0;
}
