#include "Menu/CMenuSlideShow.h"

#include "Device/ScreenSize.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideBar.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::array<const char*, CMenuSlideShow::HOOK_COUNT> kHookPatterns = {
    "Obj%d_OnSelectSlide",         "Obj%d_OnUnselectSlide", "Obj%d_OnSelectionConfirmed",
    "Obj%d_OnMouseMoveDirChanged", "Obj%d_OnStateIdle",     "Obj%d_OnStateActive"};
constexpr const char* kConfirmSound = "sfx_menu_confirm.wav";
// The share of the remaining distance covered per millisecond, and the velocity kept per millisecond.
constexpr float kScrollRate = 0.005f;
// Snapping starts once the strip is this close to its target.
constexpr int32_t kSnapDistance = 10;

// The number after the prefix when the command begins with it.
bool CommandNumber(const std::string& command, const char* prefix, int32_t& number) {
    std::string argument;
    if (!menutext::CommandArgument(command, prefix, argument)) {
        return false;
    }
    number = std::atoi(argument.c_str());
    return true;
}

int32_t Sign(int32_t value) {
    return (value > 0) - (value < 0);
}

void ModuleCentre(const CSprite& layout, int32_t frame, int32_t module, float& x, float& y) {
    SSpriteRect r;
    layout.GetFModuleRect(r, frame, module, 0, 0, 0);
    x = static_cast<float>(r.left) + static_cast<float>(r.right - r.left) * 0.5f;
    y = static_cast<float>(r.top) + static_cast<float>(r.bottom - r.top) * 0.5f;
}

} // namespace

CMenuSlideShow::CMenuSlideShow(int32_t kind) : CMenuContainer(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuSlideShow::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuSlideShow>(stream, *this, "menu_slideshow", 0);
}

void CMenuSlideShow::Configure(bool vertical, bool looping, int32_t spriteId, int32_t layoutFrame,
                               int32_t startModule, int32_t endModule, int32_t clipModuleA, int32_t clipModuleB) {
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
        host->LoadChunk(record.script.c_str(), record.script.size(), "menu_slideshow", true);
    }
    LookUpHooks();
}

void CMenuSlideShow::LookUpHooks() {
    for (size_t hook = 0; hook < HOOK_COUNT; ++hook) {
        m_hooks.refs[hook] = GetHookRef(kHookPatterns[hook]);
    }
}

void CMenuSlideShow::InitClone() {
    CMenuContainer::InitClone();
    for (CMenuSlide* slide : m_slides.Items()) {
        slide->SetParent(this);
        slide->InitClone();
    }
    LookUpHooks();
}

void CMenuSlideShow::RunHook(EHook hook, std::initializer_list<int32_t> args) const {
    CScriptManager* host = CScriptManager::GetInstance();
    const ScriptRef& ref = m_hooks.refs[hook];
    if (host == nullptr || !ref.IsFunction()) {
        return;
    }
    std::array<ScriptArg, 2> values{};
    int count = 0;
    for (const int32_t arg : args) {
        if (count < static_cast<int>(values.size())) {
            values[static_cast<size_t>(count++)] = ScriptArg::Integer(arg);
        }
    }
    host->StartThread(ref.Get(), count, values.data(), GetId());
}

