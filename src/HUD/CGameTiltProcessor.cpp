#include "HUD/CGameTiltProcessor.h"

CGameTiltProcessor* CGameTiltProcessor::s_instance = nullptr;

CGameTiltProcessor::CGameTiltProcessor() {
    s_instance = this;
}

CGameTiltProcessor::~CGameTiltProcessor() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CGameTiltProcessor::OnAcceleration(float x, float y, float z) {
    // Subtracting from 0 keeps a zero component +0, so that atan2 gives its +pi rather than -pi.
    CTiltProcessor::OnAcceleration(0.0f - x, 0.0f - y, 0.0f - z);
}
