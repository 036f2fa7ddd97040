#pragma once

#include "Level/ILevelPopup.h"

#include <cstdint>

namespace leveltest {

// A popup as a test sees it: the kind it was made for, how it was started, the frame time it was given and
// how often it was drawn and stopped.
class RecordingPopup : public ILevelPopup {
public:
    explicit RecordingPopup(int32_t kind) : kind(kind) {}

    void Start(int32_t startValue) override {
        value = startValue;
        starts += 1;
    }
    void StartWithVariant(int32_t startValue, int32_t startVariant) override {
        value = startValue;
        variant = startVariant;
        variantStarts += 1;
    }
    void Update(float elapsedMs) override { runMs += elapsedMs; }
    void Draw() override { draws += 1; }
    void Stop() override { stops += 1; }

    int32_t kind = 0;
    int32_t value = 0;
    int32_t variant = 0;
    int32_t starts = 0;
    int32_t variantStarts = 0;
    float runMs = 0.0f;
    int32_t draws = 0;
    int32_t stops = 0;
};

} // namespace leveltest
