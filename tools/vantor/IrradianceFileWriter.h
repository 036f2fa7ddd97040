#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/irradiance/CIrradiancePoint.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Writes irradiance files (".irr") in memory: "MIhS", version 3, the volume count, then each volume's box,
// spacing, falloff, grid count and grids of 33-float records, all little-endian. The grids' point counts
// per axis follow from the box and spacing with the engine's own rounding.
class IrradianceFileWriter {
public:
    using Point = vantor::irradiance::CIrradiancePoint;
    // The record of grid g at grid point (i, j, k).
    using PointFill = std::function<Point(int32_t g, int32_t i, int32_t j, int32_t k)>;

    struct Volume {
        vantor::core::vector3df minimum;
        vantor::core::vector3df maximum;
        float spacing = 1.0f;
        float falloff = 0.0f;
        // Each grid's records, x fastest, then y, then z.
        std::vector<std::vector<Point>> grids;
        // Written in place of the true grid count when set.
        std::optional<int32_t> storedGridCount;
    };

    // A volume of gridCount grids whose records come from fill.
    static Volume makeVolume(const vantor::core::vector3df& minimum, const vantor::core::vector3df& maximum,
                             float spacing, float falloff, int32_t gridCount, const PointFill& fill);
    // A record whose 33 floats are all the value.
    static Point uniformPoint(float value);

    IrradianceFileWriter& add(Volume volume);
    // The four magic bytes; "MIhS" unless changed.
    IrradianceFileWriter& setMagic(const std::string& magic);
    IrradianceFileWriter& setVersion(int32_t version);
    // Written in place of the true volume count when set.
    IrradianceFileWriter& setVolumeCount(int32_t count);

    std::string write() const;

private:
    std::vector<Volume> m_volumes;
    std::string m_magic = "MIhS";
    int32_t m_version = 3;
    std::optional<int32_t> m_volumeCount;
};

} // namespace tools
