/*
 * Runs a slider that stores no value of its own: the knob's offset along the bar is the value.
 * Load fills in the ids and the range through ApplyTemplate, and PostLoad then turns them into
 * sprites, a label position and an orientation, so it has to come second. Touches go through
 * MoveKnobTo, which keeps the knob on the bar and runs the slide hook, while GetValue and SetValue
 * convert between offset and value using the measurements from GetAxis. Rest returns both visuals
 * to their looping animations and ends a drag.
 */
#include "Menu/CMenuSlider.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include <cstring>

namespace {

void PlayNamedSound(const char* name) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(name, -1, 0);
    }
}

} // namespace

// Both visuals exist from construction on, which is why the other methods use them without a null
// check.
CMenuSlider::CMenuSlider(int32_t kind) : IMenuObject(kind), m_knob(std::make_unique<CMenuSpriteAnim>(this)) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

// The knob is cloned with the copy as its owner, because a visual takes its position from its
// owner's parent.
CMenuSlider::CMenuSlider(const CMenuSlider& other)
    : IMenuObject(other), m_fontId(other.m_fontId), m_layoutSpriteId(other.m_layoutSpriteId),
      m_animSpriteId(other.m_animSpriteId), m_labelKey(other.m_labelKey), m_layoutFrame(other.m_layoutFrame),
      m_barModule(other.m_barModule), m_knobModule(other.m_knobModule), m_labelModule(other.m_labelModule),
      m_soundName(other.m_soundName), m_dragging(other.m_dragging), m_vertical(other.m_vertical),
      m_barAnim(other.m_barAnim), m_knobAnim(other.m_knobAnim), m_knobPressedAnim(other.m_knobPressedAnim),
      m_minValue(other.m_minValue), m_maxValue(other.m_maxValue), m_knob(other.m_knob->Clone(this)),
      m_labelId(other.m_labelId), m_labelX(other.m_labelX), m_labelY(other.m_labelY) {}

CMenuSlider::~CMenuSlider() = default;

bool CMenuSlider::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuSlider>(stream, *this, "menu_slider", 1);
}

void CMenuSlider::ApplyTemplate(const CTemplateMenuSlider& record) {
    JoinParentOfRecord(record.id, record.parentId);
    // A record without fonts falls back to font id 0.
    m_fontId = record.fonts.fonts.empty() ? 0 : record.fonts.fonts[0].font;
    m_layoutSpriteId = record.sprites.value1;
    m_animSpriteId = record.sprites.value2;
    m_labelKey = record.labelKey.c_str();
    m_layoutFrame = record.layoutFrame;
    m_barModule = record.barModule;
    m_knobModule = record.knobModule;
    m_labelModule = record.labelModule;
    m_barAnim = record.barAnim;
    m_knobAnim = record.knobAnim;
    m_knobPressedAnim = record.knobPressedAnim;
    m_soundName = record.soundName.c_str();
    m_minValue = record.minValue;
    m_maxValue = record.maxValue;
    CScriptManager* host = CScriptManager::GetInstance();
    if (host != nullptr && !record.script.empty()) {
        host->LoadChunk(record.script.c_str(), record.script.size(), "menu_button", true);
    }
    // Goes through the slider's own SetEnabled, so the bar and the knob get their tint here as
    // well.
    SetEnabled(record.enabled);
    SetVisible(record.visible);
}

void CMenuSlider::PostLoad() {
    m_labelId = menutext::StringIdOfKey(m_labelKey);
    CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId);
    CSprite* anim = CMenuManager::GetMenuSprite(m_animSpriteId);
    CMenuSpriteAnim* bar = GetVisual();
    // Setup resets the animation and fills the touch rectangle, so the orientation test and Rest
    // must both come after it.
    bar->Setup(layout, anim, m_layoutFrame, m_barModule);
    m_knob->Setup(layout, anim, m_layoutFrame, m_knobModule);
    if (layout != nullptr) {
        SSpriteRect label;
        layout->GetFModuleRect(label, m_layoutFrame, m_labelModule, 0, 0, 0);
        m_labelX = label.left;
        m_labelY = label.top;
    }
    const SSpriteRect barRect = bar->GetTouchRect();
    // A bar as tall as it is wide counts as horizontal.
    m_vertical = static_cast<int16_t>(barRect.right - barRect.left) < static_cast<int16_t>(barRect.bottom - barRect.top);
    Rest();
}

