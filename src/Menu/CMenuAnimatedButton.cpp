/*
 * Runs a menu button as a state machine in which each state has an animation, a script hook and a
 * following state. Loading copies the template record, and PostLoad then resolves its names to
 * sprites, strings and sounds and enters the first state. Touches only switch between idle, active
 * and pressed; the click itself happens in Update, once the pressed animation has ended. Drawing
 * puts the label over the visual and hands additive frames to the parent container, which must
 * exist for them to appear.
 */
#include "Menu/CMenuAnimatedButton.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CMenuContainer.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuWidgetText.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptArg.h"
#include "Sound/CSoundManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The order is fixed by SetState, which uses the state as the index. Hidden starts no hook, so its
// slot holds the click hook.
constexpr const char* kButtonHookPatterns[] = {"Obj%d_OnClick",       "Obj%d_OnStateEnter",   "Obj%d_OnStateIdle",
                                               "Obj%d_OnStateActive", "Obj%d_OnStatePressed", "Obj%d_OnStateExit"};
constexpr size_t kClickHook = 0;

} // namespace

CMenuAnimatedButton::CMenuAnimatedButton(int32_t kind) : IMenuObject(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

// Fields are copied by hand: one added to the class must be added here too, or copies silently get
// its default. The hook references are looked up again for the copy instead of being taken over.
CMenuAnimatedButton::CMenuAnimatedButton(const CMenuAnimatedButton& other)
    : IMenuObject(other), m_initVisible(other.m_initVisible), m_initEnabled(other.m_initEnabled),
      m_fontId(other.m_fontId), m_layoutSpriteId(other.m_layoutSpriteId), m_animSpriteId(other.m_animSpriteId),
      m_vAlign(other.m_vAlign), m_hAlign(other.m_hAlign), m_textKey(other.m_textKey), m_soundName(other.m_soundName),
      m_layoutFrame(other.m_layoutFrame), m_layoutModule(other.m_layoutModule), m_stateAnim(other.m_stateAnim),
      m_highlightFrame(other.m_highlightFrame), m_stringId(other.m_stringId), m_state(other.m_state),
      m_nextState(other.m_nextState), m_clickSound(other.m_clickSound), m_optionIds(other.m_optionIds),
      m_optionIndex(other.m_optionIndex), m_slideIn(other.m_slideIn), m_scrolling(other.m_scrolling),
      m_gradient(other.m_gradient), m_outline(other.m_outline), m_reserved(other.m_reserved),
      m_dimWhenDisabled(other.m_dimWhenDisabled), m_textColour(other.m_textColour),
      m_outlineColour(other.m_outlineColour), m_extraFrames(other.m_extraFrames), m_customText(other.m_customText) {
    LookUpHooks();
}

bool CMenuAnimatedButton::Load(CDataStream& stream) {
    CTemplateMenuAnimatedButton record;
    // A failed read returns before anything is applied, so the button stays as it was.
    if (!ReadMenuTemplate(stream, record, "menu_button", 1)) {
        return false;
    }
    ApplyTemplate(record);
    return true;
}

void CMenuAnimatedButton::ApplyTemplate(const CTemplateMenuAnimatedButton& record) {
    // The id comes first because the hook names looked up at the end contain it.
    SetId(record.id);
    if (CMenuContainer* parent = FindGroupById(record.parentId)) {
        parent->AddChild(this);
    }
    m_initVisible = record.visible;
    m_initEnabled = record.enabled;
    m_fontId = record.fonts.fonts.empty() ? 0 : record.fonts.fonts.front().font;
    m_layoutSpriteId = record.sprites.value1;
    m_animSpriteId = record.sprites.value2;
    m_vAlign = record.vAlign;
    m_hAlign = record.hAlign;
    m_textKey = record.textKey.c_str();
    m_layoutFrame = record.layoutFrame;
    m_layoutModule = record.layoutModule;
    m_stateAnim = {record.enterAnim, record.idleAnim, record.activeAnim, record.pressedAnim, record.exitAnim};
    m_highlightFrame = record.highlightFrame;
    m_reserved = record.reservedFlag2;
    m_soundName = record.clickSound.c_str();
    m_slideIn = record.slideIn;
    m_scrolling = record.scrolling;
    m_gradient = record.gradient;
    m_outline = record.outline;
    m_dimWhenDisabled = record.dimWhenDisabled;
    m_textColour = CMenuManager::GetFontColor(m_fontId);
    m_outlineColour = menutext::kBlack;
    // Cleared so that applying a second template does not append to the first one's options. Keys
    // without a string are skipped, which shifts the later ones: of three keys with the second
    // unknown, the third gets index 1.
    m_optionIds.clear();
    for (const CContainerText_& option : record.options.texts) {
        const int32_t id = menutext::StringIdOfKey(option.text.c_str());
        if (id >= 0) {
            m_optionIds.push_back(id);
        }
    }
    CScriptManager* host = CScriptManager::GetInstance();
    // The button's own script is loaded before the lookup, since hooks it defines could not be
    // found earlier.
    if (host != nullptr && !record.script.empty()) {
        host->LoadChunk(record.script.c_str(), record.script.size(), "menu_button", true);
    }
    LookUpHooks();
}

void CMenuAnimatedButton::LookUpHooks() {
    for (size_t hook = 0; hook < m_hooks.size(); ++hook) {
        m_hooks[hook] = GetHookRef(kButtonHookPatterns[hook]);
    }
}

void CMenuAnimatedButton::PostLoad() {
    m_stringId = menutext::StringIdOfKey(m_textKey);
    // Without both sprites the button stops here: the visual is not set up, no click sound is
    // looked up, and the template's enabled and visible flags are not applied. The label's string
    // is resolved before this and is there in either case.
    if (m_layoutSpriteId < 2 || m_animSpriteId < 2) {
        SetState(kStatic);
        return;
    }
    GetVisual()->Setup(CMenuManager::GetMenuSprite(m_layoutSpriteId), CMenuManager::GetMenuSprite(m_animSpriteId),
                       m_layoutFrame, m_layoutModule);
    CSoundManager* sound = CSoundManager::Get();
    m_clickSound = sound != nullptr ? sound->GetSoundId(m_soundName) : -1;
    SetEnabled(m_initEnabled);
    SetVisible(m_initVisible);
    // Entering comes last, so that the enter animation starts on the sprites given to Setup.
    SetState(kEnter);
}

int32_t CMenuAnimatedButton::GetStateAnimation(int32_t state) const {
    return state >= kEnter && state <= kExit ? m_stateAnim[static_cast<size_t>(state - kEnter)] : -1;
}

void CMenuAnimatedButton::SetState(int32_t state) {
    CMenuSpriteAnim* visual = GetVisual();
    if (state >= kHidden && state <= kExit) {
        // The hook, the animation (Hidden none, looping) and the state its end leads to.
        constexpr bool kLoops[] = {true, false, true, true, false, false};
        constexpr int32_t kNext[] = {kHidden, kIdle, kActive, kActive, kIdle, kHidden};
        // There is no test for an unchanged state: every call starts the hook again, including the
        // calls made for each touch move, so a hook must cope with repeats.
        if (state != kHidden) {
            StartHook(m_hooks[static_cast<size_t>(state)]);
        }
        visual->SetAnimation(state == kHidden ? -1 : GetStateAnimation(state), kLoops[state]);
        m_nextState = kNext[state];
    }
    if (CMenuManager* manager = CMenuManager::Get()) {
        // The manager remembers one pressed button. Leaving the state clears the entry only if it
        // is this button's, so another button's press survives.
        if (state == kPressed) {
            manager->SetPressedButtonId(GetId());
        } else if (manager->GetPressedButtonId() == GetId()) {
            manager->SetPressedButtonId(-1);
        }
    }
    // Assigned last: while the hook and the animation are being started, m_state still holds the
    // state being left.
    m_state = state;
}

void CMenuAnimatedButton::Update(int dtMs) {
    CMenuSpriteAnim* visual = GetVisual();
    visual->Update(dtMs);
    // A state without an animation (-1) that does not loop ends at once, so a button with no enter
    // animation reaches Idle on its first update. A looping state is not ended by having no
    // animation.
    if (!visual->IsFinished() && (visual->GetAnimation() >= 0 || visual->IsLooping())) {
        return;
    }
    if (m_state != kPressed) {
        SetState(m_nextState);
        return;
    }
    // The button goes back to Idle before the click script starts, so a state the script sets is
    // not overwritten here.
    SetState(kIdle);
    visual->Update(0);
    CMenuManager* manager = CMenuManager::Get();
    // Without a top screen the click is dropped: no option is advanced and no script runs.
    if (manager == nullptr || manager->GetTopScreen() == nullptr) {
        return;
    }
    // Only a button without a fixed string takes its label from the options. It advances before
    // the script starts, so the script finds the new option selected.
    if (m_stringId < 0) {
        SelectNextOption();
    }
    const ScriptRef& click = m_hooks[kClickHook];
    CScriptManager* host = CScriptManager::GetInstance();
    if (host != nullptr && click.IsFunction()) {
        // The widget goes to the script as a handle that names its id: the script resolves it again
        // through the menus, so a widget destroyed meanwhile is never reached through a stale address.
        const ScriptArg args[] = {ScriptArg::Integer(GetId()),
                                  ScriptArg::Handle(static_cast<uint64_t>(static_cast<uint32_t>(GetId())))};
        host->StartThread(click.Get(), 2, args, GetId());
    }
}

// Touches during the enter, pressed and exit animations are ignored, so a second tap cannot start
// another click before the first has finished.
bool CMenuAnimatedButton::TakesTouches() const {
    return IsEnabled() && IsVisible() && (m_state == kIdle || m_state == kActive);
}

bool CMenuAnimatedButton::IsInside(float x, float y) const {
    float screenX = 0.0f;
    float screenY = 0.0f;
    if (!MapTouchToScreen(x, y, screenX, screenY)) {
        return false;
    }
    const SSpriteRect rect = GetVisual()->GetTouchRect();
    const auto px = static_cast<int32_t>(screenX);
    const auto py = static_cast<int32_t>(screenY);
    // All four edges belong to the button, and the coordinates lose their fraction first: with a
    // right edge of 20, a touch at 20.9 is still inside.
    return px >= rect.left && px <= rect.right && py >= rect.top && py <= rect.bottom;
}

void CMenuAnimatedButton::OnTouchBegan(float x, float y) {
    if (!TakesTouches()) {
        return;
    }
    // Remembered for the moves and the release that follow: without m_slideIn they count only if
    // the press began inside. The finger may leave and come back, since leaving does not clear it.
    m_pressedInside = IsInside(x, y);
    SetState(m_pressedInside ? kActive : kIdle);
}

void CMenuAnimatedButton::OnTouchMoved(float x, float y) {
    if (!TakesTouches() || !(m_slideIn || m_pressedInside)) {
        return;
    }
    SetState(IsInside(x, y) ? kActive : kIdle);
}

void CMenuAnimatedButton::OnTouchEnded(float x, float y) {
    if (!TakesTouches() || !(m_slideIn || m_pressedInside)) {
        return;
    }
    if (!IsInside(x, y)) {
        SetState(kIdle);
        return;
    }
    // The sound plays at the release, while the click script waits for the pressed animation to
    // end in Update.
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && m_clickSound >= 0) {
        sound->PlaySound(m_clickSound, -1);
    }
    SetState(kPressed);
}

