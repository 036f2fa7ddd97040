#pragma once

#include "HUD/CQteStep.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// The quick-time events of a level: at most one current step ("move", "fire" or "repel") and a list of
// slow-time pairs that scripts add while a step runs.
class CQteManager {
public:
    // Names longer than this start nothing.
    static constexpr size_t kMaxNameLength = 32;

    // Unless the current step is busy: the current step goes, and the name (in any case) makes a new one,
    // started and shown; another name leaves no step. Nothing without the tutorial sheet, the steps' art.
    void Start(std::string_view name, bool spritesLoaded);
    // Stops the current step (it stays until a later Start replaces it) and clears the slow time.
    void Stop();
    void AddSlowTime(float a, float b) { m_slowTimes.emplace_back(a, b); }

    CQteStep* GetCurrentStep() const { return m_current.get(); }
    const std::vector<std::pair<float, float>>& GetSlowTimes() const { return m_slowTimes; }
    float GetSlowTimeValue(int index) const { return m_slowTimeValues[index]; }

private:
    std::unique_ptr<CQteStep> m_current;
    std::vector<std::pair<float, float>> m_slowTimes;
    float m_slowTimeValues[2] = {};
};
