#pragma once

#include <cstdint>

// Why a pack archive that opened cannot be read whole. A pack that cannot be opened at all is missing
// (or empty: the file system opens no empty file); that is the mount's to tell.
enum class EPackDamage : uint8_t {
    None,
    DamagedHeader,    // its header is cut or not what the format allows: none of its files can be read
    DamagedDirectory, // its directory does not fit the file: none, or only some, of its files can be read
};

// The reason as the start-up's log line gives it.
inline const char* DescribePackDamage(EPackDamage damage) {
    switch (damage) {
    case EPackDamage::None:
        return "it reads";
    case EPackDamage::DamagedHeader:
        return "its header is damaged";
    case EPackDamage::DamagedDirectory:
        return "its directory is damaged";
    }
    return "it cannot be read";
}
