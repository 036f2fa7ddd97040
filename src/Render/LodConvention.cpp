/*
 * Reads level-of-detail names and property texts, and fills distance tables in memory the caller
 * owns, which must hold kLodTableSize floats. A table starts with InitLodDistanceTable; after that
 * each ApplyLodDistance is followed by MakeLodTableMonotonic for the same level.
 */
#include "Render/LodConvention.h"

#include "Device/DeviceOptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

bool IsLodNodeName(std::string_view name) {
    return name.find("LOD") != std::string_view::npos && name.find("_PIVOT") == std::string_view::npos;
}

std::string_view GetLodSetName(std::string_view name) {
    return name.substr(0, name.find("LOD"));
}

bool ReadLodDistance(const char* properties, float& distance) {
    static constexpr char kKey[] = "lod_dist=";
    if (properties == nullptr || std::strncmp(properties, kKey, sizeof kKey - 1) != 0) {
        return false;
    }
    const auto value = static_cast<float>(std::strtod(properties + sizeof kKey - 1, nullptr));
    // strtod gives 0 when no number follows the key, and the negated test also turns away NaN.
    if (!(value > 0.0f)) {
        return false;
    }
    distance = value;
    return true;
}

void InitLodDistanceTable(float* table) {
    table[0] = 0.0f;
    std::fill(table + 1, table + kLodTableSize, std::numeric_limits<float>::max());
}

void ApplyLodDistance(float* table, int level, float distance, float factor, float margin) {
    if (level < 0 || level >= kLodLevelCount) {
        return;
    }
    // Level 9 has no next level, and its entry 10 is the upper bound of level 0. For level 0,
    // distance 100, factor 1 and margin 5, entry 1 becomes 95 x 95 = 9025 and entry 10 becomes 105
    // x 105 = 11025.
    if (level < kLodLevelCount - 1) {
        const float lower = factor * (distance - margin);
        table[level + 1] = lower * lower;
    }
    const float upper = factor * (distance + margin);
    table[level + kLodLevelCount] = upper * upper;
}

void MakeLodTableMonotonic(float* table, int level) {
    // Starts behind entry level + 1, which ApplyLodDistance has just written, and carries that
    // value upward.
    for (int j = level + 2; j < kLodLevelCount; ++j) {
        table[j] = std::max(table[j], table[j - 1]);
    }
    for (int j = level + kLodLevelCount + 1; j < kLodTableSize; ++j) {
        table[j] = std::max(table[j], table[j - 1]);
    }
}

float GetLodDistanceFactor() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr ? options->lodDistanceFactor : 1.0f;
}

int GetLodStartLevel() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr ? options->lodStartLevel : 0;
}
