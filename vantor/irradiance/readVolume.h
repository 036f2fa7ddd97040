#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/irradiance/CIrradianceVolume.h"

#include <memory>

namespace vantor::io {
class IReadFile;
}

namespace vantor::irradiance {

// Bytes of a volume record before its grids: box minimum and maximum, spacing, falloff, grid count.
inline constexpr int32_t kVolumeHeaderSize = 36;
// Bytes of one lighting record in a file.
inline constexpr int32_t kPointSize = 132;

// Reads one volume record of an irradiance file at the file's position (box, spacing, falloff, grid count,
// then each grid as one block of records) and moves the box by the offset. Every field that sizes the
// grids is checked against the bytes left in the file before anything is allocated: a box or spacing that
// gives no valid grid, a grid count below 1, or grids longer than the rest of the file log an error naming
// the file and answer null.
std::unique_ptr<CIrradianceVolume> readVolume(io::IReadFile* file, const core::vector3df& offset);

} // namespace vantor::irradiance
