#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentMenuColor.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuMultiOptionTexts.h"
#include "Objects/Records/CComponentMenuSprites.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The record of a news ticker, in stream order. Its option texts are read and not used.
struct CTemplateMenuMultiTextScrollable {
    CComponentMenuFonts fonts;
    CComponentMenuSprites sprites;
    CComponentMenuMultiOptionTexts options;
    CComponentMenuColor colour;
    int32_t vAlign = 0;
    int32_t hAlign = 0;
    int32_t layoutFrame = 0;
    int32_t layoutModule = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    // 480-unit pixels per millisecond; negative moves the text left.
    float speed = 0.0f;
    bool enabled = false;
    // Room of the fixed text in characters; 0: no fixed text.
    int32_t bufferLength = 0;
    int32_t reserved3 = 0;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuMultiTextScrollable;
        return RecordFields<&T::fonts, &T::sprites, &T::options, &T::colour, &T::vAlign, &T::hAlign, &T::layoutFrame,
                            &T::layoutModule, &T::reserved1, &T::reserved2, &T::speed, &T::enabled,
                            &T::bufferLength, &T::reserved3, &T::id, &T::parentId>();
    }
};

// A one-line news ticker: the multiplayer manager's current information message moves from the right
// end of a band to its left end, clipped to the band; once it and a gap of six blanks have left, the
// ticker pauses 2000 ms and starts another message. "SetText " replaces the messages by one fixed text.
// Every ticker runs on one shared clock and one shared speed.
class CMenuMultiTextScrollable : public IMenuObject {
public:
    static constexpr int32_t kKind = 6009;
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kScrolling = 1;
    static constexpr int32_t kPausing = 2;
    static constexpr int64_t kPauseMs = 2000;
    // Blanks of gap after a message before it counts as gone.
    static constexpr int kGapBlanks = 6;

    explicit CMenuMultiTextScrollable(int32_t kind = kKind);
    CMenuMultiTextScrollable(const CMenuMultiTextScrollable& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnCommand(const std::string& command, int value) override;

    void ApplyTemplate(const CTemplateMenuMultiTextScrollable& record);

    // The clock and speed shared by all tickers back at zero (tests start from a known state).
    static void ResetShared();
    static int64_t GetSharedClock() { return s_clockMs; }
    static float GetSharedSpeed() { return s_speed; }

    int32_t GetState() const { return m_state; }
    // The fixed text, or null before a "SetText " reached a ticker with room for one.
    const char* GetFixedText() const { return m_hasFixedText ? m_buffer.data() : nullptr; }

private:
    void StartPause();

    static inline int64_t s_clockMs = 0;
    static inline float s_speed = 0.0f;

    int32_t m_fontId = 0;
    int32_t m_layoutSpriteId = 0;
    int32_t m_secondSpriteId = 0;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    int32_t m_reserved1 = -1;
    int32_t m_reserved2 = -1;
    int32_t m_vAlign = 0;
    int32_t m_hAlign = 0;
    int32_t m_bufferLength = 0;
    int32_t m_reserved3 = 0;
    // bufferLength + 1 characters once loaded; empty without room for a fixed text.
    std::vector<char> m_buffer;
    bool m_hasFixedText = false;
    int32_t m_state = kIdle;
    int32_t m_bandX = 0;
    int32_t m_bandY = 0;
    int32_t m_bandWidth = 0;
    int32_t m_bandHeight = 0;
    int32_t m_bandLeft = 0;
    int32_t m_bandRight = 0;
    std::array<uint8_t, 4> m_textColour{};
    std::array<uint8_t, 4> m_gradientColour{};
    bool m_gradient = false;
};
