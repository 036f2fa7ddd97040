#pragma once

#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuContainer.h"
#include "Menu/CMenuSlideList.h"
#include "Objects/ComponentRecord.h"
#include "Script/ScriptArg.h"
#include "Script/ScriptRef.h"
#include "vantor/core/stringc.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CMenuSlide;
class CMenuSlideBar;

// The record of a slide show, in stream order. Its geometry lies in frame-modules of the layout frame:
// the path's start and end, the clip rectangle's corners and the touch area's four corners.
struct CTemplateMenuSlideShow {
    int32_t layoutSpriteId = 0;
    int32_t slideSpriteId = 0;
    bool vertical = false;
    bool looping = false;
    bool selectionMandatory = false;
    bool dragAnywhere = false;
    bool snapToSlides = false;
    bool centreSlides = false;
    bool scrollingTexts = false;
    bool scrollToTapped = false;
    bool selectOnScroll = false;
    bool slidesFromChildren = false;
    int32_t layoutFrame = 0;
    int32_t startModule = 0;
    int32_t endModule = 0;
    int32_t clipModuleA = -1;
    int32_t clipModuleB = -1;
    std::array<int32_t, 4> touchModules = {-1, -1, -1, -1};
    int32_t flingFactor = 0;
    vantor::core::stringc script;
    vantor::core::stringc selectSoundName;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuSlideShow;
        return RecordFields<&T::layoutSpriteId, &T::slideSpriteId, &T::vertical, &T::looping,
                            &T::selectionMandatory, &T::dragAnywhere, &T::snapToSlides, &T::centreSlides,
                            &T::scrollingTexts, &T::scrollToTapped, &T::selectOnScroll, &T::slidesFromChildren,
                            &T::layoutFrame, &T::startModule, &T::endModule, &T::clipModuleA, &T::clipModuleB,
                            &T::touchModules, &T::flingFactor, &T::script, &T::selectSoundName, &T::id,
                            &T::parentId>();
    }
};

// A strip of slides laid out along a straight path that the player drags, flings and taps to select and
// confirm a slide. The slide records among its children are prototypes, never drawn: the shown slides
// live in a list of their own, cloned from the prototypes or built by scripts. A tap on the selected slide
// confirms it once the slide's pressed animation has played. Touches reach the slides so that widgets in
// them keep working; a release after a drag does not.
//
// The strip runs six hooks named after its id, takes text commands (each matching line runs; none reaches
// the children) and drives an attached slide bar. Layout, scrolling and hit tests allocate nothing.
class CMenuSlideShow : public CMenuContainer {
public:
    static constexpr int32_t kKind = 117;
    // The parent screen whose confirming taps play the confirm sound.
    static constexpr int32_t kConfirmSoundScreenId = 150034;
    // A release after more movement than this does not reach the slides' widgets.
    static constexpr int32_t kForwardedReleaseTravel = 19;

    enum EState : int32_t { STATE_OFF = 0, STATE_IDLE = 1, STATE_ACTIVE = 2 };
    enum EHook : size_t {
        HOOK_SELECT = 0,
        HOOK_UNSELECT,
        HOOK_CONFIRMED,
        HOOK_MOVE_DIR_CHANGED,
        HOOK_STATE_IDLE,
        HOOK_STATE_ACTIVE,
        HOOK_COUNT
    };

