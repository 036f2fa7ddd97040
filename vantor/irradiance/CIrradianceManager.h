#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/irradiance/CIrradiancePoint.h"
#include "vantor/irradiance/CIrradianceVolume.h"
#include "vantor/irradiance/SIrradianceShaderConstants.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor {
class CDevice;
}

namespace vantor::irradiance {

// The irradiance volumes of a scene, loaded from irradiance files (".irr"), and the lighting they give any
// position: the record of the volume around it, or a blend of the volumes near it, by the mode flags.
//
// Irradiance file, little-endian, no padding: the bytes "MIhS", version 3 (int32), the volume count (int32),
// then the volume records (see readVolume).
class CIrradianceManager {
public:
    // Mode flags.
    // Off: one volume, found by findVolume. On: one of the combining modes below.
    static constexpr uint8_t EIMF_COMBINE = 0x1;
    // Combining: the weighted average of every contributing volume.
    static constexpr uint8_t EIMF_AVERAGE = 0x2;
    // Combining without EIMF_AVERAGE: at most two volumes blended.
    static constexpr uint8_t EIMF_BLEND_TWO = 0x4;
    // Volumes that do not contain the position still contribute when they are near enough.
    static constexpr uint8_t EIMF_NEAR_VOLUMES = 0x8;

    // The magic at the start of an irradiance file, read as a little-endian word, and its version.
    static constexpr uint32_t kFileMagic = 0x5368494D;
    static constexpr int32_t kFileVersion = 3;

    // What findVolume found: a volume or none, and whether the position lies inside it.
    struct SFoundVolume {
        CIrradianceVolume* volume = nullptr;
        bool inside = false;
    };

    // The owner's file system opens irradiance files; the manager does not keep a reference to it.
    explicit CIrradianceManager(CDevice* owner);
    virtual ~CIrradianceManager();
    CIrradianceManager(const CIrradianceManager&) = delete;
    CIrradianceManager& operator=(const CIrradianceManager&) = delete;

    // The shader constants of getIrradiance at the position.
    virtual SIrradianceShaderConstants getIrradianceConstants(const core::vector3df& position);
    // The lighting record at the position, by the mode flags.
    virtual CIrradiancePoint getIrradiance(const core::vector3df& position);
    virtual const std::vector<std::unique_ptr<CIrradianceVolume>>& getVolumes() const;
    // The first volume containing the position; else, with EIMF_NEAR_VOLUMES, the nearest one within the
    // maximum search distance (the first of equal distances), outside; else none.
    virtual SFoundVolume findVolume(const core::vector3df& position);

    // Appends the volumes of the file, each moved by the offset. A file that does not open, is not an
    // irradiance file, is of another version or is damaged logs why and adds nothing; volumes already
    // loaded stay. Loading the same file twice loads its volumes twice.
    void load(const char* fileName, const core::vector3df& offset);
    void load(const char* fileName) { load(fileName, core::vector3df(0.0f, 0.0f, 0.0f)); }
    // Deletes every volume.
    void clear();

    // Which grid of every volume is sampled; it must be below each volume's grid count.
    int32_t getGridIndex() const { return m_gridIndex; }
    void setGridIndex(int32_t index) { m_gridIndex = index; }
    float getMaxSearchDistance() const { return m_maxSearchDistance; }
    void setMaxSearchDistance(float distance) { m_maxSearchDistance = distance; }
    uint8_t getFlags() const { return m_flags; }
    void setFlags(uint8_t flags) { m_flags = flags; }

protected:
    CIrradiancePoint getSingleVolumeIrradiance(const core::vector3df& position);
    CIrradiancePoint getAveragedIrradiance(const core::vector3df& position) const;
    CIrradiancePoint getTwoVolumeIrradiance(const core::vector3df& position) const;

    CDevice* m_owner;
    std::vector<std::unique_ptr<CIrradianceVolume>> m_volumes;
    int32_t m_gridIndex = 0;
    float m_maxSearchDistance = 1e10f;
    uint8_t m_flags = EIMF_NEAR_VOLUMES;
};

} // namespace vantor::irradiance
