/*
 * Turns raw touch callbacks into presses, drags and one-frame activations for an on-screen
 * control. A press stores the touch that holds the control and its anchor point, moves measure the
 * drag from that anchor, and a release inside leaves a click flag that the next Update consumes.
 * In edit mode the same callbacks move the control instead, through SetX and SetY, which keep
 * position and touch rectangle in step. Touches arrive only between registration and
 * unregistration, so enabling and disabling go through those calls, and Update has to run once per
 * frame for clicks and the clock to advance.
 */
#include "HUD/CButton.h"

#include "Game/CGame.h"
#include "HUD/CRootTouchZone.h"
#include "Screens/gxGameState.h"
#include "Sound/CSoundManager.h"

#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"

#include <array>

namespace {

constexpr int32_t kTouchMargin = 10;
constexpr const char* kSelectSoundName = "sfx_menu_in_game_select";
constexpr const char* kBackSoundName = "sfx_menu_in_game_back";
constexpr const char* kBrowseSoundName = "sfx_menu_browse";

// Gives -1 when there is no sound manager, a value the id overload of PlayButtonSound ignores.
int32_t ButtonSoundId(const std::string& name) {
    const CSoundManager* sound = CSoundManager::Get();
    return sound != nullptr ? sound->GetSoundId(name) : -1;
}

void PlayButtonSound(int32_t soundId) {
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && soundId >= 0) {
        sound->PlaySound(soundId, 0);
    }
}

void PlayButtonSound(const char* name) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(name, -1, 0);
    }
}

int16_t ButtonCoordinate(int32_t value) {
    return static_cast<int16_t>(value);
}

} // namespace

// The home position is initialised from m_x and m_y, so those two members must stay declared
// before it. A control at x 100 gets a touch rectangle from 90 to 110.
CButton::CButton(int32_t x, int32_t y, int32_t soundKind, int32_t value)
    : CTouchZone(0), m_value(value), m_soundKind(soundKind), m_x(ButtonCoordinate(x)), m_y(ButtonCoordinate(y)),
      m_homeX(m_x), m_homeY(m_y), m_selectSound(ButtonSoundId(kSelectSoundName)),
      m_backSound(ButtonSoundId(kBackSoundName)) {
    m_touchRect = Rect{ButtonCoordinate(x - kTouchMargin), ButtonCoordinate(y - kTouchMargin),
                       ButtonCoordinate(x + kTouchMargin), ButtonCoordinate(y + kTouchMargin)};
    RegisterTouchListener(CRootTouchZone::Get(), this);
    m_enabled = 1;
}

CButton::~CButton() {
    UnregisterTouchListener(CRootTouchZone::Get(), this);
    m_enabled = 0;
    // The subclass part is already gone here, so the OnRelease inside Reset is this class's empty
    // one. A subclass that must react to its own release has to switch itself off in its own
    // destructor.
    CButton::Reset();
}

bool CButton::CanSlideIn() const {
    if (m_slideIn == 0) {
        return false;
    }
    CGame* game = GetGameIfCreated();
    gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    return top == nullptr || top->HandleEvent(CGame::STATE_IN_GAME) == 0;
}

// The anchor and the press point start equal but part later: edit mode and StepTo move the anchor
// on, while the press point stays. The state is set before OnPress so that an override sees the
// control as held.
void CButton::StartPress(Point point, const void* touch) {
    m_pressed = 1;
    m_touch = touch;
    m_anchor = point;
    m_pressPoint = point;
    if (m_editMode == 0) {
        OnPress();
    }
}

void CButton::HoldTouch(Point point, const void* touch) {
    m_pressed = 1;
    m_touch = touch;
    m_anchor = point;
    m_pressPoint = point;
    m_drag = Point{};
}

void CButton::DropTouch() {
    m_pressed = 0;
    m_drag = Point{};
}

// The drag has to be taken before the anchor is overwritten. From anchor x 100, points at 107 and
// then 110 give drags of 7 and 3, not 7 and 10.
void CButton::StepTo(Point point) {
    m_drag = Point{static_cast<int16_t>(point.x - m_anchor.x), static_cast<int16_t>(point.y - m_anchor.y)};
    m_anchor = point;
}

