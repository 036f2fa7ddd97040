/*
 * Sets up a strip of slides along a straight path, keeps track of the selected slide and reports
 * selection and state changes to script hooks. The record or Configure supplies module numbers,
 * which PostLoad turns into the path, the touch area and the clip rectangle. Slides built from
 * frames or from prototypes all enter through AddSlide, which recomputes the extent. SelectSlide
 * checks with CanSelect, lets MarkSelected move the mark, then either runs the hooks or starts a
 * confirmation. Text commands drive the same methods, so they obey the same checks.
 */
#include "Menu/CMenuSlideShow.h"

#include "Device/ScreenSize.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cstdlib>

// Loading, the slides, selection and commands; the motion and the touches have files of their own.

namespace {

// The order must follow EHook: LookUpHooks uses one number to index both this table and the refs,
// so a swapped entry would run the wrong script function.
constexpr std::array<const char*, CMenuSlideShow::HOOK_COUNT> kSlideShowHookPatterns = {
    "Obj%d_OnSelectSlide",         "Obj%d_OnUnselectSlide", "Obj%d_OnSelectionConfirmed",
    "Obj%d_OnMouseMoveDirChanged", "Obj%d_OnStateIdle",     "Obj%d_OnStateActive"};

// The number after the prefix when the command begins with it.
bool CommandNumber(const std::string& command, const char* prefix, int32_t& number) {
    std::string argument;
    if (!menutext::CommandArgument(command, prefix, argument)) {
        return false;
    }
    // Text that is no number gives 0, which the commands then take as the first slide. The
    // caller's number is left alone when the prefix does not match.
    number = std::atoi(argument.c_str());
    return true;
}

void ModuleCentre(const CSprite& layout, int32_t frame, int32_t module, float& x, float& y) {
    SSpriteRect r;
    layout.GetFModuleRect(r, frame, module, 0, 0, 0);
    // The half is kept here: left 10 and right 31 give 20.5. Callers that need whole pixels cut it
    // off themselves.
    x = static_cast<float>(r.left) + static_cast<float>(r.right - r.left) * 0.5f;
    y = static_cast<float>(r.top) + static_cast<float>(r.bottom - r.top) * 0.5f;
}

} // namespace

CMenuSlideShow::CMenuSlideShow(int32_t kind) : CMenuContainer(kind) {
    // Created at construction because SetEnabled, PostLoad and CreateSlide use the visual without
    // a null check.
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuSlideShow::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuSlideShow>(stream, *this, "menu_slideshow", 0);
}

void CMenuSlideShow::Configure(bool vertical, bool looping, int32_t spriteId, int32_t layoutFrame,
                               int32_t startModule, int32_t endModule, int32_t clipModuleA, int32_t clipModuleB) {
    // Only stores the values; the path and the clip rectangle follow from them in PostLoad, so
    // this has to come first. One sprite serves as both the layout and the slide sprite.
    m_vertical = vertical;
    m_looping = looping;
    m_layoutSpriteId = spriteId;
    m_slideSpriteId = spriteId;
    m_layoutFrame = layoutFrame;
    m_startModule = startModule;
    m_endModule = endModule;
    m_clipModuleA = clipModuleA;
    m_clipModuleB = clipModuleB;
}

void CMenuSlideShow::ApplyTemplate(const CTemplateMenuSlideShow& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_parentId = record.parentId;
    m_vertical = record.vertical;
    m_looping = record.looping;
    // Held apart from the live flag until PostLoad hands it to SetSelectionMandatory.
    m_templateSelectionMandatory = record.selectionMandatory;
    m_layoutSpriteId = record.layoutSpriteId;
    m_slideSpriteId = record.slideSpriteId;
    m_layoutFrame = record.layoutFrame;
    m_startModule = record.startModule;
    m_endModule = record.endModule;
    m_clipModuleA = record.clipModuleA;
    m_clipModuleB = record.clipModuleB;
    m_touchModules = record.touchModules;
    m_dragAnywhere = record.dragAnywhere;
    m_snapToSlides = record.snapToSlides;
    m_scrollingTexts = record.scrollingTexts;
    m_scrollToTapped = record.scrollToTapped;
    m_selectOnScroll = record.selectOnScroll;
    m_centreSlides = record.centreSlides;
    m_flingFactor = record.flingFactor;
    m_slidesFromChildren = record.slidesFromChildren;
    m_selectSoundName = record.selectSoundName.c_str();
    CScriptManager* host = CScriptManager::GetInstance();
    if (host != nullptr && !record.script.empty()) {
        // The chunk is loaded before the hooks are looked up, because it may define the very
        // functions they name.
        host->LoadChunk(record.script.c_str(), record.script.size(), "menu_slideshow", true);
    }
    LookUpHooks();
}

