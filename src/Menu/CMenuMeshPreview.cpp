/*
 * Shows one of several game objects as a turning 3-D model inside a 2-D menu screen. The template
 * record is copied first; PostLoad then creates the objects and the touch rectangle from the
 * stored ids, and a command picks which object is shown. Draw places the objects under the
 * widget's screen position when needed and renders the current one with the menu camera. Touches
 * and Update share the angle, spin speed, pause and drag flag: a drag turns the model, letting go
 * flings it, and Update slows it to a steady spin. Two fingers change the scale.
 */
#include "Menu/CMenuMeshPreview.h"

#include "Anim/CStatesSetComponent.h"
#include "HUD/CSprite.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/CLinkedObjectsComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Render/CGlobalRootSceneNode.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include "vantor/core/line3d.h"
#include "vantor/video/SColorf.h"
#include "vantor/scene/CCameraSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Pi / 180.
constexpr float kPreviewDegreesToRadians = 0.017453292f;
// The technique whose parameters the preview sets on every material.
constexpr int kPreviewTechnique = 0;

} // namespace

// The list owns its objects through raw pointers. Each node is detached from the scene before the
// object unloads it and is deleted, otherwise the global root would go on holding it. Empty slots
// come from objects that could not be created.
CMenuMeshPreview::SPreviewObjects::~SPreviewObjects() {
    for (CGameObject* object : items) {
        if (object == nullptr) {
            continue;
        }
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = object->GetSceneNode()) {
            node->remove();
        }
        object->UnloadSceneNode();
        delete object;
    }
}

CMenuMeshPreview::CMenuMeshPreview(int32_t kind) : IMenuObject(kind) {
    // The other methods use GetVisual() without a null check, so the visual has to exist from
    // construction on.
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuMeshPreview::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuMeshPreview>(stream, *this, "menu_mesh_preview", 0);
}

void CMenuMeshPreview::ApplyTemplate(const CTemplateMenuMeshPreview& record) {
    // Only stores values; the sprite and the objects are fetched in PostLoad, which has to run
    // afterwards.
    JoinParentOfRecord(record.id, record.parentId);
    m_spriteId = record.spriteId;
    m_layoutFrame = record.layoutFrame;
    m_layoutModule = record.layoutModule;
    m_touchModuleA = record.touchModuleA;
    m_touchModuleB = record.touchModuleB;
    m_visibleAtStart = record.visible;
    m_enabledAtStart = record.enabled;
    m_autoRotate = record.autoRotate;
    m_initialScale = record.initialScale;
    m_minScale = record.minScale;
    m_maxScale = record.maxScale;
    m_touchAnywhere = false;
    m_baseRotation =
        vantor::core::quaternion::fromEulerRadians(static_cast<double>(record.rotationX * kPreviewDegreesToRadians),
                                                   static_cast<double>(record.rotationY * kPreviewDegreesToRadians),
                                                   static_cast<double>(record.rotationZ * kPreviewDegreesToRadians));
    m_templateIds.clear();
    for (const CContainerDisplayMeshTemplateID& entry : record.meshes.templateIds) {
        // Zero entries are dropped and the later ones move up, which shifts the indices
        // SetDisplayMesh takes: with ids 12, 0, 15, index 1 shows 15.
        if (entry.templateId != 0) {
            m_templateIds.push_back(entry.templateId);
        }
    }
}