void CMenuAnimatedButton::OnTouchCancelled() {
    if (!TakesTouches()) {
        return;
    }
    // Cleared so that later moves cannot light the button up again unless it allows sliding in.
    m_pressedInside = false;
    SetState(kIdle);
}

// The trailing space in a name separates it from its argument and keeps "SetString " from matching
// "SetStringId". Numbers go through atoi, so an unreadable one counts as 0: "SetEnabled x"
// disables the button. A negative string id hands the label over to the options.
void CMenuAnimatedButton::OnCommand(const std::string& command, int /*value*/) {
    std::string argument;
    if (menutext::CommandArgument(command, "SetSprite ", argument)) {
        // The ending is optional: "icons" and "icons.bsprite" name the same sprite.
        if (argument.find(".bsprite") == std::string::npos) {
            argument += ".bsprite";
        }
        CSpriteManager* sprites = CSpriteManager::Get();
        GetVisual()->SetAnimSprite(sprites != nullptr ? sprites->GetSprite(argument.c_str()) : nullptr);
    } else if (menutext::CommandArgument(command, "SetAllAnimationsId ", argument)) {
        SetAllAnimations(std::atoi(argument.c_str()));
    } else if (menutext::CommandArgument(command, "SetStringId ", argument)) {
        m_stringId = std::atoi(argument.c_str());
    } else if (menutext::CommandArgument(command, "SetString ", argument)) {
        m_stringId = menutext::StringIdOfKey(argument);
    } else if (menutext::CommandArgument(command, "SetEnabled ", argument)) {
        SetEnabled(std::atoi(argument.c_str()) != 0);
    } else if (menutext::CommandArgument(command, "SetHighlighted ", argument)) {
        SetState(std::atoi(argument.c_str()) != 0 ? kActive : kIdle);
    } else if (menutext::CommandArgument(command, "SetFullBrightness", argument)) {
        GetVisual()->SetColour(menutext::ColourWord(menutext::kWhite));
    }
}