void CMenuSlideShow::LookUpHooks() {
    for (size_t hook = 0; hook < HOOK_COUNT; ++hook) {
        m_hooks.refs[hook] = GetHookRef(kSlideShowHookPatterns[hook]);
    }
}

void CMenuSlideShow::InitClone() {
    CMenuContainer::InitClone();
    for (CMenuSlide* slide : m_slides.Items()) {
        // The copied slides need this slide show as their parent before their own InitClone runs,
        // since a slide takes things such as its visual from its parent.
        slide->SetParent(this);
        slide->InitClone();
    }
    // The hook names contain an object number, so the refs are looked up again for the clone
    // instead of relying on those of its source.
    LookUpHooks();
}

void CMenuSlideShow::RunHook(EHook hook, std::initializer_list<int32_t> args) const {
    CScriptManager* host = CScriptManager::GetInstance();
    const ScriptRef& ref = m_hooks.refs[hook];
    // A hook the script does not define is skipped silently, so callers need not test for it
    // first.
    if (host == nullptr || !ref.IsFunction()) {
        return;
    }
    std::array<ScriptArg, 2> values{};
    int count = 0;
    for (const int32_t arg : args) {
        // Arguments beyond the two slots are dropped rather than written past the array.
        if (count < static_cast<int>(values.size())) {
            values[static_cast<size_t>(count++)] = ScriptArg::Integer(arg);
        }
    }
    host->StartThread(ref.Get(), count, values.data(), GetId());
}

