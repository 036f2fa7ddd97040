/*
 * Implements an on/off toggle whose animation and text follow two values, m_on and m_state.
 * ApplyTemplate copies a record into the members, and PostLoad then resolves texts, positions and
 * sound and moves the state from hidden to rest; until that happens touches are ignored and
 * nothing is drawn. Touches move the state between rest and pressed, and a release inside flips
 * m_on, while SetOn changes m_on without touching the state. Rest and Press choose their animation
 * from m_on, so it has to be updated before they are called.
 */
#include "Menu/CMenuSwitch.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include <array>
#include <memory>

namespace {

// In the nested frame that places the switch, these frame-modules mark where the state texts sit.
constexpr int kOnTextModule = 2;
constexpr int kOffTextModule = 3;

} // namespace

CMenuSwitch::CMenuSwitch(int32_t kind) : IMenuObject(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuSwitch::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuSwitch>(stream, *this, "menu_switch", 3);
}

void CMenuSwitch::ApplyTemplate(const CTemplateMenuSwitch& record) {
    JoinParentOfRecord(record.id, record.parentId);
    const auto& fonts = record.fonts.fonts;
    // Fonts are taken by position, and a record with fewer than three leaves the remaining ones at
    // 0.
    m_labelFont = !fonts.empty() ? fonts[0].font : 0;
    m_onFont = fonts.size() > 1 ? fonts[1].font : 0;
    m_offFont = fonts.size() > 2 ? fonts[2].font : 0;
    m_layoutSpriteId = record.sprites.value1;
    m_animSpriteId = record.sprites.value2;
    m_on = record.on;
    m_soundName = record.soundName.c_str();
    m_labelKey = record.labelKey.c_str();
    m_onKey = record.onKey.c_str();
    m_offKey = record.offKey.c_str();
    m_layoutFrame = record.layoutFrame;
    m_switchModule = record.switchModule;
    m_labelModule = record.labelModule;
    m_onAnim = record.onAnim;
    m_onPressedAnim = record.onPressedAnim;
    m_offAnim = record.offAnim;
    m_offPressedAnim = record.offPressedAnim;
    m_slideIn = record.slideIn;
    CScriptManager* host = CScriptManager::GetInstance();
    if (host != nullptr && !record.script.empty()) {
        host->LoadChunk(record.script.c_str(), record.script.size(), "menu_switch", true);
    }
    // SetEnabled also colours the visual, so the constructor must already have created it.
    SetEnabled(true);
    SetVisible(true);
}

void CMenuSwitch::PostLoad() {
    m_labelId = menutext::StringIdOfKey(m_labelKey);
    m_onTextId = menutext::StringIdOfKey(m_onKey);
    m_offTextId = menutext::StringIdOfKey(m_offKey);
    CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId);
    CMenuSpriteAnim* visual = GetVisual();
    // The label offsets and the nested frame below are read from the visual, so it has to be set
    // up first.
    visual->Setup(layout, CMenuManager::GetMenuSprite(m_animSpriteId), m_layoutFrame, m_switchModule);
    if (layout != nullptr) {
        SSpriteRect rect;
        layout->GetFModuleRect(rect, m_layoutFrame, m_labelModule, 0, 0, 0);
        // Kept relative to the visual's offset, which Draw adds back along with the visual's
        // position. A label at 120 with an offset of 100 is stored as 20 and so moves with the
        // switch.
        m_labelDX = static_cast<int16_t>(rect.left - visual->GetOffsetX());
        m_labelDY = static_cast<int16_t>(rect.top - visual->GetOffsetY());
        const int32_t nested = visual->GetNestedFrame(m_layoutFrame, m_switchModule);
        SSpriteRect onRect;
        SSpriteRect offRect;
        // The text modules belong to the frame nested in the switch's module, so their corners are
        // used without subtracting the visual's offset. If there is no nested frame, both
        // rectangles keep their initial values.
        if (nested >= 0) {
            layout->GetFModuleRect(onRect, nested, kOnTextModule, 0, 0, 0);
            layout->GetFModuleRect(offRect, nested, kOffTextModule, 0, 0, 0);
        }
        m_onTextX = onRect.left;
        m_onTextY = onRect.top;
        m_offTextX = offRect.left;
        m_offTextY = offRect.top;
    }
    const CSoundManager* sound = CSoundManager::Get();
    m_sound = sound != nullptr ? sound->GetSoundId(m_soundName) : -1;
    visual->SetAnimation(RestAnim(), true);
    // This is the step out of kHidden, after which TakesTouches and Draw let the switch work.
    m_state = kRest;
}

void CMenuSwitch::Update(int dtMs) {
    GetVisual()->Update(dtMs);
}

void CMenuSwitch::SetOn(bool on) {
    // Set first, because PressedAnim and RestAnim read it.
    m_on = on;
    CMenuSpriteAnim* visual = GetVisual();
    if (m_state == kPressed) {
        visual->SetAnimation(PressedAnim(), true);
    } else if (m_state == kRest) {
        visual->SetAnimation(RestAnim(), true);
    } else {
        // Before PostLoad there is no resting or pressed animation to follow. The new value is
        // kept, and PostLoad picks the matching animation from it.
        visual->SetAnimation(-1, true);
    }
}

void CMenuSwitch::SelectByKey(int32_t key) {
    // Only the "off" id turns the switch off. With ids 10 and 11, key 11 gives off while 10 and an
    // unknown 99 both give on; if both texts share one id, "on" wins.
    SetOn(key == m_onTextId || key != m_offTextId);
}

