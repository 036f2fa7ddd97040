#pragma once

#include "Menu/CButtonList.h"

#include <cstdint>
#include <string>
#include <vector>

class CFont;
class CSprite;

// The level's message history (who said what during the mission) as coloured, word-wrapped text in a list
// scrolled by the shared scroll bar. The history is read once, when the log is built; the first draw measures
// the content and scrolls to its end. It needs a scroll bar whenever it is drawn.
class CMessageLogList : public CButtonList {
public:
    // One shown message: the speaker's name in its colour (fading to the line colour), then its lines.
    struct SLogMessage {
        std::string speaker;
        std::vector<std::string> lines;
        uint32_t colour = 0;
        uint32_t lineColour = 0xFFFFFFFFu;
    };
    // A wrapped text is kept to this many bytes, terminator included; longer ones are cut.
    static constexpr size_t kWrapCapacity = 512;

    CMessageLogList(CSprite* sprite, float scale, CFont* font, const Rect& rect);

    // Nothing while hidden or without a level: the bar, then the names and lines clipped to the list.
    void Paint(int32_t alpha) override;

    const std::vector<SLogMessage>& GetMessages() const { return m_messages; }
    CSprite* GetSprite() const { return m_sprite; }
    float GetScale() const { return m_scale; }

private:
    void BuildMessages();
    std::string WrapMessage(const char* text, int32_t width) const;

    CSprite* m_sprite = nullptr;
    CFont* m_font = nullptr;
    std::vector<SLogMessage> m_messages;
    float m_scale = 1.0f;
    int32_t m_lineGap = 0;
    int32_t m_messageGap = 0;
    int32_t m_speakerGap = 0;
    int32_t m_marginX = 0;
    int32_t m_marginY = 0;
    bool m_needsLayout = true;
};
