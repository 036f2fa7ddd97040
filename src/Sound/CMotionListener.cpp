/*
 * Claims and gives up the processor's single listener slot; without a processor these calls do
 * nothing, so a listener made too early is not registered by its constructor.
 */
#include "Sound/CMotionListener.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Sound/CMotionProcessor.h"

CMotionListener::CMotionListener() {
    if (CMotionProcessor* processor = CMotionProcessor::Get()) {
        processor->SetListener(this);
    }
}

CMotionListener::~CMotionListener() {
    if (CMotionProcessor* processor = CMotionProcessor::Get()) {
        processor->SetListener(nullptr);
    }
}

void CMotionListener::SetActive(bool on) {
    if (CMotionProcessor* processor = CMotionProcessor::Get()) {
        processor->SetListener(on ? this : nullptr);
    }
    // Sent for both values of on, processor or not.
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->SendEvent(EvAcceleration(EVENT_ACCELERATION_ZERO));
    }
}