void CMenuSlideShow::PostLoad() {
    CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId);
    GetVisual()->Setup(layout, CMenuManager::GetMenuSprite(m_slideSpriteId), m_layoutFrame, m_startModule);
    // A negative first module means the record has no touch area; corners and edges then keep
    // their values.
    if (layout != nullptr && m_touchModules[0] >= 0) {
        for (size_t i = 0; i < m_touchModules.size(); ++i) {
            float cx = 0.0f;
            float cy = 0.0f;
            ModuleCentre(*layout, m_layoutFrame, m_touchModules[i], cx, cy);
            // Flips y so that it counts up from the bottom row: on a screen 480 high, a centre at
            // 100 becomes 379.
            m_touchCorner[i] = {cx, static_cast<float>(ScreenHeight) - cy - 1.0f};
        }
        for (size_t i = 0; i < m_touchCorner.size(); ++i) {
            // The modulo joins the last corner back to the first, so the edges form a closed
            // outline.
            const auto& next = m_touchCorner[(i + 1) % m_touchCorner.size()];
            m_touchEdge[i] = {next[0] - m_touchCorner[i][0], next[1] - m_touchCorner[i][1]};
        }
    }
    if (layout != nullptr) {
        SSpriteRect r;
        layout->GetFModuleRect(r, m_layoutFrame, m_startModule, 0, 0, 0);
        const int32_t width = r.right - r.left;
        const int32_t height = r.bottom - r.top;
        m_startX = static_cast<int32_t>(static_cast<float>(r.left) + 0.5f * static_cast<float>(width));
        m_startY = static_cast<int32_t>(static_cast<float>(r.top) + 0.5f * static_cast<float>(height));
        // With one module for both ends, the path is as long as that module along the strip's
        // axis: a horizontal strip with its centre at 50 and a width of 80 ends at 130.
        if (m_endModule == m_startModule) {
            m_endX = m_startX + (m_vertical ? 0 : width);
            m_endY = m_startY + (m_vertical ? height : 0);
        } else {
            float ex = 0.0f;
            float ey = 0.0f;
            ModuleCentre(*layout, m_layoutFrame, m_endModule, ex, ey);
            m_endX = static_cast<int32_t>(ex);
            m_endY = static_cast<int32_t>(ey);
        }
    }
    const auto dx = static_cast<float>(m_endX - m_startX);
    const auto dy = static_cast<float>(m_endY - m_startY);
    m_pathLength = std::sqrt(dx * dx + dy * dy);
    // A path of no length has no direction of its own: the old one stays rather than a division by 0.
    if (m_pathLength > 0.0f) {
        m_directionX = dx / m_pathLength;
        m_directionY = dy / m_pathLength;
    }
    // An exactly vertical path has no finite slope and is stored as 0, the same as a horizontal
    // one; PathLengthFromY relies on this.
    m_slope = m_directionX != 0.0f ? m_directionY / m_directionX : 0.0f;
    // Without a clip module or a layout, the sprite clip rectangle in force at this moment is
    // taken. Otherwise the area runs from the top-left of module A to the bottom-right of module
    // B.
    if (m_clipModuleA < 0 || layout == nullptr) {
        m_clipRect = SpriteClipRect;
    } else {
        SSpriteRect a;
        SSpriteRect b;
        layout->GetFModuleRect(a, m_layoutFrame, m_clipModuleA, 0, 0, 0);
        layout->GetFModuleRect(b, m_layoutFrame, m_clipModuleB, 0, 0, 0);
        m_clipRect = {a.left, a.top, b.right, b.bottom};
    }
    // The flag set here and the enabling below must both precede the slides made from children,
    // because AddSlide marks the first slide only when selection is mandatory and CanSelect
    // agrees.
    SetSelectionMandatory(m_templateSelectionMandatory);
    RunHook(HOOK_STATE_IDLE);
    SetState(STATE_IDLE);
    SetEnabled(true);
    CSoundManager* sound = CSoundManager::Get();
    m_selectSoundId = sound != nullptr ? sound->GetSoundId(m_selectSoundName) : -1;
    CMenuContainer::PostLoad();
    if (m_slidesFromChildren) {
        const auto count = static_cast<int32_t>(GetChildren().size());
        for (int32_t i = 0; i < count; ++i) {
            // Children that are not slides add nothing, as CreateSlideFromPrototype refuses other
            // kinds.
            CreateSlideFromChild(i);
        }
    }
}

void CMenuSlideShow::SetEnabled(bool enabled) {
    GetVisual()->SetColour(menutext::ColourWord(enabled ? menutext::kWhite : menutext::kGrey));
    IMenuObject::SetEnabled(enabled);
}

// ---- slides ----

float CMenuSlideShow::PathLengthFromY(float dy) const {
    // Converts a vertical distance into the distance along the path. Slope 0 stands for vertical
    // and horizontal paths alike, and the value passes through with its sign; on a slanted path
    // the result is never negative. With slope 0.75, a dy of 30 needs a dx of 40 and gives 50.
    if (m_slope == 0.0f) {
        return dy;
    }
    const float dx = dy / m_slope;
    return std::sqrt(dy * dy + dx * dx);
}

float CMenuSlideShow::PathLengthFromX(float dx) const {
    // The horizontal counterpart: with slope 0.75, a dx of 40 rises 30 and gives 50. The root
    // drops the sign of dx.
    const float dy = dx * m_slope;
    return std::sqrt(dx * dx + dy * dy);
}

float CMenuSlideShow::GetSlideLength(const CMenuSlide& slide) const {
    // The vertical flag, not the direction of the path, decides which side of the slide counts.
    return m_vertical ? PathLengthFromY(static_cast<float>(slide.GetHeight()))
                      : PathLengthFromX(static_cast<float>(slide.GetWidth()));
}

CMenuSlide* CMenuSlideShow::GetSlide(int32_t index) const {
    return m_slides.At(index);
}

int32_t CMenuSlideShow::GetVisibleSlideCount() const {
    return static_cast<int32_t>(std::count_if(m_slides.Items().begin(), m_slides.Items().end(),
                                              [](const CMenuSlide* slide) { return slide->IsSlideVisible(); }));
}