void CMenuAnimatedButton::SetEnabled(bool enabled) {
    // Enabling always restores white, even after SetDimmed; disabling turns the visual grey only
    // if the template asks for it. The colour is set even when the flag does not change.
    if (enabled || m_dimWhenDisabled) {
        GetVisual()->SetColour(menutext::ColourWord(enabled ? menutext::kWhite : menutext::kGrey));
    }
    if (enabled != IsEnabled()) {
        IMenuObject::SetEnabled(enabled);
    }
}

void CMenuAnimatedButton::SetVisible(bool visible) {
    if (visible != IsVisible()) {
        IMenuObject::SetVisible(visible);
    }
}

// Changes the visual's colour only: the button keeps taking touches, and the label, whose colour
// follows the enabled flag, is not dimmed.
void CMenuAnimatedButton::SetDimmed(bool dimmed) {
    GetVisual()->SetColour(menutext::ColourWord(dimmed ? menutext::kGrey : menutext::kWhite));
}

void CMenuAnimatedButton::SetExtraFrame(size_t index, int32_t frame, bool additive) {
    // An index past the end is not kept: with two frames, index 5 adds the frame as number 2.
    if (index >= m_extraFrames.size()) {
        AppendExtraFrame(frame, additive);
        return;
    }
    m_extraFrames[index] = {frame, additive};
}

