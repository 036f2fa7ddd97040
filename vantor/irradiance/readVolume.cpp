/*
 * Parses one volume record in two stages, so that nothing is allocated from sizes the file cannot
 * back. The 36-byte header is read and decoded field by field, then its box, spacing and grid
 * count are checked against the bytes left. Only then is the volume built and each grid read
 * straight into its records, with floats swapped in place on big-endian machines. Failures log the
 * file's name and return null.
 */
#include "vantor/irradiance/readVolume.h"

#include "vantor/io/IReadFile.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/os/Printer.h"

#include <bit>
#include <cstring>

namespace vantor::irradiance {

namespace {

float readFloat(const uint8_t* bytes) {
    // Keeps the exact bit pattern, so NaN and infinity pass through; computePointsPerGrid answers
    // 0 for them.
    return std::bit_cast<float>(io::readLittleEndian32(bytes));
}

core::vector3df readVector(const uint8_t* bytes) {
    return {readFloat(bytes), readFloat(bytes + 4), readFloat(bytes + 8)};
}

// The records of a grid arrive little-endian; on a big-endian machine every float is turned around.
void toHostOrder(CIrradiancePoint* records, int32_t count) {
    if constexpr (std::endian::native == std::endian::big) {
        auto* words = reinterpret_cast<uint32_t*>(records);
        // The product is 64-bit because 33 floats per record pass the int range from 65,075,263
        // records on.
        for (int64_t i = 0; i < static_cast<int64_t>(count) * (kPointSize / 4); ++i) {
            words[i] = __builtin_bswap32(words[i]);
        }
    } else {
        (void)records;
        (void)count;
    }
}

void logDamaged(const io::IReadFile* file, const char* what) {
    os::Printer::logf(ELL_ERROR, "ERROR: Irradiance Manager: The file %s %s.\n*** IRRADIANCE WILL NOT BE ENABLE. ***",
                      file->getFileName(), what);
}

} // namespace

std::unique_ptr<CIrradianceVolume> readVolume(io::IReadFile* file, const core::vector3df& offset) {
    uint8_t header[kVolumeHeaderSize];
    if (file->read(header, kVolumeHeaderSize) != kVolumeHeaderSize) {
        logDamaged(file, "ends inside a volume record");
        return nullptr;
    }
    const core::vector3df minimum = readVector(header);
    const core::vector3df maximum = readVector(header + 12);
    const float spacing = readFloat(header + 24);
    const float falloff = readFloat(header + 28);
    // Stored values above 0x7FFFFFFF turn negative here and fail the check for a count below 1.
    const auto gridCount = static_cast<int32_t>(io::readLittleEndian32(header + 32));

    const int64_t pointsPerGrid = CIrradianceVolume::computePointsPerGrid(minimum, maximum, spacing);
    if (pointsPerGrid <= 0 || pointsPerGrid > CIrradianceVolume::kMaxPointsPerGrid) {
        logDamaged(file, "holds a volume whose box and spacing make no grid");
        return nullptr;
    }
    if (gridCount < 1) {
        logDamaged(file, "holds a volume without grids");
        return nullptr;
    }
    // Every grid must lie in the file before the grids are allocated.
    const int64_t bytesLeft = static_cast<int64_t>(file->getSize()) - file->getPos();
    const int64_t gridBytes = pointsPerGrid * kPointSize;
    // Dividing avoids overflowing gridCount * gridBytes. A 2 x 2 x 2 grid takes 8 * 132 = 1056
    // bytes; with 3000 left the quotient is 2, so a count of 3 is refused.
    if (gridBytes > bytesLeft || gridCount > bytesLeft / gridBytes) {
        logDamaged(file, "is shorter than the grids of its volumes");
        return nullptr;
    }

    auto volume = std::make_unique<CIrradianceVolume>(minimum, maximum, spacing, gridCount, falloff);
    for (int32_t g = 0; g < gridCount; ++g) {
        CIrradiancePoint* grid = volume->getGrid(g);
        if (file->read(grid, static_cast<int32_t>(gridBytes)) != gridBytes) {
            logDamaged(file, "is shorter than the grids of its volumes");
            return nullptr;
        }
        toHostOrder(grid, volume->getPointsPerGrid());
    }
    // Comes last because the point counts must derive from the stored corners: adding a large
    // offset first could round them to another count.
    volume->translate(offset);
    return volume;
}

} // namespace vantor::irradiance
