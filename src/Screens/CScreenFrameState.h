#pragma once

#include "Screens/CMenuGameState.h"

#include <array>
#include <cstdint>

class CMenuRectangle;

// Stretches six rectangles of the current menu screen into a frame around the whole screen: three corners of
// the first one's size and three bars between them.
class CScreenFrameState : public CMenuGameState {
public:
    static constexpr int kKind = 43;
    static constexpr int32_t kFirstWidgetId = 150649;
    static constexpr size_t kWidgetCount = 6;

    CScreenFrameState();

    bool IsType(int typeId) const override { return typeId == kKind; }
    int Enter() override;
    void Exit() override {}
    void Update() override;

    // Each widget's left, top, width and height for a screen of that size and a first widget of that size.
    using SRect = std::array<int32_t, 4>;
    static std::array<SRect, kWidgetCount> Layout(int32_t screenWidth, int32_t screenHeight, int32_t width,
                                                  int32_t height);

private:
    std::array<CMenuRectangle*, kWidgetCount> m_widgets{};
};