void CMenuMeshPreview::PostLoad() {
    CSprite* layout = CMenuManager::GetMenuSprite(m_spriteId);
    GetVisual()->Setup(layout, layout, m_layoutFrame, m_layoutModule);
    for (const int32_t templateId : m_templateIds) {
        AddPreviewObject(templateId);
    }
    // Without a layout or with a negative module the rectangle stays at zero, and only the point
    // (0, 0) counts as inside.
    m_touchLeft = m_touchTop = m_touchRight = m_touchBottom = 0;
    if (layout != nullptr && m_touchModuleA >= 0 && m_touchModuleB >= 0) {
        SSpriteRect a;
        SSpriteRect b;
        layout->GetFModuleRect(a, m_layoutFrame, m_touchModuleA, 0, 0, 0);
        layout->GetFModuleRect(b, m_layoutFrame, m_touchModuleB, 0, 0, 0);
        // The first module gives the upper left corner and the second the lower right one. In the
        // opposite arrangement the rectangle can be empty, and no touch would land in it.
        m_touchLeft = a.left;
        m_touchTop = a.top;
        m_touchRight = b.right;
        m_touchBottom = b.bottom;
    }
    m_spinSpeed = kSteadySpin;
    m_pauseMs = 0;
    m_spinDirection = 1;
    m_angle = 0.0f;
    // Matches the scale AddPreviewObject has just given the objects, so the first pinch starts
    // from what is shown.
    m_scale = m_initialScale;
    SetEnabled(m_enabledAtStart);
    SetVisible(m_visibleAtStart);
    SetState(STATE_IDLE);
}

void CMenuMeshPreview::AddPreviewObject(int32_t templateId) {
    CMenuManager* manager = CMenuManager::Get();
    CGameObjectManager* library = manager != nullptr ? manager->GetObjectLibrary() : nullptr;
    CGameObject* object = library != nullptr ? library->CreateObject(templateId, nullptr, nullptr) : nullptr;
    if (object != nullptr) {
        // The node first: the materials are collected from it and the components start on it.
        object->LoadSceneNode();
        object->InitMaterials({});
        // These two components are started here because Update advances them by hand.
        if (IComponent* animation = object->GetComponent(COMPONENT_ANIMATED)) {
            animation->Init();
        }
        if (IComponent* states = object->GetComponent(COMPONENT_STATE_SET)) {
            states->Init();
        }
        const vantor::Ptr<vantor::scene::ISceneNode> node = object->GetSceneNode();
        if (node != nullptr) {
            if (vantor::scene::ISceneNode* root = GetGlobalRootNode()) {
                root->addChild(node);
            }
        }
        // Uses the template's scale, because PostLoad sets m_scale only after the objects have
        // been added.
        object->SetScale({m_initialScale, m_initialScale, m_initialScale});
        object->SetRotationQuat(m_baseRotation);
        if (node != nullptr) {
            // Stays hidden until SetDisplayMesh chooses it.
            node->setVisible(false);
            // The preview stands wherever the layout puts it: never culled away.
            ForEachNodeInTree(0, node.get());
        }
    }
    // A failed creation is stored as null, so that positions here stay equal to those in
    // m_templateIds.
    m_objects.items.push_back(object);
}

// Null while nothing has been chosen and also for an empty slot, so each caller has to check it.
CGameObject* CMenuMeshPreview::ShownObject() const {
    return m_current >= 0 && static_cast<size_t>(m_current) < m_objects.items.size()
               ? m_objects.items[static_cast<size_t>(m_current)]
               : nullptr;
}

vantor::core::quaternion CMenuMeshPreview::OrientationAt(float angleDegrees) const {
    // A quaternion holds the half angle: 90 degrees about Z gives (0, 0, 0.707, 0.707). The order
    // of the product below matters, as quaternion multiplication does not commute.
    const float half = angleDegrees * kPreviewDegreesToRadians * 0.5f;
    const vantor::core::quaternion spin(0.0f, 0.0f, std::sin(half), std::cos(half));
    return spin * m_baseRotation;
}

