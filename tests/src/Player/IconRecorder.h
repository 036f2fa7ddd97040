/*
 * Turns each ShowTimedIcon call into an SIcon appended to a list supplied by the caller, so a test
 * can compare the calls, their arguments and their order.
 */
#pragma once

#include "tests/src/Level/NullLevelUi.h"

#include <cstdint>
#include <vector>

namespace tests {

// Records the icons shown; the rest of the interface does nothing.
class IconRecorder : public leveltest::NullLevelUi {
public:
    struct SIcon {
        int32_t throwableType;
        int32_t weaponId;
        int32_t value;
        int32_t durationMs;
        bool operator==(const SIcon&) const = default;
    };
    explicit IconRecorder(std::vector<SIcon>& icons) : m_icons(icons) {}
    void ShowTimedIcon(int32_t throwableType, int32_t weaponId, int32_t value, int32_t durationMs) override {
        m_icons.push_back({throwableType, weaponId, value, durationMs});
    }

private:
    // Held by reference: the caller's vector must outlive the recorder.
    std::vector<SIcon>& m_icons;
};

} // namespace tests
