#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What each weapon and each perk did in the running match, which the player card adds to its stored
// totals after the match: one total per entry of the multiplayer weapon list (the primary, then the
// secondary weapons unlock table, in table order) and one per perk id 1 to 15 (index 0 not used).
class MpMatchTotals {
public:
    static constexpr size_t kPerkCount = 16;
    // No weapon list is longer: both unlock tables together stay far below it.
    static constexpr size_t kMaxWeapons = 256;

    // Adds to a weapon's total; an index outside 0..kMaxWeapons-1 is ignored.
    void AddWeapon(int32_t weaponIndex, int32_t amount);
    // Adds to a perk's total; an id outside 1..15 is ignored.
    void AddPerk(int32_t perkId, int32_t amount);
    // Every total back to 0, at the start of a match.
    void Reset();

    // The weapon totals, as long as the highest weapon counted so far (the card pads them to its list).
    const std::vector<int32_t>& GetWeaponTotals() const { return m_weaponTotals; }
    std::vector<int32_t> GetPerkTotals() const { return {m_perkTotals.begin(), m_perkTotals.end()}; }

private:
    std::vector<int32_t> m_weaponTotals;
    std::array<int32_t, kPerkCount> m_perkTotals{};
};