void CButton::OnTouchBegan(Point point, const void* touch) {
    if (!IsActive()) {
        return;
    }
    if (m_pressed == 0) {
        m_drag = Point{};
        m_drawOffsetYAtPress = m_drawOffsetY;
        StartPress(point, touch);
    }
    // A second finger on a held control only counts as a touch inside it.
    m_touchInside = 1;
}

void CButton::OnTouchMoved(Point point, const void* touch) {
    if (!IsActive()) {
        return;
    }
    const bool holding = m_pressed != 0 && m_touch == touch;
    // A touch that does not hold the control gets further only outside edit mode and while
    // slide-in is allowed.
    if (!holding && (!CanSlideIn() || m_editMode != 0)) {
        return;
    }
    m_touchInside = HitTest(point) ? 1 : 0;
    if (m_touchInside == 0 && m_keepPressed == 0) {
        // Sliding off releases the control silently: no click and no OnRelease.
        m_pressed = 0;
    }
    // A finger that slid off and comes back presses again with a fresh anchor, so its drag
    // restarts at zero and OnPress runs once more.
    if (m_pressed == 0 && m_touchInside != 0 && CanSlideIn()) {
        StartPress(point, touch);
    }
    if (m_pressed == 0) {
        return;
    }
    // Outside edit mode the anchor stays put, so this is the whole way since the press: anchor
    // (100, 50) and point (112, 47) give (12, -3).
    m_drag = Point{static_cast<int16_t>(point.x - m_anchor.x), static_cast<int16_t>(point.y - m_anchor.y)};
    if (m_editMode != 0) {
        SetX(m_x + m_drag.x);
        SetY(m_y + m_drag.y);
        // The control has already taken this step, so the anchor follows. Otherwise a finger going
        // 5 and then 8 pixels from its start would move the control by 13.
        m_anchor = point;
        if (m_editMode != 0) {
            return;
        }
    }
    OnDrag();
}

void CButton::MoveToRelease(Point point) {
    SetX(m_x + point.x - m_anchor.x);
    SetY(m_y + point.y - m_anchor.y);
}

void CButton::OnTouchEnded(Point point, const void* touch) {
    if (m_pressed == 0 || m_touch != touch || !IsActive()) {
        return;
    }
    m_pressed = 0;
    if (m_editMode != 0) {
        m_drag = Point{};
        MoveToRelease(point);
        m_touchInside = 0;
        return;
    }
    // The click and the cleared drag are both in place before OnRelease, so an override sees the
    // click pending and no drag.
    if (ContainsPoint(point) || m_releaseAnywhere != 0) {
        m_clicked = 1;
    }
    m_drag = Point{};
    OnRelease();
    // Edit mode was off at the check above, so this holds only if OnRelease switched it on.
    if (m_editMode != 0) {
        MoveToRelease(point);
    }
    m_touchInside = 0;
}

// In edit mode a cancel leaves the control where the last move put it, and OnRelease still runs.
void CButton::OnTouchCancelled(Point point, const void* touch) {
    if (m_pressed == 0 || m_touch != touch || !IsActive()) {
        return;
    }
    m_pressed = 0;
    // A cancel counts as a click only where the touch was lifted, whatever release-anywhere says.
    if (m_editMode == 0 && ContainsPoint(point)) {
        m_clicked = 1;
    }
    m_drag = Point{};
    OnRelease();
    m_touchInside = 0;
}

void CButton::Reset() {
    m_pressed = 0;
    m_clicked = 0;
    m_activated = 0;
    m_drag = Point{};
    OnRelease();
}

// The rectangle moves by the difference from the old position, so it must be shifted before m_x
// changes. Going from 100 to 130 turns a rectangle of 90 to 110 into 120 to 140.
void CButton::SetX(int32_t x) {
    const auto dx = static_cast<int16_t>(x - m_x);
    SetTouchRect(Rect{static_cast<int16_t>(m_touchRect.x0 + dx), m_touchRect.y0,
                      static_cast<int16_t>(m_touchRect.x1 + dx), m_touchRect.y1});
    m_x = ButtonCoordinate(x);
}

void CButton::SetY(int32_t y) {
    const auto dy = static_cast<int16_t>(y - m_y);
    SetTouchRect(Rect{m_touchRect.x0, static_cast<int16_t>(m_touchRect.y0 + dy), m_touchRect.x1,
                      static_cast<int16_t>(m_touchRect.y1 + dy)});
    m_y = ButtonCoordinate(y);
}

