/*
 * Shows a turning model inside a screen rectangle and lets a finger spin it. The touch handlers
 * write the angle, spin speed, hold time and drag flag; Update passes the frame time to Turn,
 * which advances the model's components and, when no drag or hold forbids it, the angle. Both
 * routes set the rotation through TurnTo. Paint then places the model on a ray through the
 * rectangle's centre and draws it with the preview's own camera, so it belongs after Update in a
 * frame.
 */
#include "HUD/CModelPreview.h"

#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include "vantor/core/line3d.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

void StepComponents(CGameObject& model, int32_t elapsedMs) {
    // A model may lack either component; the missing one is skipped.
    for (const int type : {COMPONENT_ANIMATED, COMPONENT_STATE_SET}) {
        if (IComponent* component = model.GetComponent(type)) {
            component->Update(elapsedMs);
        }
    }
}

} // namespace

CModelPreview::CModelPreview(const Rect& rect, int32_t templateId) : CButton(0, 0, 0, -1) {
    SetTouchRect(rect);
    m_camera = vantor::Ptr<vantor::scene::CCameraSceneNode>(new vantor::scene::CCameraSceneNode(
        0, vantor::core::vector3df(0.0f, 0.0f, 0.0f), vantor::core::vector3df(0.0f, -100.0f, 0.0f)));
    if (CVeskSceneManager* scene = GetVeskSceneManager()) {
        scene->GetRootNode()->addChild(m_camera);
    }
    // Up is z, the axis TurnTo spins about, so the model turns upright in the picture. The view
    // matrix is recalculated last because it depends on the up vector and the transform set before
    // it.
    m_camera->setUpVector(vantor::core::vector3df(0.0f, 0.0f, 1.0f));
    m_camera->updateAbsolutePositionTree(true);
    m_camera->recalculateViewMatrix();
    if (templateId != -1) {
        SetModel(templateId);
    }
}

CModelPreview::~CModelPreview() {
    // The camera and the model's node both hang in the scene tree, so each must be detached here
    // or the tree would keep nodes of a control that is gone.
    if (m_camera != nullptr) {
        m_camera->remove();
    }
    SetModel(-1);
}

void CModelPreview::SetModel(int32_t templateId) {
    if (m_model != nullptr) {
        // The node leaves the tree before it is unloaded and the object deleted. This happens
        // before the new model is tried, so a failed build does not bring the old one back.
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_model->GetSceneNode()) {
            node->remove();
        }
        m_model->UnloadSceneNode();
        m_model.reset();
    }
    // Stored before the build, so after a failure GetTemplateId still gives the requested id while
    // GetModel is null.
    m_templateId = templateId;
    if (templateId == -1) {
        return;
    }
    const CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectLibrary() : nullptr;
    m_model.reset(library != nullptr ? library->CreateObject(templateId, nullptr, nullptr) : nullptr);
    if (m_model == nullptr) {
        return;
    }
    for (const int type : {COMPONENT_ANIMATED, COMPONENT_STATE_SET}) {
        if (IComponent* component = m_model->GetComponent(type)) {
            component->Init();
        }
    }
    m_model->LoadSceneNode();
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_model->GetSceneNode();
    if (node != nullptr) {
        if (vantor::scene::ISceneNode* root = GetGlobalRootNode()) {
            root->addChild(node);
        }
    }
    m_model->SetScale({m_modelScale, m_modelScale, m_modelScale});
    m_model->SetRotationQuat(m_baseOrientation);
    if (node != nullptr) {
        // Hidden everywhere but in the control's own draw, and never culled away there.
        node->setVisible(false);
        ForEachNodeInTree(0, node.get());
    }
}

bool CModelPreview::IsInside(Point point) const {
    const Rect& rect = GetTouchRect();
    // All four edges count as inside: with x from 10 to 20, both 10 and 20 hit.
    return point.x >= rect.x0 && point.x <= rect.x1 && point.y >= rect.y0 && point.y <= rect.y1;
}

void CModelPreview::TurnTo(float angleDegrees) {
    if (m_model == nullptr) {
        return;
    }
    // A quaternion holds half the angle: for 90 degrees, half is about 0.785 radians, giving z and
    // w of about 0.707 each.
    const float half = angleDegrees * kDegreesToRadians * 0.5f;
    vantor::core::quaternion spin(0.0f, 0.0f, std::sin(half), std::cos(half));
    spin.normalize();
    // Always starts from the base orientation, not the current rotation, so rounding errors do not
    // build up over many frames.
    m_model->SetRotationQuat(spin * m_baseOrientation);
}

void CModelPreview::Flick(int32_t dx) {
    // A step of 2 gives speed 0 and the hold; 3 gives 0.06; -50 would give -1 and is clamped to
    // -0.72.
    if (std::abs(dx) <= kFlickDeadZone) {
        m_spinSpeed = 0.0f;
        m_pauseMs = kHoldAfterReleaseMs;
    } else {
        m_spinSpeed = std::clamp(static_cast<float>(dx) / kFlickPixels, -kMaxSpin, kMaxSpin);
    }
    m_dragging = false;
    SetState(STATE_RELEASED);
}

void CModelPreview::EndDrag() {
    m_dragging = false;
    SetState(STATE_IDLE);
}

void CModelPreview::OnTouchBegan(Point point, const void* /*touch*/) {
    if (m_state != STATE_IDLE && m_state != STATE_DRAGGING) {
        return;
    }
    m_dragging = false;
    if (!IsInside(point)) {
        SetState(STATE_IDLE);
        return;
    }
    m_dragging = true;
    // Cancels a hold left from an earlier release, so a flick ending this drag spins without
    // delay.
    m_pauseMs = 0;
    m_lastTouch = point;
    SetState(STATE_DRAGGING);
}

