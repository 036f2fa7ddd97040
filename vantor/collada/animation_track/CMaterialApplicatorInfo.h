#pragma once

#include "vantor/collada/animation_track/CApplicatorInfo.h"

#include <cstdint>

namespace vantor::collada::animation_track {

// The material parameter a channel animates: its name in the scene database and its id, whose low 16 bits
// are the material renderer's parameter index (0xFFFF when the renderer has no such parameter, -1 before
// the look-up).
class CMaterialApplicatorInfo final : public CApplicatorInfo {
public:
    CMaterialApplicatorInfo(const char* parameterName, int32_t parameterId)
        : m_parameterName(parameterName), m_parameterId(parameterId) {}

    CApplicatorInfo* clone() const override { return new CMaterialApplicatorInfo(*this); }

    const char* getParameterName() const { return m_parameterName; }
    int32_t getParameterId() const { return m_parameterId; }
    void setParameterId(int32_t id) { m_parameterId = id; }
    // The index the appliers pass to the material's setters.
    uint16_t getParameterIndex() const { return static_cast<uint16_t>(m_parameterId & 0xFFFF); }

private:
    const char* m_parameterName;
    int32_t m_parameterId;
};

} // namespace vantor::collada::animation_track
