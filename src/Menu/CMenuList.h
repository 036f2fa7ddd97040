#pragma once

#include "HUD/CSprite.h"
#include "Menu/CMenuContainer.h"
#include "Menu/CMenuSlideList.h"
#include "Menu/IMenuChildOrigin.h"
#include "Objects/ComponentRecord.h"

#include <cstdint>

// The record of a scrolling list, in stream order. The four modules are frame-modules of the layout
// frame: the view's corners (top-left, bottom-right) and the touch area's corners.
struct CTemplateMenuList {
    int32_t spriteId = 0;
    int32_t reserved = 0;
    bool visible = false;
    bool enabled = false;
    int32_t layoutFrame = 0;
    int32_t viewTopLeftModule = 0;
    int32_t viewBottomRightModule = 0;
    int32_t touchTopLeftModule = 0;
    int32_t touchBottomRightModule = 0;
    bool scrollX = false;
    bool scrollY = false;
    bool slideIn = false;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuList;
        return RecordFields<&T::spriteId, &T::reserved, &T::visible, &T::enabled, &T::layoutFrame,
                            &T::viewTopLeftModule, &T::viewBottomRightModule, &T::touchTopLeftModule,
                            &T::touchBottomRightModule, &T::scrollX, &T::scrollY, &T::slideIn, &T::id,
                            &T::parentId>();
    }
};

// A group whose children scroll together inside a view rectangle. A finger dragged in the touch area
// scrolls the content; a short tap reaches the children at the release as a press and a release at once,
// so that widgets in the list react to taps and never to drags. Released content coasts toward a target
// kept within the scroll limits. The children's visuals stand at the view origin plus the scroll offset.
//
// Rows: the list's slide children (kind 118) are row templates, never drawn nor touched. The screens copy
// them into rows, which stack downwards from the view's top-left in the order they were added and scroll
// with the content; a row's texts are its columns and its widgets answer to their template widgets' ids.
class CMenuList : public CMenuContainer, public IMenuChildOrigin {
public:
    static constexpr int32_t kKind = 31010;
    // The view used when the layout does not give one.
    static constexpr SClipRect kDefaultView = {200, 200, 400, 400};
    // Distance a finger moves before a press becomes a drag.
    static constexpr float kDragStart = 2.0f;
    // A press while the list still moves more than this stops it and drags at once.
    static constexpr float kStopThreshold = 4.0f;

    explicit CMenuList(int32_t kind = kKind);
    CMenuList(const CMenuList& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    // Also the rows of a copied list get their own ids.
    void InitClone() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchCancelled() override;
    // Commands do not pass through a list.
    void OnCommand(const std::string& command, int value) override;

    void ApplyTemplate(const CTemplateMenuList& record);

    float GetChildOriginX() const override { return static_cast<float>(m_view.left) + m_scrollX; }
    float GetChildOriginY() const override { return static_cast<float>(m_view.top) + m_scrollY; }

    float GetScrollX() const { return m_scrollX; }
    float GetScrollY() const { return m_scrollY; }
    float GetTargetX() const { return m_targetX; }
    float GetTargetY() const { return m_targetY; }
    // Whether the target lies more than the threshold from the scroll on either axis, or a drag holds it.
    bool IsMoving(float threshold) const;
    bool IsDragging() const { return m_dragging; }
    // The content bounds grow to hold both corners of the rectangle, then the limits follow.
    void ExtendContent(const SClipRect& rect);
    void ExtendContent(const SSpriteRect& rect);
    const SClipRect& GetContentBounds() const { return m_content; }
    const SClipRect& GetView() const { return m_view; }
    const SClipRect& GetTouchArea() const { return m_touchArea; }
    int32_t GetViewLeft() const { return m_view.left; }
    int32_t GetViewTop() const { return m_view.top; }
    int32_t GetViewWidth() const { return m_view.right - m_view.left; }
    int32_t GetViewHeight() const { return m_view.bottom - m_view.top; }
    float GetMinX() const { return m_minX; }
    float GetMaxX() const { return m_maxX; }
    float GetMinY() const { return m_minY; }
    float GetMaxY() const { return m_maxY; }
    // Coasts the scroll toward the target and lets the fling velocity decay.
    void UpdateMotion(int dtMs);
    void ScrollByX(float dx);
    void ScrollByY(float dy);
    // The content bounds anew from the children's visuals.
    void RecomputeContent();
    void UpdateScrollLimits();

    // Every row leaves the list; they are deleted at the next Update or with the list (a hook of one of
    // them may be running).
    void ClearRows();
    // A copy of the row template of that id (a slide child of the list) as the last row; null (logged)
    // when the list has no row template of that id.
    CMenuSlide* AddRowFromTemplate(int32_t templateId);
    int32_t GetRowCount() const { return static_cast<int32_t>(m_rows.Size()); }
    // Null outside the rows.
    CMenuSlide* GetRow(int32_t index) const { return m_rows.At(index); }
    // The row's copy of its template's widget of that id; null outside the rows or when there is none.
    IMenuObject* FindRowWidget(int32_t row, int32_t widgetTemplateId) const;
    // The row shown at the view's top edge: 0 before any scrolling, the last when scrolled past them all,
    // -1 without rows.
    int32_t GetCurrentRow() const;

private:
    static bool IsRowTemplate(const IMenuObject& child);
    bool TakesTouches() const { return IsEnabled() && IsVisible(); }
    // The rows' places, one under the other from the view's top-left plus the scroll.
    void LayoutRows();
    // A tap reaches the children but the row templates, then the rows.
    void ForwardTap(float x, float y);
    bool IsInTouchArea(float x, float y) const;

    bool m_initVisible = false;
    bool m_initEnabled = false;
    int32_t m_layoutFrame = 0;
    int32_t m_viewTopLeftModule = 0;
    int32_t m_viewBottomRightModule = 0;
    int32_t m_touchTopLeftModule = 0;
    int32_t m_touchBottomRightModule = 0;
    bool m_scrollXEnabled = false;
    bool m_scrollYEnabled = false;
    bool m_slideIn = false;
    int32_t m_spriteId = 0;
    bool m_dragging = false;
    float m_pressX = 0.0f;
    float m_pressY = 0.0f;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    float m_targetX = 0.0f;
    float m_targetY = 0.0f;
    float m_minX = 0.0f;
    float m_maxX = 0.0f;
    float m_minY = 0.0f;
    float m_maxY = 0.0f;
    float m_velocityX = 0.0f;
    float m_velocityY = 0.0f;
    bool m_pressedInside = false;
    SClipRect m_view;
    SClipRect m_touchArea;
    SClipRect m_content;
    CMenuSlideList m_rows;
};
