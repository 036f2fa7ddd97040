#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/scene/SShadowVolumeEntry.h"

#include <cstdint>
#include <span>

namespace vantor::scene {

// Writes the volumes in use as one shadow-volume chunk, in little- or big-endian order:
//
//   "STSV", the byte-order mark 0x1234 (16-bit), the depth-fail flag (one byte), the bounding box (minimum
//   x y z, maximum x y z as floats), the vertex count N (32-bit), N vertices of three floats, the index count
//   C (32-bit), C 16-bit indices, a 16-bit 0 and N as a 16-bit value.
//
// The entries' slots are merged into one vertex list: each slot an index uses becomes one vertex, moved by
// the transformation, the first time it is used. The chunk holds 16-bit indices, so volumes that use more
// than 65,535 slots do not fit: that is logged and nothing is written. The result is the byte count the file
// reported.
uint32_t writeShadowVolumes(io::IWriteFile& file, std::span<const SShadowVolumeEntry* const> entries, bool depthFail,
                            const core::aabbox3df& box, const core::matrix4& transformation, bool bigEndian);
uint32_t writeShadowVolumes(io::IWriteFile& file, std::span<const SShadowVolumeEntry> entries, bool depthFail,
                            const core::aabbox3df& box, const core::matrix4& transformation, bool bigEndian);

} // namespace vantor::scene
