/*
 * Creates the root touch zone and publishes the most recently constructed one through s_instance.
 */
#include "HUD/CRootTouchZone.h"

#include "Device/ScreenSize.h"

#include <algorithm>

namespace {

// Limits rather than wraps: 40000 becomes 32767, where a plain cast would give -25536.
int16_t RootZoneCoordinate(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

CRootTouchZone* CRootTouchZone::s_instance = nullptr;

CRootTouchZone::CRootTouchZone() : CRootTouchZone(0, 0, ScreenWidth, ScreenHeight) {}

CRootTouchZone::CRootTouchZone(int32_t left, int32_t top, int32_t right, int32_t bottom) : CTouchZone(0) {
    SetRect(
        Rect{RootZoneCoordinate(left), RootZoneCoordinate(top), RootZoneCoordinate(right), RootZoneCoordinate(bottom)});
    s_instance = this;
}

CRootTouchZone::~CRootTouchZone() {
    // Only the published zone clears the pointer, so destroying an older root after a new one was
    // made leaves the new one in place.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