void CMenuSlideShow::PostLoad() {
    CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId);
    GetVisual()->Setup(layout, CMenuManager::GetMenuSprite(m_slideSpriteId), m_layoutFrame, m_startModule);
    if (layout != nullptr && m_touchModules[0] >= 0) {
        for (size_t i = 0; i < m_touchModules.size(); ++i) {
            float cx = 0.0f;
            float cy = 0.0f;
            ModuleCentre(*layout, m_layoutFrame, m_touchModules[i], cx, cy);
            m_touchCorner[i] = {cx, static_cast<float>(ScreenHeight) - cy - 1.0f};
        }
        for (size_t i = 0; i < m_touchCorner.size(); ++i) {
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
    m_slope = m_directionX != 0.0f ? m_directionY / m_directionX : 0.0f;
    if (m_clipModuleA < 0 || layout == nullptr) {
        m_clipRect = SpriteClipRect;
    } else {
        SSpriteRect a;
        SSpriteRect b;
        layout->GetFModuleRect(a, m_layoutFrame, m_clipModuleA, 0, 0, 0);
        layout->GetFModuleRect(b, m_layoutFrame, m_clipModuleB, 0, 0, 0);
        m_clipRect = {a.left, a.top, b.right, b.bottom};
    }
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
    if (m_slope == 0.0f) {
        return dy;
    }
    const float dx = dy / m_slope;
    return std::sqrt(dy * dy + dx * dx);
}

float CMenuSlideShow::PathLengthFromX(float dx) const {
    const float dy = dx * m_slope;
    return std::sqrt(dx * dx + dy * dy);
}

float CMenuSlideShow::GetSlideLength(const CMenuSlide& slide) const {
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
    m_slides.Append(slide);
    slide->SetScrollingTexts(m_scrollingTexts);
    RecomputeExtent();
    if (m_selectionMandatory && m_slides.Size() == 1) {
        SelectSlide(0, false);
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
    slide->Setup(GetVisual(), frame, selectedFrame, disabledFrame, disabledSelectedFrame);
    slide->SetOverlayFrames(overlayFrame, overlaySelectedFrame);
    slide->SetScrollingTexts(m_scrollingTexts);
    AddSlide(slide);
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
    if (prototype == nullptr || prototype->GetKind() != CMenuSlide::kKind) {
        return nullptr;
    }
    auto* slide = dynamic_cast<CMenuSlide*>(CMenuManager::CreateMenuObject(CMenuSlide::kKind, prototype));
    if (slide == nullptr) {
        return nullptr;
    }
    slide->SetScrollingTexts(m_scrollingTexts);
    AddSlide(slide);
    slide->SetSlideId(GetSlideCount());
    return m_slides.Back();
}

void CMenuSlideShow::SetSlideVisible(int32_t index, bool visible) {
    if (CMenuSlide* slide = GetSlide(index)) {
        slide->SetVisible(visible);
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
    m_selectedSlide = -1;
}

IMenuObject* CMenuSlideShow::GetSlideWidget(int32_t slideIndex, int32_t prototypeChildId) const {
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
    if (CMenuSlide* old = GetSlide(m_highlightedSlide)) {
        old->SetPressed(false);
    }
    if (CMenuSlide* slide = GetSlide(index)) {
        slide->SetPressed(true);
    }
    m_highlightedSlide = index;
}

void CMenuSlideShow::SelectSlide(int32_t index, bool notify) {
    if (!IsEnabled() || !IsVisible() || m_state == STATE_OFF || index >= GetSlideCount()) {
        return;
    }
    const int32_t old = m_selectedSlide;
    if (CMenuSlide* previous = GetSlide(old)) {
        previous->SetSelected(false);
    }
    int32_t selected = -1;
    CMenuSlide* slide = GetSlide(index);
    if (slide != nullptr && !slide->IsDisabled()) {
        slide->SetSelected(true);
        selected = index;
    }
    m_selectedSlide = selected;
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
    if (!m_hooks.refs[HOOK_CONFIRMED].IsFunction() || m_confirmPending) {
        return;
    }
    if (CMenuSlide* chosen = GetSlide(m_selectedSlide)) {
        chosen->GetVisual()->SetAnimation(chosen->GetPressedAnim(), false);
        m_confirmPending = true;
    }
}

void CMenuSlideShow::SetSelectionMandatory(bool mandatory) {
    if (m_selectionMandatory && m_selectedSlide == -1 && !m_slides.Empty()) {
        SelectSlide(0, true);
    }
    m_selectionMandatory = mandatory;
}

// ---- geometry ----

void CMenuSlideShow::SetScroll(float offset, bool instant) {
    m_targetScroll = offset;
    if (instant) {
        m_scroll = offset;
    }
}

void CMenuSlideShow::ScrollToSlide(int32_t index, bool centre, bool instant) {
    SetScroll(static_cast<float>(GetScrollForSlide(index, centre)), instant);
}

int32_t CMenuSlideShow::GetScrollForSlide(int32_t index, bool centre) {
    m_targetSlide = index;
    const int32_t count = std::min(index, GetSlideCount());
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CMenuSlide* slide = m_slides.At(i);
        sum += m_vertical ? slide->GetHeight() : slide->GetWidth();
    }
    const float a = PathLengthAlongAxis(static_cast<float>(sum));
    const float h = centre ? 0.5f * PathLengthAlongAxis(static_cast<float>(
                                        m_vertical ? std::abs(m_endY - m_startY) : std::abs(m_endX - m_startX)))
                           : 0.0f;
    float offset = h - a;
    if (offset > m_maxScroll) {
        offset = m_maxScroll;
    } else if (offset < m_minScroll) {
        offset = m_minScroll;
    }
    return static_cast<int32_t>(offset);
}

void CMenuSlideShow::RecomputeExtent() {
    const int32_t oldWidth = m_totalWidth;
    const int32_t oldHeight = m_totalHeight;
    m_totalWidth = 0;
    m_totalHeight = 0;
    for (const CMenuSlide* slide : m_slides.Items()) {
        if (slide->IsSlideVisible()) {
            m_totalWidth += slide->GetWidth();
            m_totalHeight += slide->GetHeight();
        }
    }
    const int32_t total = m_vertical ? m_totalHeight : m_totalWidth;
    m_contentLength = PathLengthAlongAxis(static_cast<float>(total));
    // The last slide counts whether it is visible or not.
    const CMenuSlide* last = m_slides.Back();
    const int32_t lastSize = last == nullptr ? 0 : (m_vertical ? last->GetHeight() : last->GetWidth());
    const float a = PathLengthAlongAxis(static_cast<float>(total - lastSize));
    const float b = m_startModule != m_endModule ? m_pathLength : 0.0f;
    if (a < b) {
        if (m_shortContentMode == 1) {
            m_minScroll = m_maxScroll = (b - a) * 0.5f;
        } else if (m_shortContentMode == 0) {
            m_minScroll = m_maxScroll = 0.0f;
        }
    } else {
        m_minScroll = b - a;
        m_maxScroll = 0.0f;
    }
    if (m_totalWidth != oldWidth || m_totalHeight != oldHeight) {
        if (std::fabs(m_scroll) > static_cast<float>(total)) {
            SetScroll(m_maxScroll, true);
        }
    }
}

float CMenuSlideShow::WrapCursor(float cursor) const {
    const auto length = static_cast<int64_t>(m_contentLength);
    // Content that truncates to no length (every slide hidden or empty) does not wrap.
    if (length <= 0 || !std::isfinite(cursor)) {
        return cursor;
    }
    const auto whole = static_cast<int64_t>(cursor);
    const float fraction = cursor - static_cast<float>(whole);
    if (cursor >= 0.0f) {
        return static_cast<float>(whole % length) + fraction;
    }
    return m_contentLength - static_cast<float>((-whole) % length) + fraction;
}

void CMenuSlideShow::LayoutSlides(float offset) {
    const CMenuSlide* last = m_slides.Back();
    if (last == nullptr) {
        return;
    }
    const auto lastLength = static_cast<float>(static_cast<int32_t>(GetSlideLength(*last)));
    if (m_looping) {
        offset += lastLength;
    }
    float cursor = offset;
    const float axisSpan = 0.5f * PathLengthAlongAxis(static_cast<float>(
                                      m_vertical ? std::abs(m_endY - m_startY) : std::abs(m_endX - m_startX)));
    const float focusOffset = m_centreSlides ? 0.0f : axisSpan;
    auto best = static_cast<int64_t>(m_pathLength);
    const int32_t count = GetSlideCount();
    for (int32_t i = 0; i < count; ++i) {
        CMenuSlide* slide = m_slides.At(i);
        if (!slide->IsSlideVisible()) {
            continue;
        }
        float along = cursor;
        if (m_looping) {
            cursor = WrapCursor(cursor);
            along = cursor - lastLength;
        }
        const float px = static_cast<float>(m_startX) + m_directionX * along;
        const float py = static_cast<float>(m_startY) + m_directionY * along;
        slide->SetPosition(px - 0.5f * static_cast<float>(slide->GetWidth()),
                           py - 0.5f * static_cast<float>(slide->GetHeight()));
        const float slideLength = GetSlideLength(*slide);
        if (m_fadeEnabled) {
            const int32_t length = m_fadeLength > 0 ? m_fadeLength : static_cast<int32_t>(slideLength);
            const float outside = cursor < 0.0f ? -cursor : cursor - m_pathLength;
            const auto outsideWhole = static_cast<float>(static_cast<int64_t>(outside));
            // A slide of no length fades at once once it is outside.
            float t = length > 0 ? outsideWhole / static_cast<float>(length) : (outsideWhole > 0.0f ? 1.0f : 0.0f);
            t = std::clamp(t, 0.0f, 1.0f);
            const int32_t alpha = std::max(static_cast<int32_t>((1.0f - t) * 255.0f), m_minAlpha);
            slide->SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
        }
        const auto distance = static_cast<int64_t>(
            std::fabs(0.5 * static_cast<double>(m_pathLength) - static_cast<double>(focusOffset) - cursor));
        if (distance < best) {
            best = distance;
            m_centredSlide = std::clamp(i - Sign(m_lastMoveDelta), 0, count - 1);
        }
        cursor += slideLength;
    }
}

bool CMenuSlideShow::IsInTouchArea(int32_t x, int32_t y) const {
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(ScreenHeight - y - 1);
    for (size_t i = 0; i < m_touchCorner.size(); ++i) {
        const auto& corner = m_touchCorner[i];
        const auto& edge = m_touchEdge[i];
        if ((fy - corner[1]) * edge[0] - (fx - corner[0]) * edge[1] < 0.0f) {
            return false;
        }
    }
    return true;
}

// ---- frame ----

void CMenuSlideShow::Update(int dtMs) {
    m_slides.DeleteRetired();
    CMenuContainer::Update(dtMs);
    m_tapped = m_tappedEvent;
    m_tappedEvent = false;
    m_confirmed = m_confirmedEvent;
    m_confirmedEvent = false;
    GetVisual()->Update(dtMs);
    if (m_confirmPending) {
        const CMenuSlide* chosen = GetSlide(m_selectedSlide);
        const CMenuSpriteAnim* visual = chosen != nullptr ? chosen->GetVisual() : nullptr;
        if (visual == nullptr) {
            // The slide went away: nothing is left to confirm.
            m_confirmPending = false;
        } else if (visual->IsFinished() || (visual->GetAnimation() < 0 && !visual->IsLooping())) {
            m_confirmPending = false;
            RunHook(HOOK_CONFIRMED, {m_selectedSlide});
        }
    } else {
        // While a confirmation waits the strip stands still; the slides still play their animations.
        UpdateSlideBar();
        UpdateScrolling(dtMs);
        const float decayed = m_velocity * static_cast<float>(dtMs) * kScrollRate;
        if (std::fabs(decayed) < std::fabs(m_velocity)) {
            m_velocity = decayed;
        }
        LayoutSlides(m_scroll);
    }
    const int32_t count = GetSlideCount();
    for (int32_t i = 0; i < count; ++i) {
        if (CMenuSlide* slide = m_slides.At(i)) {
            slide->Update(dtMs);
        }
    }
}

void CMenuSlideShow::UpdateSlideBar() {
    auto* bar = dynamic_cast<CMenuSlideBar*>(m_slideBar);
    if (bar == nullptr || m_slides.Empty()) {
        return;
    }
    float value = 0.5f;
    if (m_minScroll != m_maxScroll) {
        value = std::clamp((m_maxScroll - m_scroll) / (m_maxScroll - m_minScroll), 0.0f, 1.0f);
    }
    bar->SetButtonPosition(value);
}

void CMenuSlideShow::UpdateScrolling(int dtMs) {
    if (m_touching) {
        m_scroll = m_targetScroll;
        m_dragFactor = m_targetScroll > m_maxScroll || m_targetScroll < m_minScroll ? 0.5f : 1.0f;
        return;
    }
    if (!m_looping) {
        if (m_scroll > m_maxScroll) {
            m_targetScroll = m_maxScroll;
        } else if (m_scroll < m_minScroll) {
            m_targetScroll = m_minScroll;
        }
    }
    const float d = m_targetScroll - m_scroll;
    const auto whole = static_cast<float>(static_cast<int64_t>(std::fabs(d)));
    const float step = std::min(whole * static_cast<float>(dtMs) * kScrollRate, whole);
    m_scroll += d < 0.0f ? -step : step;
    const auto dWhole = static_cast<int64_t>(d);
    if (dWhole == 0) {
        m_scroll = m_targetScroll;
    }
    if (m_snapToSlides && !m_slides.Empty() && !m_looping) {
        const int32_t snap = GetScrollForSlide(m_centredSlide, m_centreSlides);
        const int64_t toSnap = std::llabs(static_cast<int64_t>(m_targetScroll - static_cast<float>(snap)));
        if (std::llabs(dWhole) <= kSnapDistance && std::llabs(dWhole) <= toSnap) {
            ScrollToSlide(m_centredSlide, m_centreSlides, false);
        }
    }
}

void CMenuSlideShow::Draw() {
    if (!IsVisible() || m_state == STATE_OFF) {
        return;
    }
    const SClipRect saved = SpriteClipRect;
    SetClipRect(m_clipRect.left, m_clipRect.top, m_clipRect.right - m_clipRect.left,
                m_clipRect.bottom - m_clipRect.top);
    const int32_t count = GetSlideCount();
    for (int32_t i = 0; i < count; ++i) {
        if (CMenuSlide* slide = m_slides.At(i)) {
            slide->DrawSlide(IsEnabled());
        }
    }
    SetClipRectFrom(saved);
}

// ---- touches ----

void CMenuSlideShow::BecomeIdle() {
    RunHook(HOOK_STATE_IDLE);
    SetState(STATE_IDLE);
}

bool CMenuSlideShow::MapTouch(float x, float y, int32_t& mappedX, int32_t& mappedY, bool& mapped) const {
    float fx = 0.0f;
    float fy = 0.0f;
    mapped = MapTouchToScreen(x, y, fx, fy);
    if (!mapped) {
        return false;
    }
    mappedX = static_cast<int32_t>(fx);
    mappedY = static_cast<int32_t>(fy);
    return m_touchModules[0] < 0 || IsInTouchArea(mappedX, mappedY);
}

int32_t CMenuSlideShow::SlideAt(int32_t x, int32_t y, int32_t minAlpha) const {
    const int32_t count = GetSlideCount();
    for (int32_t i = 0; i < count; ++i) {
        const CMenuSlide* slide = m_slides.At(i);
        if (slide->IsSlideVisible() && slide->GetAlpha() >= minAlpha &&
            slide->HitTest(static_cast<float>(x), static_cast<float>(y))) {
            return i;
        }
    }
    return -1;
}

void CMenuSlideShow::OnTouchBegan(float x, float y) {
    if (!IsEnabled() || !IsVisible() || m_state == STATE_OFF) {
        return;
    }
    m_moveDistance = 0;
    m_captured = false;
    SetHighlightedSlide(-1);
    m_lastMoveDelta = 0;
    int32_t mx = 0;
    int32_t my = 0;
    bool mapped = false;
    if (!MapTouch(x, y, mx, my, mapped)) {
        BecomeIdle();
        return;
    }
    m_captured = true;
    RunHook(HOOK_STATE_ACTIVE);
    SetState(STATE_ACTIVE);
    m_touchX = m_lastTouchX = mx;
    m_touchY = m_lastTouchY = my;
    m_velocity = 0.0f;
    m_tapPending = true;
    m_targetScroll = m_scroll;
    m_touching = true;
    if (m_highlightOnTouch) {
        SetHighlightedSlide(SlideAt(mx, my, INT32_MIN));
    }
    for (int32_t i = 0; i < GetSlideCount(); ++i) {
        m_slides.At(i)->OnTouchBegan(x, y);
    }
}

void CMenuSlideShow::OnTouchMoved(float x, float y) {
    if (!IsEnabled() || !IsVisible() || m_state == STATE_OFF || !(m_dragAnywhere || m_captured)) {
        return;
    }
    SetHighlightedSlide(-1);
    int32_t mx = 0;
    int32_t my = 0;
    bool mapped = false;
    const bool inside = MapTouch(x, y, mx, my, mapped);
    // A captured finger may leave the touch area and drag on.
    if (!mapped || (!inside && !m_captured)) {
        BecomeIdle();
        return;
    }
    m_touchX = mx;
    m_touchY = my;
    const float px = static_cast<float>(m_touchX - m_lastTouchX) * m_directionX;
    const float py = static_cast<float>(m_touchY - m_lastTouchY) * m_directionY;
    const float magnitude = m_dragFactor * std::sqrt(px * px + py * py);
    const float along = std::fabs(py) > std::fabs(px) ? py : px;
    const float t = along < 0.0f ? -magnitude : magnitude;
    const auto whole = static_cast<int32_t>(t);
    m_moveDistance += std::abs(whole);
    if (m_dragScroll) {
        m_velocity += t;
        if (whole != 0 && whole != m_lastMoveDelta) {
            m_lastMoveDelta = whole;
            RunHook(HOOK_MOVE_DIR_CHANGED, {whole});
        }
        // Small first movements stay a tap.
        if (std::abs(static_cast<int64_t>(m_velocity)) > 1 || !m_tapPending) {
            m_targetScroll += t;
            m_scroll = m_targetScroll;
            m_tapPending = false;
        }
    }
    m_lastTouchX = m_touchX;
    m_lastTouchY = m_touchY;
    if (m_highlightOnTouch) {
        SetHighlightedSlide(SlideAt(mx, my, INT32_MIN));
    }
    if (m_state != STATE_ACTIVE) {
        RunHook(HOOK_STATE_ACTIVE);
        SetState(STATE_ACTIVE);
    }
    for (int32_t i = 0; i < GetSlideCount(); ++i) {
        m_slides.At(i)->OnTouchMoved(x, y);
    }
}

void CMenuSlideShow::OnTouchEnded(float x, float y) {
    if (!IsEnabled() || !IsVisible() || m_state == STATE_OFF || !(m_dragAnywhere || m_captured)) {
        return;
    }
    SetHighlightedSlide(-1);
    m_lastMoveDelta = 0;
    int32_t mx = 0;
    int32_t my = 0;
    bool mapped = false;
    const bool inside = MapTouch(x, y, mx, my, mapped);
    if (!m_tapPending) {
        const int32_t clipSpan = m_vertical ? m_clipRect.bottom - m_clipRect.top : m_clipRect.right - m_clipRect.left;
        const auto limit = std::fabs(static_cast<float>(static_cast<int64_t>(PathLengthAlongAxis(
            static_cast<float>(clipSpan)))));
        const float fling = m_velocity * static_cast<float>(m_flingFactor);
        m_targetScroll += std::max(-limit, std::min(fling, limit));
    }
    if (mapped) {
        if (!inside) {
            for (int32_t i = 0; i < GetSlideCount(); ++i) {
                m_slides.At(i)->OnTouchCancelled();
            }
        } else if (m_tapPending && !m_slides.Empty()) {
            const int32_t old = m_selectedSlide;
            if (!m_selectionMandatory) {
                SelectSlide(-1, true);
            }
            m_tappedEvent = true;
            const int32_t tapped = SlideAt(mx, my, m_minTapAlpha);
            if (CMenuSlide* slide = GetSlide(tapped)) {
                CSoundManager* sound = CSoundManager::Get();
                if (tapped == old) {
                    m_confirmedEvent = true;
                    if (m_parentId == kConfirmSoundScreenId && sound != nullptr) {
                        sound->PlaySoundByName(kConfirmSound, -1, 0);
                    }
                    slide->SetConfirmed();
                } else if (sound != nullptr && m_selectSoundId >= 0) {
                    sound->PlaySound(m_selectSoundId, -1);
                }
                SelectSlide(tapped, true);
                if (m_scrollToTapped) {
                    ScrollToSlide(tapped, m_centreSlides, false);
                }
            }
        }
    }
    // A release that ends a drag does not press the widgets under it.
    if (m_moveDistance <= kForwardedReleaseTravel) {
        for (int32_t i = 0; i < GetSlideCount(); ++i) {
            m_slides.At(i)->OnTouchEnded(x, y);
        }
    }
    BecomeIdle();
    m_touching = false;
}

void CMenuSlideShow::OnTouchCancelled() {
    if (!IsEnabled() || !IsVisible() || m_state == STATE_OFF) {
        return;
    }
    for (int32_t i = 0; i < GetSlideCount(); ++i) {
        m_slides.At(i)->OnTouchCancelled();
    }
    m_touching = false;
}

// ---- commands ----

void CMenuSlideShow::OnCommand(const std::string& command, int /*value*/) {
    int32_t n = 0;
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
        m_state = n;
        SetSelectionMandatory(m_selectionMandatory);
    }
}