// A disabled slider stands still altogether: its animations stop, and its visuals no longer pick
// up movement of a slide or list parent, since that happens in their Update as well.
void CMenuSlider::Update(int dtMs) {
    if (!IsEnabled()) {
        return;
    }
    GetVisual()->Update(dtMs);
    m_knob->Update(dtMs);
}

void CMenuSlider::Draw() {
    if (!IsVisible()) {
        return;
    }
    GetVisual()->Draw();
    m_knob->Draw();
    CFont* font = CMenuManager::GetMenuFont(m_fontId);
    const CGame* game = GetGame();
    if (m_labelId < 0 || font == nullptr || game == nullptr) {
        return;
    }
    // The font is looked up by id rather than owned, so the colour is put back after drawing. The
    // palette is set to 0, not to its previous value.
    const uint32_t savedColour = font->GetColor();
    font->SetColor(menutext::ColourWord(CMenuManager::GetFontColor(m_fontId)));
    font->SetPalette(CMenuManager::GetFontPalette(m_fontId));
    font->DrawString(game->GetString(m_labelId), m_labelX, m_labelY, menutext::kAnchorTopLeft, 255, 0, CFont::kWholeText,
                     nullptr, false);
    font->SetPalette(0);
    font->SetColor(savedColour);
}

// The bar's ends and the knob's size come from the touch rectangles, the knob's position from its
// layout offset. GetValue and SetValue treat that offset as the knob's middle.
CMenuSlider::Axis CMenuSlider::GetAxis() const {
    const SSpriteRect bar = GetVisual()->GetTouchRect();
    const SSpriteRect knob = m_knob->GetTouchRect();
    if (m_vertical) {
        return {bar.top, bar.bottom, static_cast<int16_t>(knob.bottom - knob.top), m_knob->GetOffsetY()};
    }
    return {bar.left, bar.right, static_cast<int16_t>(knob.right - knob.left), m_knob->GetOffsetX()};
}

// The knob's middle can travel the bar's length less one knob size, starting half a knob in. With
// a bar from 100 to 300 and a knob of 20, the free length is 180; an offset of 155 gives 155 - 100
// - 10 = 45, a quarter of the way, or 0.25 in a range of 0 to 1.
float CMenuSlider::GetValue() const {
    const Axis axis = GetAxis();
    const int32_t freeLength = (axis.barEnd - axis.barStart) - axis.knobSize;
    // An empty range or a bar with no room for the knob has no value but its minimum.
    if (freeLength <= 0 || m_maxValue == m_minValue) {
        return m_minValue;
    }
    const auto along = static_cast<float>(axis.knobPos - axis.barStart - axis.knobSize / 2);
    return m_minValue + along / static_cast<float>(freeLength) * (m_maxValue - m_minValue);
}

// The inverse of GetValue. On the same bar, 0.5 gives 110 + 90 = 200. Positions are whole pixels,
// so a value may read back slightly lower: 0.333 lands on 169 and reads as about 0.328.
void CMenuSlider::SetValue(float value) {
    const Axis axis = GetAxis();
    const int32_t freeLength = (axis.barEnd - axis.barStart) - axis.knobSize;
    // Either condition would make a divisor in this conversion or its inverse zero, or turn the
    // travel negative.
    if (freeLength <= 0 || m_maxValue == m_minValue) {
        return;
    }
    const float fraction = (value - m_minValue) / (m_maxValue - m_minValue);
    const auto position = static_cast<int32_t>(static_cast<float>(axis.barStart + axis.knobSize / 2) +
                                               fraction * static_cast<float>(freeLength));
    if (m_vertical) {
        m_knob->SetOffset(m_knob->GetOffsetX(), position);
    } else {
        m_knob->SetOffset(position, m_knob->GetOffsetY());
    }
}

// The knob is tested as well because its touch area may reach beyond the bar's.
bool CMenuSlider::IsOnBarOrKnob(int32_t px, int32_t py) const {
    return IsPixelInside(GetVisual()->GetTouchRect(), px, py) || IsPixelInside(m_knob->GetTouchRect(), px, py);
}

