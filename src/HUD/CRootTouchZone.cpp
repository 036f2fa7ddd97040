#include "HUD/CRootTouchZone.h"

CRootTouchZone* CRootTouchZone::s_instance = nullptr;

CRootTouchZone::CRootTouchZone() {
    s_instance = this;
}

CRootTouchZone::CRootTouchZone(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : m_rect{left, top, right, bottom} {
    s_instance = this;
}

CRootTouchZone::~CRootTouchZone() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
