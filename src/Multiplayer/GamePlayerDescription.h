#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The 16 bytes in which a device describes its player when it joins, kept in the session's player table:
// team, skin colour (red, green, blue), the loadout in wire order, kill signature and profile option.
struct GamePlayerDescription {
    static constexpr size_t kSize = 16;
    static constexpr size_t kTeam = 0;
    static constexpr size_t kColour = 1;
    static constexpr size_t kLoadout = 4;
    static constexpr size_t kSignature = 14;
    static constexpr size_t kOption = 15;

    // Ten words: primary and secondary weapon, four add-ons, two perks, an item (indices from 1; 0 or less
    // none) and a flag (0 or 1).
    static constexpr size_t kLoadoutWords = 10;
    using Loadout = std::array<int32_t, kLoadoutWords>;
    // The word each loadout byte on the wire carries, in byte order.
    static constexpr std::array<size_t, kLoadoutWords> kLoadoutWireOrder = {6, 7, 0, 2, 3, 1, 4, 5, 8, 9};
    static constexpr Loadout EmptyLoadout() { return {-1, -1, 0, 0, 0, 0, 0, 0, 0, 0}; }

    // The colour bytes as one word, red highest and alpha 255 lowest, as the join log lines print a skin.
    static uint32_t Skin(const uint8_t* description) {
        return static_cast<uint32_t>(description[kColour]) << 24 |
               static_cast<uint32_t>(description[kColour + 1]) << 16 |
               static_cast<uint32_t>(description[kColour + 2]) << 8 | 0xFFu;
    }

    // The loadout as ten signed bytes in wire order, the flag as 0 or 1, and back.
    static void WriteLoadout(const Loadout& loadout, uint8_t* bytes) {
        for (size_t i = 0; i < kLoadoutWords; ++i) {
            const size_t word = kLoadoutWireOrder[i];
            bytes[i] =
                word == 9 ? static_cast<uint8_t>(loadout[word] != 0 ? 1 : 0) : static_cast<uint8_t>(loadout[word]);
        }
    }
    static Loadout ReadLoadout(const uint8_t* bytes) {
        Loadout loadout{};
        for (size_t i = 0; i < kLoadoutWords; ++i) {
            const size_t word = kLoadoutWireOrder[i];
            loadout[word] = word == 9 ? (bytes[i] != 0 ? 1 : 0) : static_cast<int8_t>(bytes[i]);
        }
        return loadout;
    }
};
