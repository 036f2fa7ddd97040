#include "HUD/CButton.h"

#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"

#include <array>

CButton::CButton(int32_t x, int32_t y, int32_t soundKind, int32_t value)
    : m_x(static_cast<int16_t>(x)), m_y(static_cast<int16_t>(y)), m_homeX(m_x), m_homeY(m_y), m_soundKind(soundKind),
      m_value(value) {}

void CButton::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) {
        Reset();
    }
}

bool CButton::SaveLayout(vantor::io::IWriteFile& file) const {
    const std::array<uint8_t, 4> record = {static_cast<uint8_t>(m_x & 0xFF), static_cast<uint8_t>((m_x >> 8) & 0xFF),
                                           static_cast<uint8_t>(m_y & 0xFF), static_cast<uint8_t>((m_y >> 8) & 0xFF)};
    return file.write(record.data(), static_cast<int32_t>(record.size())) == static_cast<int32_t>(record.size());
}

bool CButton::LoadLayout(vantor::io::IReadFile& file) {
    std::array<uint8_t, 4> record{};
    if (file.read(record.data(), static_cast<int32_t>(record.size())) != static_cast<int32_t>(record.size())) {
        return false;
    }
    if (!m_layoutLocked) {
        SetX(static_cast<int16_t>(record[0] | (record[1] << 8)));
        SetY(static_cast<int16_t>(record[2] | (record[3] << 8)));
    }
    return true;
}
