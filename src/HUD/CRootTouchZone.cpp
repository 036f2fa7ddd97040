#include "HUD/CRootTouchZone.h"

CRootTouchZone* CRootTouchZone::s_instance = nullptr;

CRootTouchZone::CRootTouchZone() {
    s_instance = this;
}

CRootTouchZone::~CRootTouchZone() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
