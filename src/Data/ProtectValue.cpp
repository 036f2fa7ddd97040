/*
 * Scrambles an int by a left rotation and an XOR, and undoes it in the reverse order. The settings
 * are read at each call, so a value comes back only under the settings that protected it.
 */
#include "Data/ProtectValue.h"

#include "Data/SSaveProtectionSettings.h"

#include <bit>
#include <cstdint>

namespace {

const SValueProtectionScheme& SchemeFor(bool inMemory) {
    const SSaveProtectionSettings& settings = GetSaveProtectionSettings();
    return inMemory ? settings.memoryScheme : settings.saveScheme;
}

} // namespace

int ProtectValue(int value, bool inMemory) {
    const SValueProtectionScheme& scheme = SchemeFor(inMemory);
    // Unsigned arithmetic keeps the sign bit an ordinary bit; rotated by 11, the value 1 becomes
    // 0x800.
    const std::uint32_t rotated = std::rotl(static_cast<std::uint32_t>(value), static_cast<int>(scheme.rotation & 31u));
    return static_cast<int>(rotated ^ scheme.xorWord);
}

int UnprotectValue(int protectedValue, bool inMemory) {
    const SValueProtectionScheme& scheme = SchemeFor(inMemory);
    const std::uint32_t unmasked = static_cast<std::uint32_t>(protectedValue) ^ scheme.xorWord;
    return static_cast<int>(std::rotr(unmasked, static_cast<int>(scheme.rotation & 31u)));
}
