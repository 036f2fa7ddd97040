#include "HUD/LayoutScale.h"

#include "Device/ScreenSize.h"

float GetLayoutScaleX() {
    return ScreenWidth > 0 ? static_cast<float>(ScreenWidth) / 480.0f : 1.0f;
}

float GetLayoutScaleY() {
    return ScreenHeight > 0 ? static_cast<float>(ScreenHeight) / 320.0f : 1.0f;
}
