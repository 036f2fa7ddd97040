#pragma once

#include "HUD/CSprite.h"
#include "Menu/CMenuContainer.h"
#include "Menu/IMenuChildOrigin.h"
#include "Objects/Records/CComponentMenuSlide.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CFont;

// The record of a slide, in stream order: the slide data (its four frames and texts), then id and parent.
struct CTemplateMenuSlide {
    CComponentMenuSlide slide;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuSlide;
        return RecordFields<&T::slide, &T::id, &T::parentId>();
    }
};

// One text of a slide: placed by frame-modules of the slide's frame, from the string table or given.
struct SMenuSlideText {
    int32_t x = 0;
    int32_t y = 0;
    int32_t font = 0;
    // -1: the text below is shown.
    int32_t stringId = -1;
    std::string text;
    uint32_t alignment = 0;
    bool visible = true;
    bool gradient = false;
    bool outline = false;
    float scale = 1.0f;
    int32_t boxWidth = 0;
    int32_t boxLeft = 0;
    int32_t boxRight = 0;
    std::array<uint8_t, 4> colour = {255, 255, 255, 255};
    std::array<uint8_t, 4> secondColour = {255, 255, 255, 255};
    std::array<uint8_t, 4> outlineColour = {0, 0, 0, 255};
};

// A tinted frame painted over the slide in its own blend mode.
struct SMenuSlideColorFrame {
    int32_t frame = 0;
    std::array<uint8_t, 4> colour = {255, 255, 255, 255};
    int32_t blendMode = 0;
    int32_t x = 0;
    int32_t y = 0;
};

struct SMenuSlideIcon {
    int32_t x = 0;
    int32_t y = 0;
    int32_t frame = 0;
    std::array<uint8_t, 4> colour = {255, 255, 255, 255};
};

// One page of a slide show: a frame chosen by selection and disablement, tinted frames, icons, texts, an
// overlay for disabled slides and child widgets that move and fade with it. A slide record is a prototype
// that its slide show copies into the slides it shows; scripts build slides too.
//
// Text, icon and colour-frame indices come from scripts: an index outside its list changes nothing and
// reads as nothing.
class CMenuSlide : public CMenuContainer, public IMenuChildOrigin {
public:
    static constexpr int32_t kKind = 118;
    // The alpha of a slide drawn by a disabled slide show.
    static constexpr uint8_t kDisabledShowAlpha = 80;

    explicit CMenuSlide(int32_t kind = kKind);
    CMenuSlide(const CMenuSlide& other) = default;

    bool Load(CDataStream& stream) override;
    // Takes its visual from the parent slide show, then adds the record's texts.
    void PostLoad() override;
    void Update(int dtMs) override;
    // The slide's own visible flag: a hidden slide takes no room, no hits and is not drawn.
    void SetVisible(bool visible) override { m_slideVisible = visible; }

    void ApplyTemplate(const CTemplateMenuSlide& record);

    // Copies the visual prototype, takes the four frames, their size, touch rectangle and paint offset.
    void Setup(const CMenuSpriteAnim* visualPrototype, int32_t frame, int32_t selectedFrame, int32_t disabledFrame,
               int32_t disabledSelectedFrame);
    // Draws the slide inside the current clip rectangle; dimmed when the slide show is disabled.
    void DrawSlide(bool showEnabled);

    // The frame's top-left lands at (x, y).
    void SetPosition(float x, float y);
    bool HitTest(float px, float py) const;

    int32_t AddText(int32_t stringId, int32_t module, int32_t font, int32_t vAlign, int32_t hAlign, float scale,
                    int32_t boxWidth);
    int32_t AddCustomText(const std::string& text, int32_t module, int32_t font, int32_t vAlign, int32_t hAlign,
                          float scale, int32_t boxWidth);
    // A text whose box runs from the left of module1 to the left of module2.
    int32_t AddTextBox(int32_t stringId, int32_t module, int32_t module1, int32_t module2, int32_t font,
                       int32_t vAlign, int32_t hAlign, float scale);
    int32_t AddCustomTextBox(const std::string& text, int32_t module, int32_t module1, int32_t module2, int32_t font,
                             int32_t vAlign, int32_t hAlign, float scale);
    void SetTextStringId(int32_t index, int32_t stringId);
    void SetTextCustom(int32_t index, const std::string& text);
    // Replaces the text only: a text with a string id keeps showing the string table's text.
    void SetTextString(int32_t index, const std::string& text);
    void SetTextColor(int32_t index, const std::array<uint8_t, 4>& colour);
    void SetTextSecondColor(int32_t index, const std::array<uint8_t, 4>& colour);
    void SetTextTwoColour(int32_t index, bool gradient);
    void SetTextOutline(int32_t index, bool outline, const std::array<uint8_t, 4>& colour);
    void SetTextVisible(int32_t index, bool visible);
    void SetTextAlignment(int32_t index, int32_t vAlign, int32_t hAlign);
    void SetTextScale(int32_t index, float scale);
    // -1 for an index outside the texts.
    int32_t GetTextStringId(int32_t index) const;
    std::string GetTextCustom(int32_t index) const;
    // Removes every text of that string id, the others keeping their order.
    void RemoveTextsByStringId(int32_t stringId);
    void AddColorFrame(int32_t frame, const std::array<uint8_t, 4>& colour, int32_t blendMode, int32_t module);
    void SetColorFrameColor(int32_t index, const std::array<uint8_t, 4>& colour);
    void AddIcon(int32_t frame, int32_t module, const std::array<uint8_t, 4>& colour);
    void SetIconColor(int32_t index, const std::array<uint8_t, 4>& colour);
    void SetIconFrame(int32_t index, int32_t frame);
    // The menu font of the text (the override is not consulted); null outside the texts.
    CFont* GetTextFont(int32_t index) const;
    // The box limits of the text; both 0 outside the texts.
    void GetTextBoxLimits(int32_t index, int32_t& left, int32_t& right) const;
    // The width of the text's box (from its place to the box's right); 0 outside the texts or without a box.
    int32_t GetTextBoxWidth(int32_t index) const;
    // The text wrapped into the box's width with the font it is drawn in becomes the text's own. False,
    // changing nothing, when the box has no width or there is no font to measure with.
    bool FitTextToBox(int32_t index, const std::string& text);
    // The font the text is drawn in: the slide's override, else its menu font; null outside the texts.
    CFont* GetDrawFont(int32_t index) const;