void CMenuAnimatedButton::SelectOption(int32_t stringId) {
    // An id that is not among the options selects the first one.
    m_optionIndex = 0;
    for (size_t option = 0; option < m_optionIds.size(); ++option) {
        if (m_optionIds[option] == stringId) {
            m_optionIndex = static_cast<int32_t>(option);
            return;
        }
    }
}

void CMenuAnimatedButton::SetOptionIndex(int32_t index) {
    if (!m_optionIds.empty()) {
        // The remainder keeps the sign of the index: with 3 options -1 stays -1, which
        // GetLabelStringId wraps to option 2 while GetSelectedOptionId returns -1.
        m_optionIndex = index % static_cast<int32_t>(m_optionIds.size());
    }
}

void CMenuAnimatedButton::SelectOptionAt(int32_t index) {
    if (m_optionIds.empty()) {
        return;
    }
    const auto count = static_cast<int32_t>(m_optionIds.size());
    // Adding the count makes a negative remainder positive: with 3 options -1 becomes 2, and 4
    // becomes 1.
    m_optionIndex = ((index % count) + count) % count;
}

int32_t CMenuAnimatedButton::GetSelectedOptionId() const {
    const bool inside = m_optionIndex >= 0 && static_cast<size_t>(m_optionIndex) < m_optionIds.size();
    return inside ? m_optionIds[static_cast<size_t>(m_optionIndex)] : -1;
}

void CMenuAnimatedButton::SetAllAnimations(int32_t anim) {
    SetStateAnimations(anim, anim, anim, anim, anim);
}

void CMenuAnimatedButton::SetStateAnimations(int32_t enter, int32_t idle, int32_t active, int32_t pressed,
                                             int32_t exit) {
    m_stateAnim = {enter, idle, active, pressed, exit};
    // Entering the current state again shows its new animation at once; it also starts the state's
    // hook again.
    SetState(m_state);
}

int32_t CMenuAnimatedButton::GetLabelStringId() const {
    if (m_stringId >= 0 || m_optionIds.empty()) {
        return m_stringId;
    }
    // The index is kept within the list wherever it is used: options may have been fewer when it was set.
    const auto count = static_cast<int32_t>(m_optionIds.size());
    const int32_t index = ((m_optionIndex % count) + count) % count;
    return m_optionIds[static_cast<size_t>(index)];
}

