#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A zone's fog for one view-distance level of the device.
struct CContainerLowCameraFarSetting {
    bool enabled = false;
    // Red, green, blue, alpha
    std::array<uint8_t, 4> color{};
    float fogNear = 0.0f;
    float fogFar = 0.0f;

    static constexpr auto Fields() {
        using C = CContainerLowCameraFarSetting;
        return RecordFields<&C::enabled, &C::color, &C::fogNear, &C::fogFar>();
    }
};

// Type id 5: a zone's own fog, which overrides the level fog while it is enabled.
class CComponentZoneFog : public TComponentData<CComponentZoneFog, 5> {
public:
    // The fog a device uses.
    struct SSetting {
        bool enabled = false;
        std::array<uint8_t, 4> color{};
        float fogNear = 0.0f;
        float fogFar = 0.0f;
        float fogDensity = 0.0f;
    };

    bool enabled = false;
    // Red, green, blue, alpha
    std::array<uint8_t, 4> color{};
    float fogNear = 0.0f;
    float fogFar = 0.0f;
    float fogDensity = 0.0f;
    // Entry n (from 1) serves devices of view-distance level n
    std::vector<CContainerLowCameraFarSetting> qualitySettings;

    static constexpr auto Fields() {
        using C = CComponentZoneFog;
        return RecordFields<&C::enabled, &C::color, &C::fogNear, &C::fogFar, &C::fogDensity, &C::qualitySettings>();
    }

    // The fog of a device of that view-distance level: quality entry level when 1 <= level <= their count,
    // else the record's own fields; the density is always the record's own.
    SSetting ForViewDistanceLevel(int level) const {
        SSetting setting{enabled, color, fogNear, fogFar, fogDensity};
        if (level >= 1 && static_cast<size_t>(level) <= qualitySettings.size()) {
            const CContainerLowCameraFarSetting& entry = qualitySettings[static_cast<size_t>(level) - 1];
            setting.enabled = entry.enabled;
            setting.color = entry.color;
            setting.fogNear = entry.fogNear;
            setting.fogFar = entry.fogFar;
        }
        return setting;
    }
};
