#pragma once

#include "vantor/core/stringc.h"
#include "vantor/scene/ILODSelector.h"

#include <vector>

namespace vantor::scene {

// What both selectors share: a name, n values (thresholds or ranges) and n hysteresis margins, levels 0 to n.
class CLODSelector : public ILODSelector {
public:
    uint32_t getLevelCount() const override { return static_cast<uint32_t>(m_values.size()) + 1; }
    void write(io::IWriteFile& file) const override;
    const char* getName() const override { return m_name.c_str(); }
    void setName(const char* name) override { m_name = name != nullptr ? name : ""; }

protected:
    CLODSelector(const float* values, const float* margins, uint32_t count)
        : m_values(values, values + count), m_margins(margins, margins + count) {}

    core::stringc m_name;
    std::vector<float> m_values;
    std::vector<float> m_margins;
};

// Chooses by the box's projected screen area (the whole screen measures 4) against thresholds that
// decrease from level to level: level i is the first whose threshold lies below the area. A finer level
// than the current one is taken only when the area exceeds its threshold by its margin.
class CProjectedAreaLODSelector : public CLODSelector {
public:
    CProjectedAreaLODSelector(const float* thresholds, const float* margins, uint32_t count)
        : CLODSelector(thresholds, margins, count) {}

    uint32_t selectLevel(ICameraSceneNode* camera, const core::aabbox3df& worldBox, uint32_t currentLevel,
                         float cutOff) const override;
    uint32_t getType() const override;

    // The area of the box's outline in normalised device coordinates seen by the camera; -1 when the camera
    // is inside the box.
    static float getProjectedArea(ICameraSceneNode& camera, const core::aabbox3df& box);
};

// Chooses by the distance from the camera to the box against ranges that grow from level to level: level i
// is the first whose range lies beyond the distance; for levels coarser than the current one the distance is
// first moved by their margin.
class CDistanceRangeLODSelector : public CLODSelector {
public:
    CDistanceRangeLODSelector(const float* ranges, const float* margins, uint32_t count)
        : CLODSelector(ranges, margins, count) {}

    uint32_t selectLevel(ICameraSceneNode* camera, const core::aabbox3df& worldBox, uint32_t currentLevel,
                         float cutOff) const override;
    uint32_t getType() const override;
};

} // namespace vantor::scene