void CMenuMeshPreview::SetDisplayMesh(int32_t index) {
    const auto count = static_cast<int32_t>(m_objects.items.size());
    // Nothing to show for a negative index or without objects (the clamp would land on -1).
    if (index < 0 || count == 0) {
        return;
    }
    // An index past the end shows the last object: with three objects, 7 becomes 2.
    index = std::min(index, count - 1);
    if (CGameObject* shown = m_objects.items[static_cast<size_t>(index)]) {
        // Hiding comes before showing, so choosing the object already on display leaves it
        // visible.
        if (CGameObject* previous = ShownObject()) {
            if (const vantor::Ptr<vantor::scene::ISceneNode> node = previous->GetSceneNode()) {
                node->setVisible(false);
            }
        }
        // The new mesh takes over the running angle, so a switch does not make the rotation jump.
        shown->SetRotationQuat(OrientationAt(m_angle));
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = shown->GetSceneNode()) {
            node->setVisible(true);
        }
    }
    // An empty slot becomes current too; ShownObject then returns null and Draw draws nothing.
    m_current = index;
}

void CMenuMeshPreview::SetPreviewAnimState(const char* name) {
    CGameObject* shown = ShownObject();
    auto* states = shown != nullptr ? static_cast<CStatesSetComponent*>(shown->GetComponent(COMPONENT_STATE_SET))
                                    : nullptr;
    if (states == nullptr || name == nullptr) {
        return;
    }
    const int row = states->FindState(name, nullptr);
    states->SetState(0, row, 2, -1);
}

void CMenuMeshPreview::StartLinkedObject(int32_t linkId) {
    CGameObject* shown = ShownObject();
    if (auto* linked = shown != nullptr ? static_cast<CLinkedObjectsComponent*>(
                                              shown->GetComponent(CLinkedObjectsComponent::kTypeId))
                                        : nullptr) {
        linked->SpawnByTemplate(linkId, false);
    }
}

void CMenuMeshPreview::StopLinkedObjects() {
    CGameObject* shown = ShownObject();
    if (auto* linked = shown != nullptr ? static_cast<CLinkedObjectsComponent*>(
                                              shown->GetComponent(CLinkedObjectsComponent::kTypeId))
                                        : nullptr) {
        linked->DestroyLinkedObjects();
    }
}

void CMenuMeshPreview::ComputeGroundPoint() {
    CMenuManager* manager = CMenuManager::Get();
    CVeskSceneManager* scene = GetVeskSceneManager();
    // Returns without setting m_positioned, so the next Draw tries again.
    if (manager == nullptr || scene == nullptr || manager->GetMenuCamera() == nullptr) {
        return;
    }
    const CMenuSpriteAnim* visual = GetVisual();
    const vantor::core::vector2d<int32_t> point(visual->GetOffsetX() + visual->GetX(),
                                                visual->GetOffsetY() + visual->GetY());
    vantor::Ptr<vantor::scene::ICameraSceneNode> camera(manager->GetMenuCamera());
    vantor::core::line3df line;
    scene->GetRayFromScreenPoint(line, point, camera);
    // The far-plane point itself serves as the direction from the origin.
    const vantor::core::vector3df& origin = line.start;
    const vantor::core::vector3df& direction = line.end;
    // Finds where the ray meets the plane Y = 0. With the origin at Y -6 and a direction with Y 94
    // the factor is 6 / 94, and -6 + 94 * 6 / 94 is 0. A direction without Y never meets the
    // plane, and the former point is kept.
    if (direction.Y != 0.0f) {
        m_groundPoint = origin + direction * (-origin.Y / direction.Y);
    }
    // All objects are moved, not just the shown one, so a change of mesh needs no new computation.
    for (CGameObject* object : m_objects.items) {
        if (object == nullptr) {
            continue;
        }
        object->SetPosition(m_groundPoint);
        const vantor::core::vector3df& position = object->GetPosition();
        const vantor::core::vector3df& scale = object->GetScale();
        object->SetMaterialVector(kPreviewTechnique, "RefPosition", position.X, position.Y, position.Z);
        object->SetMaterialVector(kPreviewTechnique, "RefScale", scale.X, scale.Y, scale.Z);
    }
    m_positioned = true;
}