void CMenuSwitch::OnCommand(const std::string& command, int /*value*/) {
    // Commands with another name are ignored, and the value plays no part.
    if (command == "SwitchOn") {
        SetOn(true);
    } else if (command == "SwitchOff") {
        SetOn(false);
    }
}

void CMenuSwitch::SetEnabled(bool enabled) {
    GetVisual()->SetColour(enabled ? menutext::ColourWord(menutext::kWhite) : menutext::ColourWord(menutext::kGrey));
    IMenuObject::SetEnabled(enabled);
}

bool CMenuSwitch::TakesTouches() const {
    return IsEnabled() && IsVisible() && (m_state == kRest || m_state == kPressed);
}

bool CMenuSwitch::IsInside(float x, float y) const {
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    // A touch that cannot be mapped counts as outside, so releasing there does not toggle.
    if (!MapTouchToScreen(x, y, mappedX, mappedY)) {
        return false;
    }
    const auto px = static_cast<int32_t>(mappedX);
    const auto py = static_cast<int32_t>(mappedY);
    const SSpriteRect rect = GetVisual()->GetTouchRect();
    // Both edges belong to the switch: a rectangle from 10 to 20 takes pixels 10 and 20.
    return px >= rect.left && px <= rect.right && py >= rect.top && py <= rect.bottom;
}

void CMenuSwitch::Rest() {
    GetVisual()->SetAnimation(RestAnim(), true);
    m_state = kRest;
}

void CMenuSwitch::Press() {
    GetVisual()->SetAnimation(PressedAnim(), true);
    m_state = kPressed;
}

void CMenuSwitch::OnTouchBegan(float x, float y) {
    if (!TakesTouches()) {
        return;
    }
    // Remembered for the whole touch, since moves and the release use it to tell whether the touch
    // started on the switch.
    m_pressedInside = IsInside(x, y);
    if (m_pressedInside) {
        Press();
    } else {
        Rest();
    }
}

void CMenuSwitch::OnTouchMoved(float x, float y) {
    // Without m_slideIn only a touch that began inside can press the switch. With it, a finger
    // that came down elsewhere can slide on and press it too.
    if (!TakesTouches() || !(m_slideIn || m_pressedInside)) {
        return;
    }
    // Sliding off releases the switch without toggling it, and sliding back on presses it again.
    if (IsInside(x, y)) {
        Press();
    } else {
        Rest();
    }
}

void CMenuSwitch::OnTouchEnded(float x, float y) {
    if (!TakesTouches() || !(m_slideIn || m_pressedInside)) {
        return;
    }
    if (IsInside(x, y)) {
        // Flipped before Rest and the hook lookup, as both choose by the new value.
        m_on = !m_on;
        Rest();
        // Looked up when it toggles, so that a copy finds the hooks of its own id.
        StartHook(GetHookRef(m_on ? "Obj%d_OnSwitchOn" : "Obj%d_OnSwitchOff"));
        if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && m_sound >= 0) {
            int32_t soundId = m_sound;
            sound->PlaySound(soundId, -1, 0, false);
        }
    }
    // A release outside ends the press here with m_on unchanged. After a toggle this repeats the
    // earlier call, choosing the animation from m_on as it stands once the hook has been started.
    Rest();
}

void CMenuSwitch::OnTouchCancelled() {
    if (TakesTouches()) {
        Rest();
    }
}

void CMenuSwitch::Draw() {
    if (!IsVisible() || m_state == kHidden) {
        return;
    }
    const CMenuSpriteAnim* visual = GetVisual();
    GetVisual()->Draw();
    const int32_t baseX = visual->GetOffsetX() + visual->GetX();
    const int32_t baseY = visual->GetOffsetY() + visual->GetY();
    if (m_labelId >= 0) {
        DrawText(m_labelFont, m_labelId, m_labelDX + baseX, m_labelDY + baseY, menutext::kAnchorTopLeft);
    }
    // Both ids must be resolved: a switch with only one of its texts draws neither.
    if (m_onTextId >= 0 && m_offTextId >= 0) {
        // The state text travels with the animation frame.
        const int32_t x = (m_on ? m_onTextX : m_offTextX) + baseX + visual->GetAnimFrameOffsetX();
        const int32_t y = (m_on ? m_onTextY : m_offTextY) + baseY + visual->GetAnimFrameOffsetY();
        DrawText(m_on ? m_onFont : m_offFont, m_on ? m_onTextId : m_offTextId, x, y, menutext::kAnchorCentre);
    }
}

void CMenuSwitch::DrawText(int32_t fontId, int32_t stringId, int32_t x, int32_t y, int anchor) const {
    CFont* font = CMenuManager::GetMenuFont(fontId);
    const CGame* game = GetGame();
    if (font == nullptr || game == nullptr) {
        return;
    }
    // The font is fetched by id and may serve other widgets, so its colour is put back and its
    // palette set to 0 after drawing; otherwise this text's look would carry over to the next one.
    const uint32_t savedColour = font->GetColor();
    font->SetColor(menutext::ColourWord(IsEnabled() ? CMenuManager::GetFontColor(fontId) : menutext::kGrey));
    font->SetPalette(CMenuManager::GetFontPalette(fontId));
    font->DrawString(game->GetString(stringId), x, y, anchor, 255, 0, CFont::kWholeText, nullptr, false);
    font->SetPalette(0);
    font->SetColor(savedColour);
}
