#pragma once

#include "Menu/IMenuObject.h"
#include "Menu/MenuTemplate.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuMultiOptionTexts.h"
#include "Objects/Records/CComponentMenuSprites.h"

#include "vantor/core/stringc.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The record of an animated button, in stream order.
struct CTemplateMenuAnimatedButton {
    CComponentMenuFonts fonts;
    CComponentMenuSprites sprites;
    CComponentMenuMultiOptionTexts options;
    int32_t vAlign = 0;
    int32_t hAlign = 0;
    vantor::core::stringc clickSound;
    vantor::core::stringc script;
    int32_t reserved = 0;
    bool reservedFlag = false;
    bool visible = false;
    bool enabled = false;
    bool slideIn = false;
    bool scrolling = false;
    bool gradient = false;
    bool outline = false;
    bool reservedFlag2 = false;
    bool dimWhenDisabled = false;
    vantor::core::stringc textKey;
    int32_t layoutFrame = 0;
    int32_t layoutModule = 0;
    int32_t enterAnim = 0;
    int32_t idleAnim = 0;
    int32_t activeAnim = 0;
    int32_t pressedAnim = 0;
    int32_t exitAnim = 0;
    int32_t highlightFrame = -1;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuAnimatedButton;
        return RecordFields<&T::fonts, &T::sprites, &T::options, &T::vAlign, &T::hAlign, &T::clickSound, &T::script,
                            &T::reserved, &T::reservedFlag, &T::visible, &T::enabled, &T::slideIn, &T::scrolling,
                            &T::gradient, &T::outline, &T::reservedFlag2, &T::dimWhenDisabled, &T::textKey,
                            &T::layoutFrame, &T::layoutModule, &T::enterAnim, &T::idleAnim, &T::activeAnim,
                            &T::pressedAnim, &T::exitAnim, &T::highlightFrame, &T::id, &T::parentId>();
    }
};

// The menus' main interactive widget: a sprite animation per state, touches inside its layout's touch
// rectangle, a click sound, script hooks named after its id ("Obj%d_OnClick", "Obj%d_OnState..."), a
// label from the string table (or a list of option texts cycled by clicks, or a custom text) and extra
// frames drawn over it. A press plays the pressed animation; the click hook runs when it ends, and the
// menus take no touches meanwhile.
class CMenuAnimatedButton : public IMenuObject {
public:
    static constexpr int32_t kKind = 3004;

    enum EState : int32_t {
        kHidden = 0,
        kEnter = 1,
        kIdle = 2,
        kActive = 3,
        kPressed = 4,
        kExit = 5,
        kStatic = 6,
    };

    // A frame drawn over the button, in the parent's additive pass or at once.
    struct MenuFrame {
        int32_t frame = 0;
        bool additive = false;
    };

    explicit CMenuAnimatedButton(int32_t kind = kKind);
    // Every field copied; the hooks are looked up again (the prototype's functions: the id is the same).
    CMenuAnimatedButton(const CMenuAnimatedButton& other);
    ~CMenuAnimatedButton() override = default;

    bool Load(CDataStream& stream) override;
    // Resolves the label's string id; with both sprites, sets up the visual, the sound and the flags and
    // enters Enter; without them the button stays Static (drawn, untouchable).
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchCancelled() override;
    // "SetSprite ", "SetAllAnimationsId ", "SetStringId ", "SetString ", "SetEnabled ", "SetHighlighted ",
    // "SetFullBrightness"; the first verb the text starts with acts.
    void OnCommand(const std::string& command, int value) override;
    // Turning on, or off when the button dims, sets the visual's colour white or grey.
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void ApplyTemplate(const CTemplateMenuAnimatedButton& record);
    void SetDimmed(bool dimmed);
    // The parameter's flag greys the button out (SetDimmed); it stays enabled.
    void SetKindParameter(const SMenuKindParameter& parameter) override { SetDimmed(parameter.flag); }