    explicit CMenuSlideShow(int32_t kind = kKind);
    // Copies every field and the shown slides; InitClone gives the copies their ids and hooks.
    CMenuSlideShow(const CMenuSlideShow& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void InitClone() override;
    void Update(int dtMs) override;
    // The shown slides inside the clip rectangle; the prototypes are never drawn.
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchCancelled() override;
    void OnCommand(const std::string& command, int value) override;
    // Tints the visual; the flag does not reach the children.
    void SetEnabled(bool enabled) override;

    // For slide shows built in code: the sprite id serves as both layout and slide sprite.
    void Configure(bool vertical, bool looping, int32_t spriteId, int32_t layoutFrame, int32_t startModule,
                   int32_t endModule, int32_t clipModuleA, int32_t clipModuleB);
    void ApplyTemplate(const CTemplateMenuSlideShow& record);

    bool WasTapped() const { return m_tapped; }
    bool WasConfirmed() const { return m_confirmed; }
    // -1 deselects; an index past the slides is ignored. Notifies through the select hooks, or starts the
    // confirmation when the same slide is selected again (or without notification).
    void SelectSlide(int32_t index, bool notify);
    int32_t GetSelectedSlide() const { return m_selectedSlide; }
    void SetHighlightedSlide(int32_t index);
    int32_t GetHighlightedSlide() const { return m_highlightedSlide; }
    int32_t GetTargetSlide() const { return m_targetSlide; }
    int32_t GetCentredSlide() const { return m_centredSlide; }
    bool IsSelectedSlideDisabled() const;
    void SetSlideVisible(int32_t index, bool visible);
    void ClearSlideEvents() {
        m_tapped = false;
        m_confirmed = false;
    }
    float PathLengthFromY(float dy) const;
    float PathLengthFromX(float dx) const;
    float GetSlideLength(const CMenuSlide& slide) const;

    // A new slide painting these frames of the slide sprite; its index.
    int32_t CreateSlide(int32_t slideId, int32_t spare, int32_t frame, int32_t selectedFrame, int32_t disabledFrame,
                        int32_t disabledSelectedFrame, int32_t overlayFrame, int32_t overlaySelectedFrame);
    // The slide text operations; an index outside the slides does nothing (-1 for the added text).
    int32_t AddTextToSlide(int32_t slideIndex, int32_t stringId, int32_t module, int32_t module1, int32_t module2,
                           bool visible, int32_t font, int32_t vAlign, int32_t hAlign, float scale);
    int32_t AddCustomTextToSlide(int32_t slideIndex, const std::string& text, int32_t module, int32_t module1,
                                 int32_t module2, bool visible, int32_t font, int32_t vAlign, int32_t hAlign,
                                 float scale);
    void RemoveTextFromSlide(int32_t slideIndex, int32_t stringId);
    void ChangeTextOfSlide(int32_t slideIndex, int32_t textIndex, const std::string& text);
    CMenuSlide* CreateSlideFromPrototypeId(int32_t id);
    CMenuSlide* CreateSlideFromChild(int32_t childIndex);
    // A copy of the prototype, numbered after the slides it joins; null when the prototype is no slide.
    CMenuSlide* CreateSlideFromPrototype(IMenuObject* prototype);
    // Takes ownership.
    void AddSlide(CMenuSlide* slide);
    // Null outside the slides.
    CMenuSlide* GetSlide(int32_t index) const;
    void SetScroll(float offset, bool instant);
    void ScrollToSlide(int32_t index, bool centre, bool instant);
    // The offset that brings the slide to the path's start (or centre), within the scroll range.
    int32_t GetScrollForSlide(int32_t index, bool centre);
    bool IsSelectionMandatory() const { return m_selectionMandatory; }
    void SetSelectionMandatory(bool mandatory);
    // Deletes every slide and resets the motion; the scroll range stays until the next slide is added.
    void RemoveAllSlides();
    void SetDragScroll(bool drag) { m_dragScroll = drag; }
    bool GetDragScroll() const { return m_dragScroll; }
    void SetShortContentMode(int32_t mode) { m_shortContentMode = mode; }
    int32_t GetShortContentMode() const { return m_shortContentMode; }
    void SetHighlightOnTouch(bool highlight) { m_highlightOnTouch = highlight; }
    bool GetHighlightOnTouch() const { return m_highlightOnTouch; }
    void SetFadeEnabled(bool enabled) { m_fadeEnabled = enabled; }
    void SetFadeLength(int32_t length) { m_fadeLength = length; }
    void SetMinAlpha(int32_t alpha) { m_minAlpha = alpha; }
    void SetMinTapAlpha(int32_t alpha) { m_minTapAlpha = alpha; }
    int32_t GetSlideCount() const { return static_cast<int32_t>(m_slides.Size()); }
    int32_t GetVisibleSlideCount() const;
    // The point in screen pixels (y down) lies in the four-cornered touch area.
    bool IsInTouchArea(int32_t x, int32_t y) const;
    // Places every visible slide along the path from the offset, fades it and finds the centred slide.
    void LayoutSlides(float offset);
    // The content's totals, length and the scroll range anew.
    void RecomputeExtent();

    // The copy, inside the slide, of the prototype's child widget with that id; null when none.
    IMenuObject* GetSlideWidget(int32_t slideIndex, int32_t prototypeChildId) const;
    // The slide id of the first slide holding the object, else -1.
    int32_t FindSlideIdOfObject(int32_t objectId) const;

    int32_t GetState() const { return m_state; }
    float GetScroll() const { return m_scroll; }
    float GetTargetScroll() const { return m_targetScroll; }
    float GetMinScroll() const { return m_minScroll; }
    float GetMaxScroll() const { return m_maxScroll; }
    float GetVelocity() const { return m_velocity; }
    float GetContentLength() const { return m_contentLength; }
    float GetPathLength() const { return m_pathLength; }
    float GetDragFactor() const { return m_dragFactor; }
    bool IsConfirmPending() const { return m_confirmPending; }
    bool IsLooping() const { return m_looping; }
    const SClipRect& GetClipRect() const { return m_clipRect; }
    IMenuObject* GetSlideBar() const { return m_slideBar; }

private:
    // Whether SelectSlide may act now (enabled, visible, not off, the index not past the slides).
    bool CanSelect(int32_t index) const;
    // Moves the selection mark from the selected slide to that one (none when it is -1 or disabled).
    void MarkSelected(int32_t index);
    // Hook keys belong to one object: a copy starts without and looks its own up (InitClone).
    struct SHookRefs {
        std::array<ScriptRef, HOOK_COUNT> refs{};
        SHookRefs() = default;
        SHookRefs(const SHookRefs& /*other*/) {}
        SHookRefs& operator=(const SHookRefs&) = delete;
    };

    // Runs the hook with the integer arguments and this slide show's id as owner; a missing hook is skipped.
    void RunHook(EHook hook, std::initializer_list<int32_t> args = {}) const;
    void LookUpHooks();
    void SetState(int32_t state) {
        m_state = state;
        m_nextState = state;
    }
    // The idle state after a touch that missed: the hook runs first.
    void BecomeIdle();
    // Maps the point through the screen ancestor and tests the touch area; false (the outside case) when
    // the mapping failed or the point lies outside. mapped is set whenever the mapping succeeded.
    bool MapTouch(float x, float y, int32_t& mappedX, int32_t& mappedY, bool& mapped) const;
    // The index of the first visible slide hit by the point, with at least the alpha; -1 when none.
    int32_t SlideAt(int32_t x, int32_t y, int32_t minAlpha) const;
    void UpdateScrolling(int dtMs);
    void UpdateSlideBar();
    // The wrapped cursor of a looping strip: [0, contentLength), kept when the length truncates to 0.
    float WrapCursor(float cursor) const;
    // The strip's position along the path axis of a length on screen.
    float PathLengthAlongAxis(float length) const { return m_vertical ? PathLengthFromY(length) : PathLengthFromX(length); }

    int32_t m_parentId = 0;
    int32_t m_state = STATE_OFF;
    int32_t m_nextState = STATE_OFF;
    CMenuSlideList m_slides;
    int32_t m_centredSlide = 0;
    int32_t m_totalWidth = 0;
    int32_t m_totalHeight = 0;
    float m_contentLength = 0.0f;
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    int32_t m_endX = 0;
    int32_t m_endY = 0;
    // y counted upward from the screen's bottom.
    std::array<std::array<float, 2>, 4> m_touchCorner{};
    std::array<std::array<float, 2>, 4> m_touchEdge{};
    int32_t m_lastMoveDelta = 0;
    float m_directionX = 0.0f;
    float m_directionY = 0.0f;
    float m_slope = 1.0f;
    float m_pathLength = 1.0f;
    float m_dragFactor = 1.0f;
    SClipRect m_clipRect;
    float m_minScroll = 0.0f;
    float m_maxScroll = 0.0f;
    float m_scroll = 0.0f;
    float m_targetScroll = 0.0f;
    bool m_touching = false;
    int32_t m_touchX = 0;
    int32_t m_touchY = 0;
    int32_t m_lastTouchX = 0;
    int32_t m_lastTouchY = 0;
    float m_velocity = 0.0f;
    int32_t m_selectedSlide = -1;
    int32_t m_highlightedSlide = -1;
    int32_t m_targetSlide = -1;
    bool m_tapPending = false;
    bool m_tapped = false;
    bool m_tappedEvent = false;
    bool m_confirmed = false;
    bool m_confirmedEvent = false;
    bool m_vertical = true;
    bool m_looping = true;
    int32_t m_layoutSpriteId = 1;
    int32_t m_slideSpriteId = 1;
    int32_t m_layoutFrame = 0;
    int32_t m_startModule = 0;
    int32_t m_endModule = 0;
    int32_t m_clipModuleA = -1;
    int32_t m_clipModuleB = -1;
    std::array<int32_t, 4> m_touchModules = {-1, -1, -1, -1};
    bool m_selectionMandatory = false;
    bool m_templateSelectionMandatory = false;
    bool m_dragScroll = true;
    int32_t m_shortContentMode = 1;
    bool m_highlightOnTouch = false;
    SHookRefs m_hooks;
    int32_t m_selectSoundId = -1;
    int32_t m_fadeLength = 0;
    bool m_fadeEnabled = true;
    int32_t m_minAlpha = 20;
    int32_t m_minTapAlpha = 100;
    std::string m_selectSoundName;
    bool m_dragAnywhere = false;
    bool m_captured = false;
    bool m_snapToSlides = false;
    bool m_scrollingTexts = false;
    bool m_scrollToTapped = false;
    bool m_selectOnScroll = false;
    bool m_centreSlides = false;
    bool m_slidesFromChildren = false;
    bool m_confirmPending = false;
    int32_t m_flingFactor = 0;
    // Attached, not owned.
    IMenuObject* m_slideBar = nullptr;
    int32_t m_moveDistance = 0;
};