void CMenuSlideShow::AddSlide(CMenuSlide* slide) {
    if (slide == nullptr) {
        return;
    }
    slide->SetParent(this);
    // From here the list owns the slide and will delete it; the caller must not.
    m_slides.Append(slide);
    slide->SetScrollingTexts(m_scrollingTexts);
    RecomputeExtent();
    // The first slide of a strip that always has one selected is only marked: selecting it without notice
    // would start a confirmation, and the player has chosen nothing yet.
    if (m_selectionMandatory && m_slides.Size() == 1 && CanSelect(0)) {
        MarkSelected(0);
    }
    if (m_slides.Size() == 1) {
        m_targetSlide = 0;
    }
}

int32_t CMenuSlideShow::CreateSlide(int32_t slideId, int32_t /*spare*/, int32_t frame, int32_t selectedFrame,
                                    int32_t disabledFrame, int32_t disabledSelectedFrame, int32_t overlayFrame,
                                    int32_t overlaySelectedFrame) {
    auto* slide = new CMenuSlide(CMenuSlide::kKind);
    slide->SetSlideId(slideId);
    // Setup gives the slide its size, so it comes before AddSlide, which recomputes the extent.
    slide->Setup(GetVisual(), frame, selectedFrame, disabledFrame, disabledSelectedFrame);
    slide->SetOverlayFrames(overlayFrame, overlaySelectedFrame);
    slide->SetScrollingTexts(m_scrollingTexts);
    AddSlide(slide);
    // The return value is the index in the strip, not the slide id passed in.
    return GetSlideCount() - 1;
}

CMenuSlide* CMenuSlideShow::CreateSlideFromPrototypeId(int32_t id) {
    IMenuObject* prototype = FindObject(id);
    return prototype != nullptr ? CreateSlideFromPrototype(prototype) : nullptr;
}

CMenuSlide* CMenuSlideShow::CreateSlideFromChild(int32_t childIndex) {
    const std::vector<IMenuObject*>& children = GetChildren();
    if (childIndex < 0 || static_cast<size_t>(childIndex) >= children.size()) {
        return nullptr;
    }
    return CreateSlideFromPrototype(children[static_cast<size_t>(childIndex)]);
}

CMenuSlide* CMenuSlideShow::CreateSlideFromPrototype(IMenuObject* prototype) {
    // The kind is tested before copying, so an unsuitable object costs no copy.
    if (prototype == nullptr || prototype->GetKind() != CMenuSlide::kKind) {
        return nullptr;
    }
    auto* slide = dynamic_cast<CMenuSlide*>(CMenuManager::CreateMenuObject(CMenuSlide::kKind, prototype));
    if (slide == nullptr) {
        return nullptr;
    }
    slide->SetScrollingTexts(m_scrollingTexts);
    AddSlide(slide);
    // Counted after the slide was added, so ids start at 1: the slide at index 0 gets id 1.
    slide->SetSlideId(GetSlideCount());
    return m_slides.Back();
}

void CMenuSlideShow::SetSlideVisible(int32_t index, bool visible) {
    if (CMenuSlide* slide = GetSlide(index)) {
        slide->SetVisible(visible);
        // Hidden slides take no room, so the extent changes with every switch.
        RecomputeExtent();
    }
}

bool CMenuSlideShow::IsSelectedSlideDisabled() const {
    const CMenuSlide* slide = GetSlide(m_selectedSlide);
    return slide != nullptr && slide->IsDisabled();
}

int32_t CMenuSlideShow::AddTextToSlide(int32_t slideIndex, int32_t stringId, int32_t module, int32_t module1,
                                       int32_t module2, bool visible, int32_t font, int32_t vAlign, int32_t hAlign,
                                       float scale) {
    CMenuSlide* slide = GetSlide(slideIndex);
    if (slide == nullptr) {
        return -1;
    }
    const int32_t index = slide->AddTextBox(stringId, module, module1, module2, font, vAlign, hAlign, scale);
    slide->SetTextVisible(index, visible);
    return index;
}

int32_t CMenuSlideShow::AddCustomTextToSlide(int32_t slideIndex, const std::string& text, int32_t module,
                                             int32_t module1, int32_t module2, bool visible, int32_t font,
                                             int32_t vAlign, int32_t hAlign, float scale) {
    CMenuSlide* slide = GetSlide(slideIndex);
    if (slide == nullptr) {
        return -1;
    }
    const int32_t index = slide->AddCustomTextBox(text, module, module1, module2, font, vAlign, hAlign, scale);
    slide->SetTextVisible(index, visible);
    return index;
}

