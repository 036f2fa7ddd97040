// What the level overlay draws over the view: the damage direction indicator, the hit marker and the HUD's alpha
// while the cut-scene bars move.

#include "Device/ScreenSize.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"

namespace {

constexpr float kDamageDirectionStart = 80.0f;
constexpr float kDamageDirectionStep = 0.08f;

} // namespace

void CLevel::ShowDamageDirection(const CGameObject* attacker, int32_t strength, float angleDegrees, int32_t kind) {
    m_damageDirection.strength = strength;
    m_damageDirection.timer = kDamageDirectionStart;
    m_damageDirection.step = kDamageDirectionStep;
    m_damageDirection.kind = kind;
    m_damageDirection.attacker = attacker != nullptr ? attacker->GetHandle() : ObjectHandle();
    m_damageDirection.angle = angleDegrees;
}

void CLevel::ShowHitMarker(int32_t durationMs) {
    m_hitMarker.durationMs = durationMs;
    m_hitMarker.x = ScreenWidth / 2;
    m_hitMarker.y = ScreenHeight / 2;
}

void CLevel::ShowHitMarker(const vantor::core::vector3df& point, int32_t durationMs, float amount) {
    m_hitMarker.point = point;
    m_hitMarker.amount = amount;
    ShowHitMarker(durationMs);
}

void CLevel::UpdateDamageDirection() {
    if (m_damageDirection.timer < 0.0f) {
        return;
    }
    // Kept as a float: rounding 1.28 per 16 ms frame down to a whole number would end it after about 640 ms.
    m_damageDirection.timer -= m_damageDirection.step * static_cast<float>(m_frameMs);
    if (m_damageDirection.timer <= 0.0f) {
        m_damageDirection.timer = -1.0f;
    }
}

int32_t CLevel::GetHudAlpha() const {
    const float position = static_cast<float>(m_letterbox.current);
    const float target = static_cast<float>(m_letterbox.target);
    const float duration = static_cast<float>(m_letterbox.duration);
    if (position == 0.0f && target == 0.0f) {
        return 255;
    }
    if (target < position && position != 0.0f && duration > 0.0f) {
        return static_cast<int32_t>((duration - position) / duration * 255.0f);
    }
    if (target > position && target != 0.0f) {
        return static_cast<int32_t>((target - position) / target * 255.0f);
    }
    return 0;
}
