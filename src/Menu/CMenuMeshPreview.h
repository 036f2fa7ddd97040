#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentDisplayMeshTemplate.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class CGameObject;

// The record of a mesh preview, in stream order.
struct CTemplateMenuMeshPreview {
    int32_t spriteId = 0;
    int32_t spare = 0;
    CComponentDisplayMeshTemplate meshes;
    int32_t layoutFrame = 0;
    int32_t layoutModule = 0;
    int32_t touchModuleA = -1;
    int32_t touchModuleB = -1;
    bool visible = false;
    bool enabled = false;
    bool autoRotate = false;
    float initialScale = 1.0f;
    float minScale = 1.0f;
    float maxScale = 1.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuMeshPreview;
        return RecordFields<&T::spriteId, &T::spare, &T::meshes, &T::layoutFrame, &T::layoutModule,
                            &T::touchModuleA, &T::touchModuleB, &T::visible, &T::enabled, &T::autoRotate,
                            &T::initialScale, &T::minScale, &T::maxScale, &T::rotationX, &T::rotationY,
                            &T::rotationZ, &T::id, &T::parentId>();
    }
};

// One 3-D game object shown in a menu, standing on the ground plane (y = 0) under the screen point of its
// layout as the menu camera sees it. One finger spins it about the vertical axis (with inertia that settles
// into a slow turn of its own), two fingers scale it. The objects are built from the templates of the menu
// manager's object library at PostLoad, all hidden; scripts pick the one shown ("SetDisplayMesh ").
class CMenuMeshPreview : public IMenuObject {
public:
    static constexpr int32_t kKind = 159001;
    enum EState : int32_t { STATE_OFF = 0, STATE_IDLE = 1, STATE_TOUCHED = 2, STATE_RELEASED = 3 };
    // Degrees per millisecond: the steady turn, the fastest fling, and how fast a fling slows down (per ms).
    static constexpr float kSteadySpin = 0.02f;
    static constexpr float kMaxSpin = 0.72f;
    static constexpr float kSpinSlowdown = 0.001f;
    // A release that moved at most this many pixels stops the spin and holds the turn for kTapPauseMs.
    static constexpr float kTapTravel = 2.0f;
    static constexpr int32_t kTapPauseMs = 2000;
    // Pixels of finger spread per unit of scale.
    static constexpr float kPinchPixelsPerScale = 600.0f;

    explicit CMenuMeshPreview(int32_t kind = kKind);
    // A copy has no objects of its own.
    CMenuMeshPreview(const CMenuMeshPreview& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchCancelled() override;
    void OnTwoTouchBegan(float x1, float y1, float x2, float y2) override;
    void OnTwoTouchEnded(float x1, float y1, float x2, float y2) override;
    void OnTwoTouchMoved(float x1, float y1, float x2, float y2) override;
    void OnCommand(const std::string& command, int value) override;

    void ApplyTemplate(const CTemplateMenuMeshPreview& record);

    // Shows the object of the index (past the end: the last); a negative index, or a preview without
    // objects, changes nothing.
    void SetDisplayMesh(int32_t index);
    // Switches the shown object's first state layer to the named state.
    void SetPreviewAnimState(const char* name);
    void StartLinkedObject(int32_t linkId);
    void StopLinkedObjects();

    int32_t GetState() const { return m_state; }
    int32_t GetCurrent() const { return m_current; }
    float GetAngle() const { return m_angle; }
    float GetSpinSpeed() const { return m_spinSpeed; }
    int32_t GetPauseMs() const { return m_pauseMs; }
    float GetScale() const { return m_scale; }
    bool IsPositioned() const { return m_positioned; }
    const vantor::core::vector3df& GetGroundPoint() const { return m_groundPoint; }
    const vantor::core::quaternion& GetBaseRotation() const { return m_baseRotation; }
    const std::vector<CGameObject*>& GetObjects() const { return m_objects.items; }
    const std::vector<int32_t>& GetTemplateIds() const { return m_templateIds; }
    // The orientation the object takes at the spin angle: spin(angle) x base rotation.
    vantor::core::quaternion OrientationAt(float angleDegrees) const;

private:
    // The game objects, owned; a copy holds none.
    struct SPreviewObjects {
        std::vector<CGameObject*> items;
        SPreviewObjects() = default;
        SPreviewObjects(const SPreviewObjects& /*other*/) {}
        SPreviewObjects& operator=(const SPreviewObjects&) = delete;
        ~SPreviewObjects();
    };

    void SetState(int32_t state) {
        m_state = state;
        m_nextState = state;
    }
    void AddPreviewObject(int32_t templateId);
    void ComputeGroundPoint();
    // The shown object, or null.
    CGameObject* ShownObject() const;
    void Fling(float distance);
    // Maps the point through the screen ancestor; false when the mapping failed.
    bool MapTouch(float x, float y, int32_t& mappedX, int32_t& mappedY) const;
    // Both fingers mapped and the first inside the touch rectangle; distance is then the fingers' distance.
    bool MapFingers(float x1, float y1, float x2, float y2, int32_t& distance) const;
    bool IsInside(int32_t x, int32_t y) const;
    bool TakesTouches() const { return IsEnabled() && IsVisible() && (m_state == STATE_IDLE || m_state == STATE_TOUCHED); }

    int32_t m_spriteId = 0;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    int32_t m_touchModuleA = -1;
    int32_t m_touchModuleB = -1;
    bool m_visibleAtStart = false;
    bool m_enabledAtStart = false;
    bool m_touchAnywhere = false;
    vantor::core::quaternion m_baseRotation{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_state = STATE_OFF;
    int32_t m_nextState = STATE_OFF;
    vantor::core::vector3df m_groundPoint{0.0f, 0.0f, 0.0f};
    SPreviewObjects m_objects;
    std::vector<int32_t> m_templateIds;
    int32_t m_pinchDistance = 0;
    bool m_pinching = false;
    float m_initialScale = 1.0f;
    float m_minScale = 1.0f;
    float m_maxScale = 1.0f;
    float m_scale = 1.0f;
    int32_t m_current = -1;
    bool m_autoRotate = false;
    bool m_positioned = false;
    bool m_dragging = false;
    float m_spinSpeed = kSteadySpin;
    int32_t m_pauseMs = 0;
    int32_t m_spinDirection = 1;
    float m_angle = 0.0f;
    int32_t m_lastTouchX = 0;
    int32_t m_lastTouchY = 0;
    int32_t m_touchLeft = 0;
    int32_t m_touchTop = 0;
    int32_t m_touchRight = 0;
    int32_t m_touchBottom = 0;
};