void CModelPreview::OnTouchMoved(Point point, const void* /*touch*/) {
    if ((m_state != STATE_IDLE && m_state != STATE_DRAGGING) || !m_dragging) {
        return;
    }
    const int32_t dx = point.x - m_lastTouch.x;
    m_lastTouch = point;
    // Leaving the rectangle counts as a release, with the step that crossed the edge as the flick.
    // Later moves of that finger do nothing until a new press.
    if (!IsInside(point)) {
        Flick(dx);
        return;
    }
    // A purely vertical move has dx 0 and keeps the earlier direction.
    if (dx != 0) {
        m_turnDirection = dx > 0 ? 1 : -1;
    }
    // fmod keeps the sign, so the angle stays between -360 and 360: 350 + 15 becomes 5, and -350 -
    // 15 becomes -5.
    m_angle = std::fmod(m_angle + static_cast<float>(dx), 360.0f);
    TurnTo(m_angle);
    SetState(STATE_DRAGGING);
}

void CModelPreview::OnTouchEnded(Point point, const void* /*touch*/) {
    if ((m_state != STATE_IDLE && m_state != STATE_DRAGGING) || !m_dragging) {
        return;
    }
    if (IsInside(point)) {
        // Measured from the last move: a finger last seen at x 120 and lifted there gives 0 and
        // the hold, lifted at 130 it gives a speed of 0.2.
        Flick(point.x - m_lastTouch.x);
        return;
    }
    // A finger lifted outside ends the drag too, or the automatic turn would stay off.
    EndDrag();
}

void CModelPreview::OnTouchCancelled(Point /*point*/, const void* /*touch*/) {
    if (m_state != STATE_IDLE && m_state != STATE_DRAGGING) {
        return;
    }
    EndDrag();
}

void CModelPreview::Update() {
    CButton::Update();
    Turn(GetFrameTime());
    m_state = m_state == STATE_RELEASED ? STATE_IDLE : m_nextState;
}

void CModelPreview::Turn(int32_t elapsedMs) {
    if (m_model != nullptr) {
        StepComponents(*m_model, elapsedMs);
    }
    // May end below zero, hence the <= 0 test: with 10 ms left and a 16 ms frame it reaches -6 and
    // the turn resumes in this same call.
    if (m_pauseMs > 0) {
        m_pauseMs -= elapsedMs;
    }
    if (m_autoTurn && !m_dragging && m_pauseMs <= 0) {
        // At 16 ms a frame, a spin of 0.5 drops to 0.484. Once the size falls under 0.02, as from
        // 0.03 to 0.014, it is set to the slow turn, which then stays constant.
        const float slowdown = kSpinSlowdown * static_cast<float>(elapsedMs);
        if (m_spinSpeed > kSlowTurn) {
            m_spinSpeed -= slowdown;
        } else if (m_spinSpeed < -kSlowTurn) {
            m_spinSpeed += slowdown;
        }
        if (std::fabs(m_spinSpeed) < kSlowTurn) {
            m_spinSpeed = static_cast<float>(m_turnDirection) * kSlowTurn;
        }
        // The slow turn adds 0.32 degrees in a 16 ms frame, a full circle in 18 seconds.
        m_angle = std::fmod(m_angle + static_cast<float>(elapsedMs) * m_spinSpeed, 360.0f);
        TurnTo(m_angle);
    }
}

void CModelPreview::Paint(int32_t /*alpha*/) {
    CVeskSceneManager* scene = GetVeskSceneManager();
    if (scene == nullptr || m_model == nullptr) {
        return;
    }
    // Remembered before the switch so that the last line can restore it; a return added in between
    // would leave the scene on the preview's camera.
    const vantor::Ptr<vantor::scene::ICameraSceneNode> previous = scene->getActiveCamera();
    vantor::Ptr<vantor::scene::ICameraSceneNode> camera(m_camera);
    scene->setActiveCamera(camera);
    const vantor::video::IVideoDriver* driver = scene->getVideoDriver();
    const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    // The height test prevents a division by zero. The aspect has to be right before the ray is
    // taken, since the ray is cast through this camera.
    if (target != nullptr && target->getViewport().getHeight() > 0) {
        const float aspect = static_cast<float>(target->getViewport().getWidth()) /
                             static_cast<float>(target->getViewport().getHeight());
        if (m_camera->getAspect() != aspect) {
            m_camera->setAspect(aspect);
        }
    }
    const Rect& rect = GetTouchRect();
    const vantor::core::vector2d<int32_t> centre(static_cast<int16_t>((rect.x0 + rect.x1) / 2),
                                                 static_cast<int16_t>((rect.y0 + rect.y1) / 2));
    vantor::core::line3df line;
    scene->GetRayFromScreenPoint(line, centre, camera);
    vantor::core::vector3df direction = line.end - line.start;
    // A zero-length ray cannot be normalized; the direction then stays zero and the model sits at
    // the ray's start.
    if (direction.getLength() != 0.0f) {
        direction.normalize();
    }
    m_modelPosition = line.start + direction * m_distance;
    // Shown and positioned before the subtree is animated and drawn, then hidden again so that the
    // scene's normal drawing leaves it out.
    m_model->SetNodeVisible(true);
    m_model->SetPosition(m_modelPosition);
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_model->GetSceneNode()) {
        node->animateSubtree(scene->getTime());
        // Preview mode must enclose just this draw; left on, it would carry over into whatever the
        // scene draws next.
        scene->SetPreviewMode(true);
        scene->DrawSubtree(node.get());
        scene->SetPreviewMode(false);
    }
    m_model->SetNodeVisible(false);
    scene->setActiveCamera(previous);
}
