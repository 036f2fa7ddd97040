#pragma once

#include "Objects/IComponent.h"
#include "Player/CPlayerControlHandler.h"

#include "vantor/core/vector3d.h"

class CComponentPlayerControlledFlyComponent;
class PlayerBaseComponent;
class PlayerComponent;

// The player's controlled descent: the view is forced to look straight down, the movement input slides the
// player across the ground below, the look input turns it about the vertical axis, and gravity pulls it
// down to a lowest vertical speed. Scripts switch it on in place of the player component; the player's
// death hands control back to the player component. Game thread only.
class CPlayerControlledFlyComponent : public IComponent, public CPlayerControlHandler {
public:
    static constexpr int32_t kTypeId = 53;
    static constexpr int32_t kPlayerComponentTypeId = 42;
    // The pitch the view is pushed to, and its step per frame (degrees).
    static constexpr float kDownPitch = -89.5f;
    static constexpr float kDownPitchStep = -5.0f;

    explicit CPlayerControlledFlyComponent(CGameObject* owner);
    ~CPlayerControlledFlyComponent() override;

    void Init() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    // Hits and deaths (11, 13, 14) play the player's hit reaction while the owner lives.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Runs only as a change of state: on, the input is reset, the primary trigger released and the input
    // taken; off, the input is reset and given back.
    void SetEnabled(bool enabled) override;
    // The per-frame input step: the forced downward view, the turn and the move velocity.
    void UpdateInput(int elapsedMs) override;

    const CComponentPlayerControlledFlyComponent* GetFlyData() const;
    const vantor::core::vector3df& GetMoveVelocity() const { return m_moveVelocity; }
    const vantor::core::vector3df& GetFallVelocity() const { return m_fallVelocity; }

private:
    PlayerComponent* FindPlayerComponent() const;
    PlayerBaseComponent* FindPlayerBase() const;

    // The owner's yaw and pitch as the handler reads them.
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    vantor::core::vector3df m_moveVelocity;
    vantor::core::vector3df m_fallVelocity;
};