std::string CMenuAnimatedButton::GetLabelText() const {
    // A custom text wins over the string id, which wins over the options. If none gives a text,
    // the result is empty and DrawLabel draws nothing.
    if (!m_customText.empty()) {
        return m_customText;
    }
    const int32_t id = GetLabelStringId();
    CGame* game = GetGame();
    const char* text = id >= 0 && game != nullptr ? game->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

void CMenuAnimatedButton::AddAdditiveFrame(int32_t frame, int32_t x, int32_t y) {
    if (CMenuContainer* parent = GetParent()) {
        parent->GetAdditiveFrames().push_back({GetVisual(), frame, x, y});
    }
}

void CMenuAnimatedButton::Draw() {
    if (!IsVisible() || m_state == kHidden) {
        return;
    }
    CMenuSpriteAnim* visual = GetVisual();
    visual->Draw();
    const int32_t baseX = visual->GetX() + visual->GetOffsetX();
    const int32_t baseY = visual->GetY() + visual->GetOffsetY();
    for (const MenuFrame& extra : m_extraFrames) {
        // Normal extra frames are painted right away and so lie under the label, while additive
        // ones are only queued with the parent.
        if (extra.additive) {
            AddAdditiveFrame(extra.frame, baseX, baseY);
        } else if (CSprite* sprite = visual->GetAnimSprite()) {
            sprite->PaintFrame(extra.frame, static_cast<float>(baseX), static_cast<float>(baseY), 0, 255);
        }
    }
    DrawLabel();
    if (m_highlightFrame != -1 && (m_state == kActive || m_state == kPressed)) {
        AddAdditiveFrame(m_highlightFrame, baseX, baseY);
    }
}

void CMenuAnimatedButton::DrawLabel() {
    const std::string text = GetLabelText();
    CFont* font = CMenuManager::GetMenuFont(m_fontId);
    if (text.empty() || font == nullptr) {
        return;
    }
    // The font comes from the menu manager and is not the button's own, so its colour and outline
    // are saved here and put back after drawing.
    const uint32_t savedColour = font->GetColor();
    if (IsEnabled()) {
        font->SetColor(menutext::ColourWord(m_textColour));
        if (m_outline) {
            font->SetOutlineColor(menutext::ColourWord(m_outlineColour));
        }
    } else {
        font->SetColor(menutext::ColourWord(menutext::kGrey));
    }
    font->SetUseGradient(m_gradient ? 1 : 0);
    const uint8_t savedOutline = font->GetOutline();
    font->SetOutline(m_outline ? 1 : 0);
    font->SetPalette(CMenuManager::GetFontPalette(m_fontId));

    const CMenuSpriteAnim* visual = GetVisual();
    const int32_t hOff = menutext::AlignOffset(m_hAlign, visual->GetTextWidth());
    const int32_t vOff = menutext::AlignOffset(m_vAlign, visual->GetTextHeight());
    const int anchor = menutext::TextAnchor(m_vAlign, m_hAlign);
    const int32_t y =
        vOff + visual->GetTextTop() + visual->GetOffsetY() + visual->GetY() + visual->GetAnimFrameOffsetY();
    // Includes the current animation frame's offset, so the label moves with the picture. The
    // text's left edge is left out because the scroll limits start from the same point: with a
    // base of 154, a text left of 10 draws at 164 and clip edges of 20 and 120 become 174 and 274.
    const int32_t base = hOff + visual->GetOffsetX() + visual->GetX() + visual->GetAnimFrameOffsetX();
    if (m_scrolling) {
        font->DrawStringScrolling(text.c_str(), base + visual->GetTextLeft(), y, anchor, visual->GetClock(),
                                  base + visual->GetClipLeft(), base + visual->GetClipRight(), 255, 0,
                                  CFont::kWholeText, nullptr);
    } else {
        font->DrawString(text.c_str(), base + visual->GetTextLeft(), y, anchor, 255, 0, CFont::kWholeText, nullptr,
                         false);
    }
    font->SetOutline(savedOutline);
    font->SetPalette(0);
    font->SetColor(savedColour);
}