void CMenuSlideShow::RemoveTextFromSlide(int32_t slideIndex, int32_t stringId) {
    if (CMenuSlide* slide = GetSlide(slideIndex)) {
        slide->RemoveTextsByStringId(stringId);
    }
}

void CMenuSlideShow::ChangeTextOfSlide(int32_t slideIndex, int32_t textIndex, const std::string& text) {
    if (CMenuSlide* slide = GetSlide(slideIndex)) {
        slide->SetTextString(textIndex, text);
    }
}

void CMenuSlideShow::RemoveAllSlides() {
    // The slides leave the list at once but stay allocated until DeleteRetired, so a slide method
    // still running when a script removes them can finish.
    m_slides.RetireAll();
    SetState(STATE_IDLE);
    m_totalWidth = 0;
    m_totalHeight = 0;
    m_contentLength = 0.0f;
    m_scroll = 0.0f;
    m_targetScroll = 0.0f;
    m_touchX = m_touchY = m_lastTouchX = m_lastTouchY = 0;
    m_velocity = 0.0f;
    m_centredSlide = 0;
    m_touching = false;
    m_tapPending = false;
    m_tapped = false;
    m_tappedEvent = false;
    // Set directly instead of through SelectSlide, so no unselect hook runs for the slide that is
    // gone.
    m_selectedSlide = -1;
}

IMenuObject* CMenuSlideShow::GetSlideWidget(int32_t slideIndex, int32_t prototypeChildId) const {
    // The id is looked up in the prototypes, and the position found there is used in the shown
    // slide: a child third in its prototype is taken as the third child of the slide. This holds
    // only while both have their children in the same order. An id not found leaves -1, which
    // GetChildAt answers with null.
    int32_t childIndex = -1;
    for (const IMenuObject* child : GetChildren()) {
        const auto* prototype = dynamic_cast<const CMenuSlide*>(child);
        if (prototype != nullptr) {
            childIndex = prototype->IndexOfChildById(prototypeChildId);
            if (childIndex != -1) {
                break;
            }
        }
    }
    const CMenuSlide* slide = GetSlide(slideIndex);
    return slide != nullptr ? slide->GetChildAt(childIndex) : nullptr;
}

int32_t CMenuSlideShow::FindSlideIdOfObject(int32_t objectId) const {
    for (CMenuSlide* slide : m_slides.Items()) {
        if (slide->FindObject(objectId) != nullptr) {
            return slide->GetSlideId();
        }
    }
    return -1;
}

// ---- selection ----

void CMenuSlideShow::SetHighlightedSlide(int32_t index) {
    // The old slide is released before the new one is pressed, so highlighting the same slide
    // again leaves it pressed. An index outside the list just clears the highlight.
    if (CMenuSlide* old = GetSlide(m_highlightedSlide)) {
        old->SetPressed(false);
    }
    if (CMenuSlide* slide = GetSlide(index)) {
        slide->SetPressed(true);
    }
    m_highlightedSlide = index;
}

bool CMenuSlideShow::CanSelect(int32_t index) const {
    // There is no lower bound on purpose of use: -1 passes, and SelectSlide takes it as a request
    // to clear the selection.
    return IsEnabled() && IsVisible() && m_state != STATE_OFF && index < GetSlideCount();
}

void CMenuSlideShow::MarkSelected(int32_t index) {
    if (CMenuSlide* previous = GetSlide(m_selectedSlide)) {
        previous->SetSelected(false);
    }
    // The previous slide has already lost its mark, so asking for a disabled slide or an index
    // outside the list leaves nothing selected.
    int32_t selected = -1;
    CMenuSlide* slide = GetSlide(index);
    if (slide != nullptr && !slide->IsDisabled()) {
        slide->SetSelected(true);
        selected = index;
    }
    m_selectedSlide = selected;
}