bool CButton::SaveLayout(vantor::io::IWriteFile& file) const {
    // The bytes are split by hand, so the record does not depend on the machine's byte order: x
    // 300 is written as 2C 01 and y -2 as FE FF.
    const std::array<uint8_t, 4> record = {static_cast<uint8_t>(m_x & 0xFF), static_cast<uint8_t>((m_x >> 8) & 0xFF),
                                           static_cast<uint8_t>(m_y & 0xFF), static_cast<uint8_t>((m_y >> 8) & 0xFF)};
    return file.write(record.data(), static_cast<int32_t>(record.size())) == static_cast<int32_t>(record.size());
}

bool CButton::LoadLayout(vantor::io::IReadFile& file) {
    std::array<uint8_t, 4> record{};
    if (file.read(record.data(), static_cast<int32_t>(record.size())) != static_cast<int32_t>(record.size())) {
        return false;
    }
    if (m_layoutLocked == 0) {
        // The cast to 16 bits brings the sign back: FE FF reads as 65534 and becomes -2.
        SetX(static_cast<int16_t>(record[0] | (record[1] << 8)));
        SetY(static_cast<int16_t>(record[2] | (record[3] << 8)));
    }
    return true;
}

int32_t CButton::GetFrameCount() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameCounter() : 0;
}

int32_t CButton::GetFrameTime() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameGameDelta() : 0;
}

void CButton::SetTextMargins(int32_t left, int32_t right) {
    m_textMarginLeft = static_cast<int16_t>(left);
    m_textMarginRight = static_cast<int16_t>(right);
}

// An activation lasts until the next call. While it is forced, each call activates again and
// repeats the feedback sound unless muted.
void CButton::Update() {
    if (m_clicked != 0 || m_activationForced != 0) {
        m_activated = 1;
        m_clicked = 0;
        if (m_mute == 0) {
            PlayFeedbackSound();
        }
    } else {
        m_activated = 0;
    }
    // The controls' clocks run on real time: slow motion does not slow them.
    const CGame* game = GetGameIfCreated();
    m_clock += game != nullptr ? game->GetFrameRealDelta() : 0;
}

// Kinds 1 to 3 use ids looked up at construction, and SetSound replaces only the one for kinds 1
// and 2. Kinds 5 to 8 go by name at each play, so kind 6 keeps the standard select sound whatever
// SetSound was given.
void CButton::PlayFeedbackSound() const {
    switch (m_soundKind) {
    case 1:
    case 2:
        PlayButtonSound(m_selectSound);
        break;
    case 3:
        PlayButtonSound(m_backSound);
        break;
    case 5:
        PlayButtonSound("sfx_menu_in_game_menu_confirm");
        break;
    case 6:
        PlayButtonSound("sfx_menu_in_game_select");
        break;
    case 7:
        PlayButtonSound("sfx_menu_in_game_slider_release");
        break;
    case 8:
        PlayButtonSound(kBrowseSoundName);
        break;
    default:
        break; // kind 4 sounds on the press; other kinds are silent
    }
}

void CButton::OnPress() {
    if (m_soundKind == 4) {
        PlayButtonSound(kBrowseSoundName);
    }
}

void CButton::SetEnabled(bool enabled) {
    if (enabled) {
        RegisterTouchListener(CRootTouchZone::Get(), this);
        m_enabled = 1;
        return;
    }
    // Unregistering and clearing the flag come first, so OnRelease, called from Reset, already
    // finds the control disabled.
    UnregisterTouchListener(CRootTouchZone::Get(), this);
    m_enabled = 0;
    Reset();
}

void CButton::SetSound(const std::string& name) {
    m_selectSound = ButtonSoundId(name);
}

// Adds to the rectangle as it stands, so it must follow a fresh one. With an offset of 20, a left
// edge of 90 becomes 110, and a second call would make it 130.
void CButton::OffsetTouchRect() {
    m_touchRect.x0 = static_cast<int16_t>(m_touchRect.x0 + m_drawOffsetX);
    m_touchRect.x1 = static_cast<int16_t>(m_touchRect.x1 + m_drawOffsetX);
    m_touchRect.y0 = static_cast<int16_t>(m_touchRect.y0 + m_drawOffsetY);
    m_touchRect.y1 = static_cast<int16_t>(m_touchRect.y1 + m_drawOffsetY);
}
