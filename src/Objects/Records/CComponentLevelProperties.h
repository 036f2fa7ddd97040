#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// The level's fog and far distance for one view-distance level of the device.
struct CContainerLowCameraFarSetting_ {
    // Red, green, blue, alpha
    std::array<uint8_t, 4> color{};
    float fogNear = 0.0f;
    float fogFar = 0.0f;
    float zFar = 0.0f;

    static constexpr auto Fields() {
        using C = CContainerLowCameraFarSetting_;
        return RecordFields<&C::color, &C::fogNear, &C::fogFar, &C::zFar>();
    }
};

// One level-of-detail switch distance.
struct CContainerLodLevel {
    float distance = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerLodLevel::distance>(); }
};

struct CContainerAchievement {
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CContainerAchievement::name>(); }
};

// Type id 91: the level's global settings, read from the level's first properties record and kept by the
// level. Values named only by their number are read and kept for the code that gives them their effect.
class CComponentLevelProperties : public TComponentData<CComponentLevelProperties, 91> {
public:
    // The fog and far distance a device uses.
    struct SSetting {
        std::array<uint8_t, 4> color{};
        float fogNear = 0.0f;
        float fogFar = 0.0f;
        float zFar = 0.0f;
    };

    // Object id of the level: its hook "Obj%d_OnEnter" runs once the level script is loaded
    int32_t id = 0;
    // Default fog: red, green, blue, alpha
    std::array<uint8_t, 4> fogColor{};
    float fogNear = 0.0f;
    float fogFar = 0.0f;
    // Also the density of zones without fog of their own
    float fogDensity = 0.0f;
    float value6 = 0.0f;
    // The program-wide far distance at level start
    float zFar = 0.0f;
    // Entry n (from 1) serves devices of view-distance level n
    std::vector<CContainerLowCameraFarSetting_> qualitySettings;
    float value9 = 0.0f;
    float value10 = 0.0f;
    // The shader parameter "TexLodBias"
    float textureLodBias = 0.0f;
    // Each LOD distance d switches at d - margin and d + margin
    float lodMargin = 0.0f;
    std::vector<CContainerLodLevel> lodDistances;
    bool flag14 = false;
    // Both set: "tutorial.bsprite" is loaded at level start
    bool tutorialFlagA = false;
    bool tutorialFlagB = false;
    bool limitedControlAllowed = false;
    float value18 = 0.0f;
    float value19 = 0.0f;
    float value20 = 0.0f;
    float value21 = 0.0f;
    // The level's text table
    vantor::core::stringc textTable;
    bool hoverBikeAllowed = false;
    // The player may climb into a mech: the player's mech behaviour builds its cockpit.
    bool mechAllowed = false;
    bool flag25 = false;
    std::vector<CContainerAchievement> achievements;
    // The shader parameter "RimTexture"
    vantor::core::stringc rimTexture;
    // Rim colour of characters whose team bit is in the player's team mask, then of the others
    std::array<uint8_t, 4> rimColorA{};
    std::array<uint8_t, 4> rimColorB{};
    vantor::core::stringc postEffectTexture;
    // Lua source of the level script, run as the chunk "level"
    vantor::core::stringc levelScript;
    // Object-library template of the player object; -1: template 15
    int32_t playerTemplate = -1;
    vantor::core::stringc ambientMusic;
    // Streamed at load; ".wav" is appended when the name lacks it
    vantor::core::stringc musicStream;
    // Minutes: the results screen's first and second time bonus limits
    float firstTimeLimit = 0.0f;
    float secondTimeLimit = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentLevelProperties;
        return RecordFields<
            &C::id, &C::fogColor, &C::fogNear, &C::fogFar, &C::fogDensity, &C::value6, &C::zFar, &C::qualitySettings,
            &C::value9, &C::value10, &C::textureLodBias, &C::lodMargin, &C::lodDistances, &C::flag14, &C::tutorialFlagA,
            &C::tutorialFlagB, &C::limitedControlAllowed, &C::value18, &C::value19, &C::value20, &C::value21,
            &C::textTable, &C::hoverBikeAllowed, &C::mechAllowed, &C::flag25, &C::achievements, &C::rimTexture,
            &C::rimColorA, &C::rimColorB, &C::postEffectTexture, &C::levelScript, &C::playerTemplate, &C::ambientMusic,
            &C::musicStream, &C::firstTimeLimit, &C::secondTimeLimit>();
    }

    // The fog and far distance of a device of that view-distance level: quality entry level when
    // 1 <= level <= their count, else the record's own fields (2, 3, 4 and 7).
    SSetting ForViewDistanceLevel(int level) const {
        if (level >= 1 && static_cast<size_t>(level) <= qualitySettings.size()) {
            const CContainerLowCameraFarSetting_& entry = qualitySettings[static_cast<size_t>(level) - 1];
            return {entry.color, entry.fogNear, entry.fogFar, entry.zFar};
        }
        return {fogColor, fogNear, fogFar, zFar};
    }
};
