/*
 * Shifts each motion sample into current and previous values, then hands the listener the
 * differences, so the getters already show that sample when OnSample runs.
 */
#include "Sound/CMotionProcessor.h"

#include "Sound/CMotionListener.h"

CMotionProcessor* CMotionProcessor::s_instance = nullptr;

CMotionProcessor::CMotionProcessor() {
    s_instance = this;
}

CMotionProcessor::~CMotionProcessor() {
    // A newer processor may have taken the pointer; destroying an older one must leave it alone.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CMotionProcessor::OnMotion(float x, float y, float z, float roll, float yaw, float pitch) {
    m_previousYaw = m_yaw;
    m_previousRoll = m_roll;
    m_previousPitch = m_pitch;
    m_yaw = yaw;
    m_roll = roll;
    m_pitch = pitch;
    const float sample[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        m_previousVector[axis] = m_vector[axis];
        // Taken before m_vector is overwritten: 0.2 followed by 0.5 gives 0.3.
        m_vectorDelta[axis] = sample[axis] - m_vector[axis];
        m_vector[axis] = sample[axis];
    }
    if (m_listener != nullptr) {
        m_listener->OnSample(x, y, z, m_yaw - m_previousYaw, m_roll - m_previousRoll, m_pitch - m_previousPitch);
    }
}

void CMotionProcessor::BeginFrame() {
    for (int axis = 0; axis < 3; ++axis) {
        m_previousVector[axis] = m_vector[axis];
    }
    m_previousYaw = m_yaw;
    m_previousRoll = m_roll;
    m_previousPitch = m_pitch;
}
