#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Recognises an upward flick of a stick's finger: an upward travel of more than 100 pixels (more when it
// starts below 53 pixels above the press point) within 150 ms posts event 16 and arms it; the finger coming
// back below 52 pixels above the press point, or lifting, posts 17 and disarms it. It keeps the recent rising
// samples of the drag (y grows downwards, so rising means a falling drag y).
class CFlickDetector {
public:
    // A finger creeping upwards or sliding sideways for minutes would add samples without end: past this
    // many the oldest are dropped, which never hides a flick (it lies in the newest samples).
    static constexpr std::size_t kMaxSamples = 64;

    struct SSample {
        int32_t duration = 0; // milliseconds since the sample before
        int32_t rise = 0;     // pixels risen since the sample before
        int32_t dragY = 0;
    };

    // The stick's drag y after a move, on the real clock.
    void OnDrag(int32_t dragY);
    // The stick was let go: disarms, posting 17 when armed.
    void OnRelease();

    bool IsArmed() const { return m_armed != 0; }
    const std::vector<SSample>& GetSamples() const { return m_samples; }

private:
    uint8_t m_armed = 0;
    int32_t m_lastSampleTime = 0;
    int32_t m_lastDragY = 0;
    std::vector<SSample> m_samples;
};
