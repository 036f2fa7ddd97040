#pragma once

#include "Menu/IMenuObject.h"
#include "Menu/MenuTemplate.h"
#include "Objects/Records/CComponentMenuColor.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuSprites.h"

#include "vantor/core/stringc.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The record of a menu text, in stream order.
struct CTemplateMenuText {
    CComponentMenuFonts fonts;
    CComponentMenuSprites sprites;
    CComponentMenuColor colour;
    int32_t vAlign = 0;
    int32_t hAlign = 0;
    vantor::core::stringc textKey;
    int32_t valueSource = 0;
    int32_t layoutFrame = 0;
    int32_t textModule = 0;
    int32_t scrollStartModule = -1;
    int32_t scrollEndModule = -1;
    bool scrolling = false;
    float scrollSpeed = 0.0f;
    int32_t wrapWidth = -1;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuText;
        return RecordFields<&T::fonts, &T::sprites, &T::colour, &T::vAlign, &T::hAlign, &T::textKey, &T::valueSource,
                            &T::layoutFrame, &T::textModule, &T::scrollStartModule, &T::scrollEndModule, &T::scrolling,
                            &T::scrollSpeed, &T::wrapWidth, &T::id, &T::parentId>();
    }
};

// A text of the menus, placed in a rectangle of its layout sprite. What it shows, first present wins: the
// formatted text, the custom text, the string table's text of its string id. A value source keeps the
// custom text at the player's weapon-upgrade credits (1) or coin balance (2).
class CMenuText : public IMenuObject {
public:
    static constexpr int32_t kKind = 31013;
    static constexpr int32_t kSourceCredits = 1;
    static constexpr int32_t kSourceCoins = 2;
    // The wrapped text's buffer: a longer text is cut.
    static constexpr size_t kWrapCapacity = 2048;

    explicit CMenuText(int32_t kind = kKind);
    CMenuText(const CMenuText& other) = default;
    ~CMenuText() override = default;

    bool Load(CDataStream& stream) override;
    // Resolves the string id and the text rectangle (and scroll limits) from the layout; enables the text.
    void PostLoad() override;
    // Follows a slide parent and refreshes a value source.
    void Update(int dtMs) override;
    void Draw() override;
    // "SetStringId " and "SetString " (both empty the custom text), "SetText ".
    void OnCommand(const std::string& command, int value) override;
    void ApplyTemplate(const CTemplateMenuText& record);

    // Keeps the custom text.
    void SetStringId(int32_t id) { m_stringId = id; }
    void SetText(const std::string& text) { m_customText = text; }
    // Colours are bytes R, G, B, A; the gradient colour shows only while the gradient is on.
    void SetTextColour(std::array<uint8_t, 4> colour) { m_textColour = colour; }
    void SetGradientColour(std::array<uint8_t, 4> colour) { m_gradientColour = colour; }
    // The custom text, else the string table's text, with each "%s" replaced by the next argument in one
    // pass from left to right: an argument holding "%s" goes in as it stands, and markers without an
    // argument stay. Nothing changes without a source text.
    void FormatText(const std::vector<std::string>& args);
    // The formatted text, else the custom text, else the string table's; none without either.
    std::optional<std::string> GetDisplayText() const;

    int32_t GetStringId() const { return m_stringId; }
    const std::string& GetCustomText() const { return m_customText; }
    const std::string& GetFormattedText() const { return m_formattedText; }
    bool IsScrolling() const { return m_scrolling; }
    std::array<uint8_t, 4> GetTextColour() const { return m_textColour; }
    std::array<uint8_t, 4> GetGradientColour() const { return m_gradientColour; }
    // The colour the font is given: the text colour faded by a slide, or the font's menu colour when the
    // result is fully transparent.
    std::array<uint8_t, 4> GetDrawColour() const;
    void SetSlideAlpha(uint8_t alpha) { m_slideAlpha = alpha; }

private:
    // The source's current value; none for a widget without a source.
    std::optional<int32_t> ReadSource() const;

    int32_t m_fontId = 0;
    int32_t m_layoutSpriteId = 0;
    int32_t m_secondSpriteId = 0;
    std::string m_textKey;
    int32_t m_layoutFrame = 0;
    int32_t m_textModule = 0;
    int32_t m_scrollStartModule = -1;
    int32_t m_scrollEndModule = -1;
    int32_t m_vAlign = 0;
    int32_t m_hAlign = 0;
    int32_t m_wrapWidth = -1;
    int32_t m_valueSource = 0;
    std::optional<int32_t> m_lastValue;
    int32_t m_stringId = -1;
    std::string m_customText;
    std::string m_formattedText;
    bool m_resolved = false;
    int32_t m_textX = 0;
    int32_t m_textY = 0;
    int32_t m_textW = 0;
    int32_t m_textH = 0;
    int32_t m_scrollLeft = 0;
    int32_t m_scrollRight = 0;
    int32_t m_slideX = 0;
    int32_t m_slideY = 0;
    uint8_t m_slideAlpha = 255;
    int64_t m_clock = 0;
    float m_scrollSpeed = 0.0f;
    std::array<uint8_t, 4> m_textColour{};
    std::array<uint8_t, 4> m_gradientColour{};
    bool m_gradient = false;
    bool m_scrolling = false;
};
