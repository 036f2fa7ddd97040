#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentMenuColor.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuSprites.h"

#include "vantor/core/stringc.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The record of a text box, in stream order.
struct CTemplateMenuTextBox {
    CComponentMenuFonts fonts;
    CComponentMenuSprites sprites;
    CComponentMenuColor colour;
    int32_t vAlign = 0;
    int32_t hAlign = 0;
    vantor::core::stringc textKey;
    int32_t layoutFrame = 0;
    int32_t topLeftModule = 0;
    int32_t bottomRightModule = 0;
    bool dragX = false;
    bool dragY = false;
    float speedX = 0.0f;
    float speedY = 0.0f;
    bool reserved1 = false;
    bool reserved2 = false;
    int32_t startX = 0;
    int32_t startY = 0;
    // Bytes of the run-time text, without the terminator; 0 or less: no run-time text.
    int32_t maxTextLength = 0;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuTextBox;
        return RecordFields<&T::fonts, &T::sprites, &T::colour, &T::vAlign, &T::hAlign, &T::textKey, &T::layoutFrame,
                            &T::topLeftModule, &T::bottomRightModule, &T::dragX, &T::dragY, &T::speedX, &T::speedY,
                            &T::reserved1, &T::reserved2, &T::startX, &T::startY, &T::maxTextLength, &T::id,
                            &T::parentId>();
    }
};

// A block of text wrapped to a rectangle of the layout and clipped to it. The text drifts at a constant
// speed and comes round again once it has left the box; a finger drags it along the axes the record
// allows. The text comes from the string table or from a run-time text of bounded length.
class CMenuTextBox : public IMenuObject {
public:
    static constexpr int32_t kKind = 31009;
    // Wrapping keeps this margin inside the box's width.
    static constexpr int32_t kWrapMargin = 10;
    // The longest run-time text a record may ask room for: a length beyond it comes from a damaged file (one asked
    // for 1.3 GB) and the box gets no buffer, as with a length of 0.
    static constexpr int32_t kMaxRunTimeTextLength = 65536;

    explicit CMenuTextBox(int32_t kind = kKind);
    CMenuTextBox(const CMenuTextBox& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnCommand(const std::string& command, int value) override;

    virtual void ApplyTemplate(const CTemplateMenuTextBox& record);
    virtual void SetStringId(int32_t id);
    // Keeps at most the record's maximum length of bytes; nothing without a run-time text.
    virtual void SetText(const char* text);

    // Where the text is anchored: the box's aligned point moved by the visual's place.
    int32_t TextX() const;
    int32_t TextY() const;
    int TextAnchor() const;

    // The text Draw shows: the run-time text, the string table's, or null.
    const char* GetShownText() const;
    int32_t GetStringId() const { return m_stringId; }
    bool IsShowingRunTimeText() const { return m_useTextBuffer; }
    float GetScrollX() const { return m_scrollX; }
    float GetScrollY() const { return m_scrollY; }
    const std::string& GetWrappedText() const { return m_wrapped; }
    int32_t GetBoxX() const { return m_boxX; }
    int32_t GetBoxY() const { return m_boxY; }
    int32_t GetBoxWidth() const { return m_boxW; }
    int32_t GetBoxHeight() const { return m_boxH; }

protected:
    // For variants that roll their own column of text.
    bool IsResolved() const { return m_resolved != 0; }
    bool IsDragging() const { return m_dragging; }
    int32_t GetFontId() const { return m_fontId; }
    float GetSpeedY() const { return m_speedY; }
    int32_t GetStartY() const { return m_startY; }
    void SetScrollY(float scrollY) { m_scrollY = scrollY; }

private:
    // Adds a drag from the last point along the allowed axes.
    void DragBy(float x, float y);

    int32_t m_fontId = 0;
    int32_t m_layoutSpriteId = 0;
    int32_t m_secondSpriteId = 0;
    std::string m_textKey;
    int32_t m_layoutFrame = 0;
    int32_t m_topLeftModule = 0;
    int32_t m_bottomRightModule = 0;
    bool m_dragX = false;
    bool m_dragY = false;
    float m_speedX = 0.0f;
    float m_speedY = 0.0f;
    bool m_reserved1 = false;
    bool m_reserved2 = false;
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    int32_t m_vAlign = 0;
    int32_t m_hAlign = 0;
    int32_t m_maxTextLength = 0;
    int32_t m_stringId = -1;
    // Made by PostLoad with room for the maximum length and the terminator; empty without a run-time text.
    std::vector<char> m_textBuffer;
    bool m_useTextBuffer = false;
    int32_t m_resolved = 0;
    int16_t m_touchLeft = 0;
    int16_t m_touchTop = 0;
    int16_t m_touchRight = 0;
    int16_t m_touchBottom = 0;
    int16_t m_boxX = 0;
    int16_t m_boxY = 0;
    int16_t m_boxW = 0;
    int16_t m_boxH = 0;
    float m_pressX = 0.0f;
    float m_pressY = 0.0f;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    bool m_dragging = false;
    std::array<uint8_t, 4> m_colour1{};
    std::array<uint8_t, 4> m_colour2{};
    bool m_gradient = false;
    // This box's own text as last wrapped by Draw; its size drives the wrap-around of the drift.
    std::string m_wrapped;
};