void CMenuSlideShow::SelectSlide(int32_t index, bool notify) {
    if (!CanSelect(index)) {
        return;
    }
    const int32_t old = m_selectedSlide;
    MarkSelected(index);
    CMenuSlide* slide = GetSlide(index);
    // A change of selection, or a request to clear it, goes to the hooks and ends there. Going
    // from slide 1 to slide 3 with id 40 runs the select hook with (3, 40), then the unselect hook
    // with (1, 40). Without a select hook neither runs.
    if ((notify && index != old) || index == -1) {
        if (!m_hooks.refs[HOOK_SELECT].IsFunction()) {
            return;
        }
        // Both hooks get the slide id of the index asked for.
        const int32_t slideId = slide != nullptr ? slide->GetSlideId() : 0;
        RunHook(HOOK_SELECT, {index, slideId});
        if (old >= 0) {
            RunHook(HOOK_UNSELECT, {old, slideId});
        }
        return;
    }
    // Reached when the selected slide is chosen again or when notify is false. A pending
    // confirmation is not started twice, which would restart the pressed animation.
    if (!m_hooks.refs[HOOK_CONFIRMED].IsFunction() || m_confirmPending) {
        return;
    }
    // Read from m_selectedSlide rather than the index, so a disabled slide, which MarkSelected
    // refused, starts no confirmation.
    if (CMenuSlide* chosen = GetSlide(m_selectedSlide)) {
        chosen->GetVisual()->SetAnimation(chosen->GetPressedAnim(), false);
        m_confirmPending = true;
    }
}

void CMenuSlideShow::SetSelectionMandatory(bool mandatory) {
    // Tests the flag's old value: the call that switches it on selects nothing, while a later call
    // finds it set and picks slide 0 if none is selected.
    if (m_selectionMandatory && m_selectedSlide == -1 && !m_slides.Empty()) {
        SelectSlide(0, true);
    }
    m_selectionMandatory = mandatory;
}

// ---- commands ----

void CMenuSlideShow::OnCommand(const std::string& command, int /*value*/) {
    int32_t n = 0;
    // Each command is tested in turn. The space ending a prefix keeps "ScrollToSlide " from also
    // matching "ScrollToSlideInstant ".
    if (CommandNumber(command, "DisableSlideByIndex ", n)) {
        if (CMenuSlide* slide = GetSlide(n)) {
            slide->SetDisabled(true);
        }
    }
    if (CommandNumber(command, "ScrollToSlide ", n)) {
        if (m_selectOnScroll) {
            SelectSlide(n, true);
        }
        ScrollToSlide(n, m_centreSlides, false);
    }
    if (CommandNumber(command, "ScrollToSlideInstant ", n)) {
        // The selected slide is left out here, because selecting it again would take the
        // confirmation path in SelectSlide.
        if (m_selectOnScroll && n != m_selectedSlide) {
            SelectSlide(n, true);
        }
        ScrollToSlide(n, m_centreSlides, true);
    }
    if (CommandNumber(command, "RemoveAllSlides ", n)) {
        RemoveAllSlides();
    }
    if (CommandNumber(command, "SelectSlide ", n)) {
        SelectSlide(n, true);
        if (m_scrollToTapped) {
            ScrollToSlide(n, m_centreSlides, false);
        }
    }
    // A looping strip takes no slide bar. An id that finds no widget clears the current bar.
    if (CommandNumber(command, "AttachSlideBar ", n) && !m_looping) {
        const CMenuManager* manager = CMenuManager::Get();
        m_slideBar = manager != nullptr ? manager->FindWidget(n) : nullptr;
    }
    if (CommandNumber(command, "DetachSlideBar", n)) {
        m_slideBar = nullptr;
    }
    if (CommandNumber(command, "SetState ", n)) {
        if (n == STATE_ACTIVE) {
            RunHook(HOOK_STATE_ACTIVE);
            m_nextState = STATE_ACTIVE;
        } else if (n == STATE_IDLE) {
            RunHook(HOOK_STATE_IDLE);
            m_nextState = STATE_IDLE;
        } else if (n == STATE_OFF) {
            m_nextState = STATE_OFF;
        }
        // Stored before the call below because CanSelect reads it: on leaving STATE_OFF, a strip
        // with mandatory selection and nothing selected can then pick slide 0.
        m_state = n;
        SetSelectionMandatory(m_selectionMandatory);
    }
}