    // Runs the state's hook and animation; entering Pressed marks the button as the manager's pressed
    // button, leaving it clears that mark.
    void SetState(int32_t state);
    void SetStringId(int32_t id) { m_stringId = id; }
    // Colours are bytes R, G, B, A.
    void SetTextColour(std::array<uint8_t, 4> colour) { m_textColour = colour; }
    void SetOutlineColour(std::array<uint8_t, 4> colour) { m_outlineColour = colour; }
    // Replaces the entry at index; an index at or past the end appends.
    void SetExtraFrame(size_t index, int32_t frame, bool additive);
    void AppendExtraFrame(int32_t frame, bool additive) { m_extraFrames.push_back({frame, additive}); }
    // The option whose string id that is; the first when none is.
    void SelectOption(int32_t stringId);
    // The option at index modulo the number of options, the remainder keeping the index's sign (the label
    // reads it normalised); a button without options is left as it is.
    void SetOptionIndex(int32_t index);
    // Selects the option at index modulo the option count; nothing without options.
    void SelectOptionAt(int32_t index);
    // The next option, wrapping to the first after the last; nothing without options.
    void SelectNextOption() { SelectOptionAt(m_optionIndex + 1); }
    // The selected option's string id; -1 without options or while the index lies outside them.
    int32_t GetSelectedOptionId() const;
    void SetCustomText(const std::string& text) { m_customText = text; }
    void SetAllAnimations(int32_t anim);
    void SetStateAnimations(int32_t enter, int32_t idle, int32_t active, int32_t pressed, int32_t exit);
    // Every state shows the one frame (animation) of the sprite; -1 shows none, leaving the layout's module
    // (a tab row marks its selected tab so).
    void SetStateFrames(int32_t frame) { SetAllAnimations(frame); }

    // The string id the label shows: the button's own, else the selected option's; -1 for none.
    int32_t GetLabelStringId() const;
    // The text the label shows: the custom text, else the string table's; empty for none.
    std::string GetLabelText() const;

    int32_t GetState() const { return m_state; }
    int32_t GetStringId() const { return m_stringId; }
    int32_t GetFontId() const { return m_fontId; }
    int32_t GetOptionIndex() const { return m_optionIndex; }
    const std::vector<int32_t>& GetOptionIds() const { return m_optionIds; }
    const std::vector<MenuFrame>& GetExtraFrames() const { return m_extraFrames; }
    int32_t GetStateAnimation(int32_t state) const;
    int32_t GetClickSound() const { return m_clickSound; }
    std::array<uint8_t, 4> GetTextColour() const { return m_textColour; }
    std::array<uint8_t, 4> GetOutlineColour() const { return m_outlineColour; }
    const std::string& GetCustomText() const { return m_customText; }

private:
    // Where the touch point falls inside the visual's touch rectangle (all sides inclusive).
    bool IsInside(float x, float y) const;
    bool TakesTouches() const;
    void DrawLabel();
    // Hands a frame to the parent's additive pass; nothing without a parent.
    void AddAdditiveFrame(int32_t frame, int32_t x, int32_t y);
    void LookUpHooks();

    bool m_initVisible = false;
    bool m_initEnabled = false;
    int32_t m_fontId = 0;
    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    int32_t m_vAlign = 0;
    int32_t m_hAlign = 0;
    std::string m_textKey;
    std::string m_soundName;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    // Enter, idle, active, pressed, exit.
    std::array<int32_t, 5> m_stateAnim{};
    int32_t m_highlightFrame = -1;
    int32_t m_stringId = -1;
    int32_t m_state = kHidden;
    int32_t m_nextState = kHidden;
    // OnClick, OnStateEnter, OnStateIdle, OnStateActive, OnStatePressed, OnStateExit.
    std::array<ScriptRef, 6> m_hooks{};
    int32_t m_clickSound = -1;
    std::vector<int32_t> m_optionIds;
    int32_t m_optionIndex = 0;
    bool m_slideIn = false;
    bool m_pressedInside = false;
    bool m_scrolling = false;
    bool m_gradient = false;
    bool m_outline = false;
    bool m_reserved = false;
    bool m_dimWhenDisabled = false;
    std::array<uint8_t, 4> m_textColour{};
    std::array<uint8_t, 4> m_outlineColour{};
    std::vector<MenuFrame> m_extraFrames;
    std::string m_customText;
};