    // The first child with that widget id, or -1.
    int32_t IndexOfChildById(int32_t id) const;
    // Null outside the children.
    IMenuObject* GetChildAt(int32_t index) const;
    // Font flags: vAlign 0, 1, 2 -> 16, 32, 64; hAlign 0, 1, 2 -> 1, 2, 4; other values add nothing.
    static uint32_t AlignmentFlags(int32_t vAlign, int32_t hAlign);

    float GetChildOriginX() const override { return m_x; }
    float GetChildOriginY() const override { return m_y; }
    uint8_t GetChildAlpha() const override { return m_alpha; }

    void SetSlideId(int32_t id) { m_slideId = id; }
    int32_t GetSlideId() const { return m_slideId; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetTouchRect(const SSpriteRect& rect) { m_touchRect = rect; }
    void SetSize(int32_t width, int32_t height) {
        m_width = width;
        m_height = height;
    }
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    void SetDisabled(bool disabled) { m_disabled = disabled; }
    bool IsDisabled() const { return m_disabled; }
    bool IsSlideVisible() const { return m_slideVisible; }
    void SetPressed(bool pressed) { m_pressed = pressed; }
    bool IsPressed() const { return m_pressed; }
    void SetConfirmed() { m_confirmed = true; }
    bool IsConfirmed() const { return m_confirmed; }
    void SetAlpha(uint8_t alpha) { m_alpha = alpha; }
    uint8_t GetAlpha() const { return m_alpha; }
    void SetOverlayFrames(int32_t overlayFrame, int32_t overlaySelectedFrame) {
        m_overlayFrame = overlayFrame;
        m_overlaySelectedFrame = overlaySelectedFrame;
    }
    void SetScrollingTexts(bool scrolling) { m_scrollingTexts = scrolling; }
    void SetPressedAnim(int32_t anim) { m_pressedAnim = anim; }
    int32_t GetPressedAnim() const { return m_pressedAnim; }
    // Null gives every text its own menu font back.
    void SetFontOverride(CFont* font) { m_fontOverride = font; }
    CFont* GetFontOverride() const { return m_fontOverride; }
    const std::vector<SMenuSlideText>& GetTexts() const { return m_texts; }
    const std::vector<SMenuSlideColorFrame>& GetColorFrames() const { return m_colourFrames; }
    const std::vector<SMenuSlideIcon>& GetIcons() const { return m_icons; }
    const CTemplateMenuSlide& GetTemplate() const { return m_template; }

private:
    // The text at the index, or null when the index lies outside the texts.
    SMenuSlideText* TextAt(int32_t index);
    const SMenuSlideText* TextAt(int32_t index) const;
    // The top-left of a frame-module of the slide's frame in the layout sprite; (0, 0) without one.
    void ModuleTopLeft(int32_t module, bool scaled, int32_t& x, int32_t& y) const;
    int32_t AppendText(int32_t stringId, const std::string& text, int32_t module, int32_t font, int32_t vAlign,
                       int32_t hAlign, float scale);
    // Whether the selected slide's visual still plays its animation.
    bool VisualIsAnimating() const;
    void DrawTexts(int alpha);

    int32_t m_slideId = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_selected = false;
    bool m_disabled = false;
    bool m_slideVisible = true;
    bool m_pressed = false;
    bool m_confirmed = false;
    float m_paintOffsetX = 0.0f;
    float m_paintOffsetY = 0.0f;
    SSpriteRect m_touchRect;
    CSprite* m_sprite = nullptr;
    int32_t m_frame = 0;
    int32_t m_selectedFrame = 0;
    int32_t m_disabledFrame = 0;
    int32_t m_disabledSelectedFrame = 0;
    int32_t m_overlayFrame = -1;
    int32_t m_overlaySelectedFrame = -1;
    int32_t m_pressedAnim = -1;
    std::vector<SMenuSlideText> m_texts;
    std::vector<SMenuSlideColorFrame> m_colourFrames;
    std::vector<SMenuSlideIcon> m_icons;
    uint8_t m_alpha = 255;
    bool m_scrollingTexts = false;
    CFont* m_fontOverride = nullptr;
    CTemplateMenuSlide m_template;
};
