#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuSprites.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <memory>
#include <string>

// The record of a slider, in stream order.
struct CTemplateMenuSlider {
    CComponentMenuFonts fonts;
    CComponentMenuSprites sprites;
    vantor::core::stringc labelKey;
    int32_t layoutFrame = 0;
    int32_t barModule = 0;
    int32_t knobModule = 0;
    int32_t labelModule = 0;
    int32_t barAnim = 0;
    int32_t knobAnim = 0;
    int32_t knobPressedAnim = 0;
    // Kept, not played.
    vantor::core::stringc soundName;
    vantor::core::stringc script;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool visible = true;
    bool enabled = true;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuSlider;
        return RecordFields<&T::fonts, &T::sprites, &T::labelKey, &T::layoutFrame, &T::barModule, &T::knobModule,
                            &T::labelModule, &T::barAnim, &T::knobAnim, &T::knobPressedAnim, &T::soundName,
                            &T::script, &T::minValue, &T::maxValue, &T::visible, &T::enabled, &T::id,
                            &T::parentId>();
    }
};

// A knob dragged along a bar picks a value between a minimum and a maximum; horizontal unless the bar is
// taller than wide. The base visual is the bar, a second owned visual the knob. Moving the knob runs the
// "Obj%d_OnSlide" hook; scripts set the value with the "SetValue" command, whose value word holds the
// float's bits.
class CMenuSlider : public IMenuObject {
public:
    static constexpr int32_t kKind = 4109;

    explicit CMenuSlider(int32_t kind = kKind);
    // The copy owns its own knob visual.
    CMenuSlider(const CMenuSlider& other);
    ~CMenuSlider() override;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnCommand(const std::string& command, int value) override;
    // White when enabled, black when disabled.
    void SetEnabled(bool enabled) override;

    void ApplyTemplate(const CTemplateMenuSlider& record);
    // The minimum when the range or the bar's free length is empty.
    float GetValue() const;
    // Unclamped and silent; the knob stays where it is when the range or the bar's free length is empty.
    void SetValue(float value);

    CMenuSpriteAnim* GetKnob() const { return m_knob.get(); }
    bool IsVertical() const { return m_vertical; }
    bool IsDragging() const { return m_dragging; }

private:
    // Along the slider's axis, in the layout's 16-bit coordinates.
    struct Axis {
        int32_t barStart = 0;
        int32_t barEnd = 0;
        int32_t knobSize = 0;
        int32_t knobPos = 0;
    };
    Axis GetAxis() const;
    bool IsOnBarOrKnob(int32_t px, int32_t py) const;
    void MoveKnobTo(int32_t x, int32_t y);
    void Rest();

    int32_t m_fontId = 0;
    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    std::string m_labelKey;
    int32_t m_layoutFrame = 0;
    int32_t m_barModule = 0;
    int32_t m_knobModule = 0;
    int32_t m_labelModule = 0;
    std::string m_soundName;
    bool m_dragging = false;
    bool m_vertical = false;
    int32_t m_barAnim = 0;
    int32_t m_knobAnim = 0;
    int32_t m_knobPressedAnim = 0;
    float m_minValue = 0.0f;
    float m_maxValue = 1.0f;
    std::unique_ptr<CMenuSpriteAnim> m_knob;
    int32_t m_labelId = -1;
    int16_t m_labelX = 0;
    int16_t m_labelY = 0;
};
