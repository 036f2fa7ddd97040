#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuSprites.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <string>

// The record of a switch, in stream order. Fonts: the label's, the "on" text's and the "off" text's.
struct CTemplateMenuSwitch {
    CComponentMenuFonts fonts;
    CComponentMenuSprites sprites;
    vantor::core::stringc soundName;
    vantor::core::stringc script;
    bool on = false;
    bool slideIn = false;
    vantor::core::stringc labelKey;
    vantor::core::stringc onKey;
    vantor::core::stringc offKey;
    int32_t layoutFrame = 0;
    int32_t switchModule = 0;
    int32_t labelModule = 0;
    int32_t onAnim = 0;
    int32_t onPressedAnim = 0;
    int32_t offAnim = 0;
    int32_t offPressedAnim = 0;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuSwitch;
        return RecordFields<&T::fonts, &T::sprites, &T::soundName, &T::script, &T::on, &T::slideIn, &T::labelKey,
                            &T::onKey, &T::offKey, &T::layoutFrame, &T::switchModule, &T::labelModule, &T::onAnim,
                            &T::onPressedAnim, &T::offAnim, &T::offPressedAnim, &T::id, &T::parentId>();
    }
};

// An on/off toggle: an animation per state (on or off, at rest or pressed), a label and an "on" or "off"
// text that travels with the animation frame. A tap toggles it, plays its sound and runs
// "Obj%d_OnSwitchOn" or "Obj%d_OnSwitchOff"; the "SwitchOn" and "SwitchOff" commands set it silently.
class CMenuSwitch : public IMenuObject {
public:
    static constexpr int32_t kKind = 31007;
    static constexpr int32_t kHidden = 0;
    static constexpr int32_t kRest = 1;
    static constexpr int32_t kPressed = 2;

    explicit CMenuSwitch(int32_t kind = kKind);
    CMenuSwitch(const CMenuSwitch& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnTouchCancelled() override;
    void OnCommand(const std::string& command, int value) override;
    // White when enabled, grey when disabled.
    void SetEnabled(bool enabled) override;

    virtual void ApplyTemplate(const CTemplateMenuSwitch& record);
    // No hook, no sound: the animation follows the new state without leaving rest or press.
    void SetOn(bool on);
    // The switch's two options are its texts, "on" first: the option whose text has that string id is
    // selected (silently, as SetOn); the first ("on") when neither has it.
    void SelectByKey(int32_t key);

    bool IsOn() const { return m_on; }
    int32_t GetState() const { return m_state; }

private:
    int32_t RestAnim() const { return m_on ? m_onAnim : m_offAnim; }
    int32_t PressedAnim() const { return m_on ? m_onPressedAnim : m_offPressedAnim; }
    bool TakesTouches() const;
    bool IsInside(float x, float y) const;
    void Rest();
    void Press();
    // Draws a text of the font with its menu colour (grey when disabled).
    void DrawText(int32_t fontId, int32_t stringId, int32_t x, int32_t y, int anchor) const;

    int32_t m_labelFont = 0;
    int32_t m_onFont = 0;
    int32_t m_offFont = 0;
    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    bool m_on = false;
    std::string m_soundName;
    std::string m_labelKey;
    std::string m_onKey;
    std::string m_offKey;
    int32_t m_layoutFrame = 0;
    int32_t m_switchModule = 0;
    int32_t m_labelModule = 0;
    int32_t m_onAnim = 0;
    int32_t m_onPressedAnim = 0;
    int32_t m_offAnim = 0;
    int32_t m_offPressedAnim = 0;
    int32_t m_sound = -1;
    int32_t m_labelId = -1;
    int32_t m_onTextId = -1;
    int32_t m_offTextId = -1;
    int32_t m_state = kHidden;
    int16_t m_labelDX = 0;
    int16_t m_labelDY = 0;
    int16_t m_onTextX = 0;
    int16_t m_onTextY = 0;
    int16_t m_offTextX = 0;
    int16_t m_offTextY = 0;
    bool m_slideIn = false;
    bool m_pressedInside = false;
};