// Locks the cross axis, places the knob at the touch and then pushes it back by whatever sticks
// out past the bar. With a bar ending at 300 and a knob of 20 centred on its offset, a touch at
// 310 puts the right edge at 320, so the shift is -20 and the offset 290. The hook runs on every
// call, even when the knob ends up where it was.
void CMenuSlider::MoveKnobTo(int32_t x, int32_t y) {
    if (m_vertical) {
        x = m_knob->GetOffsetX();
    } else {
        y = m_knob->GetOffsetY();
    }
    // The offset is set provisionally, since GetTouchRect only reports the new edges once the knob
    // has moved.
    m_knob->SetOffset(x, y);
    const SSpriteRect bar = GetVisual()->GetTouchRect();
    const SSpriteRect knob = m_knob->GetTouchRect();
    // Both corrections use the rectangles taken before either.
    int32_t shift = 0;
    if (m_vertical) {
        if (knob.top < bar.top) {
            shift += bar.top - knob.top;
        }
        if (knob.bottom > bar.bottom) {
            shift -= knob.bottom - bar.bottom;
        }
        m_knob->SetOffset(x, y + shift);
    } else {
        if (knob.left < bar.left) {
            shift += bar.left - knob.left;
        }
        if (knob.right > bar.right) {
            shift -= knob.right - bar.right;
        }
        m_knob->SetOffset(x + shift, y);
    }
    // Looked up when it moves, so that a copy finds the hook of its own id.
    StartHook(GetHookRef("Obj%d_OnSlide"));
}

void CMenuSlider::Rest() {
    GetVisual()->SetAnimation(m_barAnim, true);
    m_knob->SetAnimation(m_knobAnim, true);
    m_dragging = false;
}

// A press anywhere on the bar makes the knob jump to it, so a drag need not start on the knob.
void CMenuSlider::OnTouchBegan(float x, float y) {
    int32_t px = 0;
    int32_t py = 0;
    if (!MapTouchToPixels(x, y, px, py) || !IsOnBarOrKnob(px, py)) {
        Rest();
        return;
    }
    GetVisual()->SetAnimation(m_barAnim, false);
    m_knob->SetAnimation(m_knobPressedAnim, false);
    m_dragging = true;
    MoveKnobTo(px, py);
    PlayNamedSound("sfx_menu_in_game_slider_touch");
}

void CMenuSlider::OnTouchMoved(float x, float y) {
    int32_t px = 0;
    int32_t py = 0;
    // The point need not stay on the slider during a drag, because MoveKnobTo limits it. A point
    // that cannot be mapped ends the drag through Rest, and later moves do not resume it.
    if (MapTouchToPixels(x, y, px, py) && m_dragging) {
        MoveKnobTo(px, py);
        return;
    }
    Rest();
}

void CMenuSlider::OnTouchEnded(float x, float y) {
    int32_t px = 0;
    int32_t py = 0;
    // A release away from the bar and the knob leaves the knob where the last move put it.
    if (MapTouchToPixels(x, y, px, py) && IsOnBarOrKnob(px, py)) {
        MoveKnobTo(px, py);
    }
    // Must come before Rest, which clears m_dragging.
    if (m_dragging) {
        PlayNamedSound("sfx_menu_in_game_slider_release");
    }
    Rest();
}

void CMenuSlider::OnCommand(const std::string& command, int value) {
    if (command != "SetValue") {
        return;
    }
    // The value word carries the float's bits.
    float asFloat = 0.0f;
    static_assert(sizeof(asFloat) == sizeof(value));
    // Copies the bits instead of converting the number: the word 1056964608 (0x3F000000) means
    // 0.5, whereas a plain integer 1 would arrive as a value very close to 0.
    std::memcpy(&asFloat, &value, sizeof(asFloat));
    SetValue(asFloat);
}

void CMenuSlider::SetEnabled(bool enabled) {
    const uint32_t colour = enabled ? menutext::ColourWord(menutext::kWhite) : menutext::ColourWord(menutext::kBlack);
    GetVisual()->SetColour(colour);
    m_knob->SetColour(colour);
    IMenuObject::SetEnabled(enabled);
}

