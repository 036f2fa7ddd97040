/*
 * Builds irradiance volumes and serialises them into a string. makeVolume and uniformPoint prepare
 * the contents, add collects volumes, and the setters replace header values; add and the setters
 * return the writer, so calls can be chained. write then emits the header and the volumes in the
 * order they were added.
 */
#include "tools/vantor/IrradianceFileWriter.h"

#include "tools/vantor/LittleEndianBytes.h"

#include "vantor/irradiance/CIrradianceVolume.h"

namespace tools {

namespace {

void putVector(std::string& out, const vantor::core::vector3df& v) {
    putFloat(out, v.X);
    putFloat(out, v.Y);
    putFloat(out, v.Z);
}

} // namespace

IrradianceFileWriter::Volume IrradianceFileWriter::makeVolume(const vantor::core::vector3df& minimum,
                                                              const vantor::core::vector3df& maximum, float spacing,
                                                              float falloff, int32_t gridCount, const PointFill& fill) {
    using vantor::irradiance::CIrradianceVolume;
    const int32_t nx = CIrradianceVolume::computeAxisPointCount(minimum.X, maximum.X, spacing);
    const int32_t ny = CIrradianceVolume::computeAxisPointCount(minimum.Y, maximum.Y, spacing);
    const int32_t nz = CIrradianceVolume::computeAxisPointCount(minimum.Z, maximum.Z, spacing);
    Volume volume{minimum, maximum, spacing, falloff, {}, std::nullopt};
    for (int32_t g = 0; g < gridCount; ++g) {
        std::vector<Point>& grid = volume.grids.emplace_back();
        // Converting the first factor makes the whole product std::size_t, so it is not computed
        // in 32 bits.
        grid.reserve(static_cast<std::size_t>(nx) * ny * nz);
        for (int32_t k = 0; k < nz; ++k) {
            for (int32_t j = 0; j < ny; ++j) {
                for (int32_t i = 0; i < nx; ++i) {
                    // The loop order gives record (i, j, k) the index i + nx * (j + ny * k). With
                    // nx 2 and ny 3, point (1, 2, 1) is record 11.
                    grid.push_back(fill(g, i, j, k));
                }
            }
        }
    }
    return volume;
}

IrradianceFileWriter::Point IrradianceFileWriter::uniformPoint(float value) {
    Point point;
    // The coefficients and the two vectors below make up the whole record that write emits.
    for (float& coefficient : point.coefficients) {
        coefficient = value;
    }
    point.specularDirection = {value, value, value};
    point.specularIntensity = {value, value, value};
    return point;
}

IrradianceFileWriter& IrradianceFileWriter::add(Volume volume) {
    m_volumes.push_back(std::move(volume));
    return *this;
}

IrradianceFileWriter& IrradianceFileWriter::setMagic(const std::string& magic) {
    m_magic = magic;
    return *this;
}

IrradianceFileWriter& IrradianceFileWriter::setVersion(int32_t version) {
    m_version = version;
    return *this;
}

IrradianceFileWriter& IrradianceFileWriter::setVolumeCount(int32_t count) {
    m_volumeCount = count;
    return *this;
}

std::string IrradianceFileWriter::write() const {
    // A longer magic is cut to four bytes. A shorter one is not padded, so the fields after it
    // move forward.
    std::string out = m_magic.substr(0, 4);
    put32(out, static_cast<uint32_t>(m_version));
    // A set count changes only this number; the loop still writes each volume that was added. The
    // stored grid count below works the same way.
    put32(out, static_cast<uint32_t>(m_volumeCount.value_or(static_cast<int32_t>(m_volumes.size()))));
    for (const Volume& volume : m_volumes) {
        putVector(out, volume.minimum);
        putVector(out, volume.maximum);
        putFloat(out, volume.spacing);
        putFloat(out, volume.falloff);
        put32(out, static_cast<uint32_t>(volume.storedGridCount.value_or(static_cast<int32_t>(volume.grids.size()))));
        // Grids are written without a length or separator, so a reader can find the next one only
        // if each holds as many records as the box and spacing imply.
        for (const std::vector<Point>& grid : volume.grids) {
            for (const Point& point : grid) {
                for (float coefficient : point.coefficients) {
                    putFloat(out, coefficient);
                }
                putVector(out, point.specularDirection);
                putVector(out, point.specularIntensity);
            }
        }
    }
    return out;
}

} // namespace tools
