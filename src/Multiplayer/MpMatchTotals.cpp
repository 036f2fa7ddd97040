/*
 * Keeps a match's weapon totals in a list that grows on demand and its perk totals in a fixed
 * array, both raised through one saturating add and cleared by Reset.
 */
#include "Multiplayer/MpMatchTotals.h"

#include <limits>

namespace {

// Totals saturate instead of wrapping: a stored card must never read a negative total back.
int32_t SaturatedAdd(int32_t total, int32_t amount) {
    // Added in 64 bits: 2147483647 + 1 gives 2147483648, which is then held to 2147483647.
    const int64_t sum = static_cast<int64_t>(total) + amount;
    if (sum > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (sum < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(sum);
}

} // namespace

void MpMatchTotals::AddWeapon(int32_t weaponIndex, int32_t amount) {
    if (weaponIndex < 0 || static_cast<size_t>(weaponIndex) >= kMaxWeapons) {
        return;
    }
    const auto index = static_cast<size_t>(weaponIndex);
    // Weapon 5 on an empty list makes it 6 long, with zeros before it; the check above keeps the
    // length at 256 or less.
    if (m_weaponTotals.size() <= index) {
        m_weaponTotals.resize(index + 1, 0);
    }
    m_weaponTotals[index] = SaturatedAdd(m_weaponTotals[index], amount);
}

void MpMatchTotals::AddPerk(int32_t perkId, int32_t amount) {
    if (perkId < 1 || static_cast<size_t>(perkId) >= kPerkCount) {
        return;
    }
    int32_t& total = m_perkTotals[static_cast<size_t>(perkId)];
    total = SaturatedAdd(total, amount);
}

void MpMatchTotals::Reset() {
    m_weaponTotals.clear();
    m_perkTotals.fill(0);
}
