#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/irradiance/CIrradianceManager.h"
#include "vantor/irradiance/CIrradiancePoint.h"

#include <memory>
#include <vector>

namespace vantor {
class CDevice;
}

// The game's irradiance manager: the engine's, with the game's default irradiance record (an ambient term and a
// directional one) and its own volume lookup: the first volume containing the point, else the nearest one.
class CCustomIrradianceManager : public vantor::irradiance::CIrradianceManager {
public:
    using VolumeList = std::vector<std::unique_ptr<vantor::irradiance::CIrradianceVolume>>;

    // The engine's mode bits become 5 (combining, at most two volumes blended).
    explicit CCustomIrradianceManager(vantor::CDevice* owner);

    // The first volume of the list containing the point (inside, distance 0); else the nearest one by distance
    // from its box, the first of equal distances (outside, that distance); none and 1e10 for an empty list.
    static SFoundVolume FindVolume(const VolumeList& volumes, const vantor::core::vector3df& point, float& distance);
    SFoundVolume findVolume(const vantor::core::vector3df& position) override;

    const vantor::irradiance::CIrradiancePoint& GetDefaultIrradiance() const { return m_defaultIrradiance; }
    float GetDefaultValue() const { return m_defaultValue; }

private:
    vantor::irradiance::CIrradiancePoint m_defaultIrradiance;
    float m_defaultValue = 5.0f;
};