void CMenuMeshPreview::Draw() {
    if (!IsVisible() || m_state == STATE_OFF || m_current < 0) {
        return;
    }
    // OnCommand clears the flag, so the position is worked out again at the first draw after any
    // command.
    if (!m_positioned) {
        ComputeGroundPoint();
    }
    CGameObject* shown = ShownObject();
    CVeskSceneManager* scene = GetVeskSceneManager();
    CMenuManager* manager = CMenuManager::Get();
    const vantor::Ptr<vantor::scene::ISceneNode> node = shown != nullptr ? shown->GetSceneNode() : nullptr;
    if (node == nullptr || scene == nullptr || manager == nullptr) {
        return;
    }
    // Brings the subtree to the current scene time before it is drawn.
    node->animateSubtree(scene->getTime());
    // The active camera and preview mode are shared by the whole scene, so both are put back right
    // after this one draw.
    const vantor::Ptr<vantor::scene::ICameraSceneNode> previous = scene->getActiveCamera();
    scene->setActiveCamera(vantor::Ptr<vantor::scene::ICameraSceneNode>(manager->GetMenuCamera()));
    scene->SetCurrentZone(nullptr);
    scene->SetPreviewMode(true);
    scene->DrawSubtree(node.get());
    scene->SetPreviewMode(false);
    scene->setActiveCamera(previous);
}

void CMenuMeshPreview::Update(int dtMs) {
    GetVisual()->Update(dtMs);
    CGameObject* shown = ShownObject();
    // Animation waits for the first successful placement.
    if (m_positioned && shown != nullptr) {
        if (IComponent* animation = shown->GetComponent(COMPONENT_ANIMATED)) {
            animation->Update(dtMs);
        }
        if (IComponent* states = shown->GetComponent(COMPONENT_STATE_SET)) {
            states->Update(dtMs);
        }
    }
    if (m_pauseMs > 0) {
        m_pauseMs -= dtMs;
    }
    // Automatic rotation rests during a drag and until the pause after a tap has run out; the
    // pause may end slightly below zero.
    if (m_autoRotate && !m_dragging && m_pauseMs < 1) {
        const float slowdown = kSpinSlowdown * static_cast<float>(dtMs);
        // After a fling the speed falls towards the steady one from either side.
        if (m_spinSpeed > kSteadySpin) {
            m_spinSpeed -= slowdown;
        } else if (m_spinSpeed < -kSteadySpin) {
            m_spinSpeed += slowdown;
        }
        // Catches both a fling that has slowed past the steady speed and the standstill after a
        // tap, and resumes in the direction of the last drag.
        if (std::fabs(m_spinSpeed) < kSteadySpin) {
            m_spinSpeed = static_cast<float>(m_spinDirection) * kSteadySpin;
        }
        // fmod keeps the sign, so the angle stays between -360 and 360: -365 becomes -5.
        m_angle = std::fmod(m_angle + static_cast<float>(dtMs) * m_spinSpeed, 360.0f);
        if (shown != nullptr) {
            shown->SetRotationQuat(OrientationAt(m_angle));
        }
    }
    const CMenuSpriteAnim* visual = GetVisual();
    const bool playing = !visual->IsFinished() && (visual->GetAnimation() >= 0 || visual->IsLooping());
    if (!playing) {
        // A released widget returns to idle when its animation has ended; the zero-length update
        // lets the visual take up the new state in this same frame. Otherwise the state waiting in
        // m_nextState takes effect.
        if (m_state == STATE_RELEASED) {
            SetState(STATE_IDLE);
            GetVisual()->Update(0);
        } else {
            m_state = m_nextState;
        }
    }
}

// ---- touches ----

bool CMenuMeshPreview::MapTouch(float x, float y, int32_t& mappedX, int32_t& mappedY) const {
    float fx = 0.0f;
    float fy = 0.0f;
    // On failure the output coordinates are left as they were.
    if (!MapTouchToScreen(x, y, fx, fy)) {
        return false;
    }
    mappedX = static_cast<int32_t>(fx);
    mappedY = static_cast<int32_t>(fy);
    return true;
}

