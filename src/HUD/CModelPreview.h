#pragma once

#include "HUD/CButton.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>

class CGameObject;
namespace vantor::scene {
class CCameraSceneNode;
} // namespace vantor::scene

// A game object shown inside a screen rectangle through a camera of its own, turning slowly about the world's
// vertical axis (z). A horizontal drag inside the rectangle turns it by hand (one degree a pixel); a release
// flicks it into a spin of dx / 50 degrees a millisecond (at most 0.72), which slows back to the slow turn of
// 0.02 degrees a millisecond in the direction of the last drag step. A release without a flick (a last step of
// 2 px or less) holds the model still for 2000 ms. The model hangs hidden under the scene's global root and is
// shown only while the control draws it. The owner calls Update and Paint once a frame while it is enabled, and
// enables it only once a model is set.
class CModelPreview : public CButton {
public:
    enum EState : int32_t { STATE_IDLE = 1, STATE_DRAGGING = 2, STATE_RELEASED = 3 };
    static constexpr float kSlowTurn = 0.02f;
    static constexpr float kMaxSpin = 0.72f;
    // Pixels of the last step per degree a millisecond of the flick.
    static constexpr float kFlickPixels = 50.0f;
    static constexpr int32_t kFlickDeadZone = 2;
    static constexpr int32_t kHoldAfterReleaseMs = 2000;
    // How fast a flick slows, in degrees a millisecond per millisecond.
    static constexpr float kSpinSlowdown = 0.001f;
    static constexpr float kModelDistance = 3.0f;

    // The control over the rectangle; with a template id other than -1 the model is made at once.
    CModelPreview(const Rect& rect, int32_t templateId);
    ~CModelPreview() override;
    CModelPreview(const CModelPreview&) = delete;
    CModelPreview& operator=(const CModelPreview&) = delete;

    // Replaces the model by one of the template, from the running level's object library; -1 (or a template
    // the library cannot build) leaves no model.
    void SetModel(int32_t templateId);

    void OnTouchBegan(Point point, const void* touch) override;
    void OnTouchMoved(Point point, const void* touch) override;
    void OnTouchEnded(Point point, const void* touch) override;
    void OnTouchCancelled(Point point, const void* touch) override;
    void Update() override;
    // The model's own motion over the elapsed time: its animation, the hold after a release and the turn.
    void Turn(int32_t elapsedMs);
    // Draws the model alone, through the preview's camera, at the rectangle's centre; the scene's camera comes
    // back after.
    void Paint(int32_t alpha) override;

    const CGameObject* GetModel() const { return m_model.get(); }
    int32_t GetTemplateId() const { return m_templateId; }
    int32_t GetState() const { return m_state; }
    bool IsDragging() const { return m_dragging; }
    float GetSpinSpeed() const { return m_spinSpeed; }
    float GetAngle() const { return m_angle; }
    int32_t GetTurnDirection() const { return m_turnDirection; }
    int32_t GetPauseMs() const { return m_pauseMs; }
    const vantor::core::vector3df& GetModelPosition() const { return m_modelPosition; }

private:
    bool IsInside(Point point) const;
    void SetState(int32_t state) { m_state = m_nextState = state; }
    // The model turned by the angle (degrees) about the vertical axis, on top of its base orientation.
    void TurnTo(float angleDegrees);
    void Flick(int32_t dx);
    // Ends a drag without a flick: the automatic turn goes on.
    void EndDrag();

    vantor::core::quaternion m_baseOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    float m_distance = kModelDistance;
    int32_t m_state = STATE_IDLE;
    int32_t m_nextState = STATE_IDLE;
    vantor::core::vector3df m_modelPosition;
    std::unique_ptr<CGameObject> m_model;
    float m_modelScale = 1.0f;
    bool m_autoTurn = true;
    bool m_dragging = false;
    float m_spinSpeed = kSlowTurn;
    int32_t m_pauseMs = 0;
    int32_t m_turnDirection = 1;
    float m_angle = 0.0f;
    Point m_lastTouch;
    int32_t m_templateId = -1;
    vantor::Ptr<vantor::scene::CCameraSceneNode> m_camera;
};
