#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::app {

// A secret made at random once per installation, for sealing what the application keeps on the disk
// (a remembered password). It lives in the sandbox's Library folder beside the user defaults, outside
// Documents (which is backed up and shared), readable by the owner only (0600). A copy of the
// Documents folder in another sandbox therefore meets another key.
constexpr std::size_t kInstallKeyBytes = 16;

// The key file's path; empty without a sandbox.
std::string InstallKeyPath();

// Reads the key, or makes it and writes it first. False (the key zero-filled, a log line) without a
// sandbox or when the key can be neither read nor kept: a key that is not on the disk would seal data
// that no later run could open.
bool LoadInstallKey(uint8_t (&key)[kInstallKeyBytes]);

} // namespace platform::app