bool CMenuMeshPreview::MapFingers(float x1, float y1, float x2, float y2, int32_t& distance) const {
    int32_t ax = 0;
    int32_t ay = 0;
    int32_t bx = 0;
    int32_t by = 0;
    // Only the first finger has to be inside the touch rectangle; the second may be anywhere that
    // maps to the screen.
    if (!MapTouch(x1, y1, ax, ay) || !MapTouch(x2, y2, bx, by) || !IsInside(ax, ay)) {
        return false;
    }
    const auto dx = static_cast<float>(bx - ax);
    const auto dy = static_cast<float>(by - ay);
    // Offsets of 30 and 40 pixels give a distance of 50.
    distance = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
    return true;
}

bool CMenuMeshPreview::IsInside(int32_t x, int32_t y) const {
    // The edges count as inside.
    return m_touchLeft <= x && x <= m_touchRight && m_touchTop <= y && y <= m_touchBottom;
}

void CMenuMeshPreview::Fling(float distance) {
    // The speed is in degrees per millisecond, as Update multiplies it by dtMs: 25 pixels give 0.5
    // before the clamp.
    m_spinSpeed = std::clamp(distance / 50.0f, -kMaxSpin, kMaxSpin);
    // Such a short movement counts as a tap: the model stops and rests for kTapPauseMs before
    // Update sets it turning again.
    if (std::fabs(distance) <= kTapTravel) {
        m_spinSpeed = 0.0f;
        m_pauseMs = kTapPauseMs;
    }
}

void CMenuMeshPreview::OnTouchBegan(float x, float y) {
    if (!TakesTouches()) {
        return;
    }
    // Cleared before the position is checked, so a touch that misses leaves no old drag behind.
    m_dragging = false;
    m_pinchDistance = 0;
    int32_t mx = 0;
    int32_t my = 0;
    if (!MapTouch(x, y, mx, my) || !IsInside(mx, my)) {
        SetState(STATE_IDLE);
        return;
    }
    m_dragging = true;
    m_pauseMs = 0;
    m_lastTouchX = mx;
    m_lastTouchY = my;
    SetState(STATE_TOUCHED);
}

void CMenuMeshPreview::OnTouchMoved(float x, float y) {
    // While two fingers are down, single moves are ignored, so a pinch does not turn the model as
    // well.
    if (!TakesTouches() || m_pinching || !(m_touchAnywhere || m_dragging)) {
        return;
    }
    int32_t mx = 0;
    int32_t my = 0;
    if (!MapTouch(x, y, mx, my)) {
        SetState(STATE_IDLE);
        return;
    }
    const auto d = static_cast<float>(mx - m_lastTouchX);
    m_lastTouchX = mx;
    m_lastTouchY = my;
    if (IsInside(mx, my)) {
        // A move without horizontal travel keeps the former direction.
        if (d < 0.0f) {
            m_spinDirection = -1;
        } else if (d > 0.0f) {
            m_spinDirection = 1;
        }
        // One degree per pixel.
        if (CGameObject* shown = ShownObject()) {
            m_angle = std::fmod(m_angle + d, 360.0f);
            shown->SetRotationQuat(OrientationAt(m_angle));
        }
        SetState(STATE_TOUCHED);
    } else if (m_dragging) {
        Fling(d);
        m_dragging = false;
        SetState(STATE_RELEASED);
    } else {
        SetState(STATE_IDLE);
    }
}

void CMenuMeshPreview::OnTouchEnded(float x, float y) {
    m_pinchDistance = 0;
    if (!TakesTouches() || !(m_touchAnywhere || m_dragging)) {
        return;
    }
    int32_t mx = 0;
    int32_t my = 0;
    if (!MapTouch(x, y, mx, my)) {
        SetState(STATE_IDLE);
        return;
    }
    if (IsInside(mx, my)) {
        // Measures the travel since the last reported move, not the whole drag, so a finger that
        // rests before lifting counts as a tap.
        Fling(static_cast<float>(mx - m_lastTouchX));
        m_dragging = false;
        SetState(STATE_RELEASED);
    } else {
        SetState(STATE_IDLE);
    }
}

