#pragma once

#include <cstdint>

// One way of keeping a 32-bit value scrambled: rotate left, then XOR.
struct SValueProtectionScheme {
    std::uint32_t xorWord;
    unsigned rotation; // 0 to 31
};

// The two value-protection schemes (the cipher's key is the bundle's, SaveSealKey.h). Saves move between
// devices and builds, so the default never changes; tests may install other values. These values are
// never logged.
struct SSaveProtectionSettings {
    // The first scheme: values held in memory and the cipher's key.
    SValueProtectionScheme memoryScheme;
    // The second scheme: mirror copies and the protected values written into saves.
    SValueProtectionScheme saveScheme;

    static const SSaveProtectionSettings& Default();
};

// The settings in force; the default until SetSaveProtectionSettings installs others.
const SSaveProtectionSettings& GetSaveProtectionSettings();
// Installs settings before any value is protected or the cipher is initialised (start-up, tests).
void SetSaveProtectionSettings(const SSaveProtectionSettings& settings);
