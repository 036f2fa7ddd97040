/*
 * Looks the processor up on every call and does nothing when there is none; a listener made that
 * early can still register later through SetActive(true).
 */
#include "HUD/CTiltListener.h"

#include "HUD/CGameTiltProcessor.h"

CTiltListener::CTiltListener() {
    if (CGameTiltProcessor* processor = CGameTiltProcessor::Get()) {
        processor->SetListener(this);
    }
}

CTiltListener::~CTiltListener() {
    if (CGameTiltProcessor* processor = CGameTiltProcessor::Get()) {
        processor->SetListener(nullptr);
    }
}

void CTiltListener::SetActive(bool on) {
    if (CGameTiltProcessor* processor = CGameTiltProcessor::Get()) {
        processor->SetListener(on ? this : nullptr);
    }
}