void CMenuMeshPreview::OnTouchCancelled() {
    if (TakesTouches()) {
        SetState(STATE_IDLE);
    }
}

void CMenuMeshPreview::OnTwoTouchBegan(float x1, float y1, float x2, float y2) {
    if (!TakesTouches()) {
        return;
    }
    m_dragging = false;
    m_pinchDistance = 0;
    int32_t distance = 0;
    if (!MapFingers(x1, y1, x2, y2, distance)) {
        SetState(STATE_IDLE);
        return;
    }
    // Also holds the automatic rotation in Update for as long as the pinch lasts.
    m_dragging = true;
    m_pinchDistance = distance;
    m_pinching = true;
    SetState(STATE_TOUCHED);
}

void CMenuMeshPreview::OnTwoTouchMoved(float x1, float y1, float x2, float y2) {
    if (!IsEnabled() || !IsVisible() || m_state != STATE_TOUCHED || !(m_touchAnywhere || m_dragging)) {
        return;
    }
    int32_t distance = 0;
    if (!MapFingers(x1, y1, x2, y2, distance)) {
        SetState(STATE_IDLE);
        return;
    }
    // Adds only the change since the previous event, so m_pinchDistance has to be renewed each
    // time below.
    m_scale += static_cast<float>(distance - m_pinchDistance) / kPinchPixelsPerScale;
    // Should the limits be crossed, the minimum wins; std::clamp would be undefined there.
    m_scale = std::max(std::min(m_scale, m_maxScale), m_minScale);
    m_pinchDistance = distance;
    if (CGameObject* shown = ShownObject()) {
        shown->SetScale({m_scale, m_scale, m_scale});
    }
    SetState(STATE_TOUCHED);
}

void CMenuMeshPreview::OnTwoTouchEnded(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/) {
    if (!TakesTouches()) {
        return;
    }
    m_pinchDistance = 0;
    m_pinching = false;
    // Ends in idle without a fling, so the spin speed is left as it was.
    if (m_touchAnywhere || m_dragging) {
        m_dragging = false;
        SetState(STATE_IDLE);
    }
}

// ---- commands ----

void CMenuMeshPreview::OnCommand(const std::string& command, int /*value*/) {
    // The layout or the camera may have changed since: the ground point is found again at the next draw.
    m_positioned = false;
    std::string argument;
    if (menutext::CommandArgument(command, "SetDisplayMesh ", argument)) {
        // Text that is not a number reads as 0 and selects the first object.
        SetDisplayMesh(std::atoi(argument.c_str()));
    }
    if (menutext::CommandArgument(command, "SetColorMask ", argument)) {
        // Read as unsigned, because masks with the top bit set exceed the signed 32-bit range.
        const auto mask = static_cast<uint32_t>(std::strtoul(argument.c_str(), nullptr, 10));
        // The lowest byte goes last and the three above it come first, in rising order: 4278190335
        // (0xFF0000FF) becomes 0, 0, 1, 1.
        const vantor::video::SColorf colour(static_cast<float>((mask >> 8) & 255u) / 255.0f,
                                            static_cast<float>((mask >> 16) & 255u) / 255.0f,
                                            static_cast<float>(mask >> 24) / 255.0f,
                                            static_cast<float>(mask & 255u) / 255.0f);
        // Only the object shown now is coloured; one chosen later needs the command again.
        if (CGameObject* shown = ShownObject()) {
            shown->SetMaterialColor(kPreviewTechnique, "ColorMaskColor", colour);
        }
    }
    // m_current and m_angle are kept, so SetDisplayMesh with the same index brings the mesh back
    // at its running angle.
    if (menutext::CommandArgument(command, "HideCurrentMesh", argument)) {
        if (CGameObject* shown = ShownObject()) {
            if (const vantor::Ptr<vantor::scene::ISceneNode> node = shown->GetSceneNode()) {
                node->setVisible(false);
            }
            shown->SetRotation(0.0f, 0.0f, 180.0f);
        }
    }
}
