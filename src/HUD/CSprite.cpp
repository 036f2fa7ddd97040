#include "HUD/CSprite.h"

int32_t CSprite::GetFrameWidth(int32_t frame) const {
    return frame >= 0 && frame < GetFrameCount() ? m_frames[static_cast<size_t>(frame)].width : 0;
}

int32_t CSprite::GetFrameHeight(int32_t frame) const {
    return frame >= 0 && frame < GetFrameCount() ? m_frames[static_cast<size_t>(frame)].height : 0;
}

float CSprite::GetUniformScale() const {
    return m_scaling && m_scaleX == m_scaleY ? m_scaleX : 1.0f;
}

void CSprite::SetScale(float scale) {
    m_scaling = true;
    m_scaleX = scale;
    m_scaleY = scale;
}
