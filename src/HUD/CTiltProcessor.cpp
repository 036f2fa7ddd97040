#include "HUD/CTiltProcessor.h"

CTiltProcessor* CTiltProcessor::s_instance = nullptr;

CTiltProcessor::CTiltProcessor() {
    s_instance = this;
}

CTiltProcessor::~CTiltProcessor() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CTiltProcessor::OnAcceleration(float x, float y, float z) {
    m_sample[0] = x;
    m_sample[1] = y;
    m_sample[2] = z;
}

void CTiltProcessor::BeginFrame() {
    for (int axis = 0; axis < 3; ++axis) {
        m_previousSample[axis] = m_sample[axis];
    }
}
