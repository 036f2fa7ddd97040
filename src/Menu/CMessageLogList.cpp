/*
 * Turns the level's dialogue history into wrapped, coloured messages and paints them as a scrolled
 * list. The constructor does all the reading and wrapping through BuildMessages, so Paint only
 * walks m_messages and history added later does not appear. Paint also measures the height as it
 * goes, and its first pass over a filled list uses that to size the scroll bar and move to the
 * end.
 */
#include "Menu/CMessageLogList.h"

#include "HUD/CFont.h"
#include "HUD/CSlider.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"

#include "bkf/DebugOutput.h"

#include <strings.h>

#include <cstring>

namespace {

constexpr int kLogTextAnchor = 1;

// The voice-only lines ("*reaction*", any case) say nothing in writing.
bool LogLineSaysNothing(const std::string& text) {
    // The whole text has to match, so a line that merely contains the marker among other words is
    // kept.
    return text.empty() || strcasecmp(text.c_str(), "*reaction*") == 0;
}

int32_t LogTextWidth(CFont& font, const char* text) {
    int width = 0;
    int height = 0;
    font.GetTextSize(text, width, height, nullptr);
    return width;
}

int32_t LogTextHeight(CFont& font, const char* text) {
    int width = 0;
    int height = 0;
    font.GetTextSize(text, width, height, nullptr);
    return height;
}

} // namespace

CMessageLogList::CMessageLogList(CSprite* sprite, float scale, CFont* font, const Rect& rect)
    : CButtonList(rect), m_sprite(sprite), m_font(font), m_scale(scale),
      m_lineGap(static_cast<int32_t>(4 * scale)), m_messageGap(static_cast<int32_t>(4 * scale)),
      m_speakerGap(static_cast<int32_t>(10 * scale)), m_marginX(static_cast<int32_t>(20 * scale)),
      m_marginY(static_cast<int32_t>(20 * scale)) {
    // Runs after the gaps and margins are set, because the wrap width is computed from them; a
    // scale of 1.5 gives margins of 30 and a speaker gap of 15.
    BuildMessages();
}

std::string CMessageLogList::WrapMessage(const char* text, int32_t width) const {
    // The unwrapped length is tested: 511 bytes fit beside the terminator, and 512 is the first
    // length reported.
    if (std::strlen(text) >= kWrapCapacity) {
        bkf::Printf("[menu] message log text of %zu bytes cut to %zu", std::strlen(text), kWrapCapacity - 1);
    }
    char wrapped[kWrapCapacity] = {};
    m_font->WrapText(text, wrapped, sizeof(wrapped), width, ' ');
    wrapped[kWrapCapacity - 1] = '\0';
    return wrapped;
}

void CMessageLogList::BuildMessages() {
    CLevel* level = GetLevel();
    ILevelHost* host = GetLevelHost();
    // Returning before the table is switched leaves the host's selection untouched, and the log
    // stays empty.
    if (level == nullptr || host == nullptr || m_font == nullptr) {
        return;
    }
    // The history holds ids of the level's texts, like the dialogue box that showed them.
    host->SelectTextTable(ILevelHost::kLevelTextTable);
    const int32_t viewWidth = m_touchRect.x1 - m_touchRect.x0;
    for (const CLevel::SDialogEntry& record : level->GetDialogHistory()) {
        SLogMessage message;
        bool kept = false;
        // The shorter of the two lists sets the count, so j is a valid index into both.
        const size_t count = std::min(record.textIds.size(), record.speakers.size());
        for (size_t j = 0; j < count; ++j) {
            message.speaker = record.speakers[j].name;
            const int32_t nameWidth = LogTextWidth(*m_font, message.speaker.c_str());
            // Text starts after the left margin, the name and the gap, and two margins stay free
            // on the right. With a view of 400, margins of 20, a name of 60 and a gap of 10, the
            // width is 270: the text runs from 90 to 360.
            const int32_t width = (viewWidth - 2 * m_marginX) - nameWidth - m_speakerGap - m_marginX;
            std::string text = WrapMessage(host->GetText(record.textIds[j]).c_str(), width);
            // Leading voice-only lines are dropped; once a line is kept the record shows whole.
            if (!kept && LogLineSaysNothing(text)) {
                continue;
            }
            message.lines.push_back(std::move(text));
            kept = true;
        }
        if (message.lines.empty()) {
            continue;
        }
        const CLevel::SSpeakerColor& colour = record.speakers[0].color;
        // Red goes into the lowest byte and alpha is always full: red 0x10, green 0x20 and blue
        // 0x30 give 0xFF302010.
        message.colour = 0xFF000000u | static_cast<uint32_t>(colour.red & 0xFF) |
                         (static_cast<uint32_t>(colour.green & 0xFF) << 8) |
                         (static_cast<uint32_t>(colour.blue & 0xFF) << 16);
        m_messages.push_back(std::move(message));
    }
    host->SelectTextTable(ILevelHost::kMainTextTable);
}

void CMessageLogList::Paint(int32_t alpha) {
    if (!IsEnabled() || GetLevel() == nullptr) {
        return;
    }
    CButtonList::Paint(alpha);
    if (m_messages.empty() || m_font == nullptr) {
        return;
    }
    // The font object is not the list's own, so its colours and gradient switch are put back at
    // the end.
    const uint32_t savedColour = m_font->GetColor();
    const uint32_t savedGradientColour = m_font->GetGradientColor();
    const uint8_t savedGradient = m_font->GetUseGradient();
    SetClipRectFrom(SClipRect{m_touchRect.x0, m_touchRect.y0, m_touchRect.x1, m_touchRect.y1});
    const int32_t scroll = GetScrollBar() != nullptr ? GetScrollBar()->GetSliderValue() : 0;
    const int32_t left = m_touchRect.x0;
    int32_t y = m_touchRect.y0;
    for (const SLogMessage& message : m_messages) {
        m_font->SetColor(message.colour);
        m_font->SetGradientColor(message.lineColour);
        m_font->SetUseGradient(1);
        m_font->DrawString(message.speaker.c_str(), left + m_marginX, y + m_marginY - scroll, kLogTextAnchor, 255, 0,
                           CFont::kWholeText, nullptr, false);
        const int32_t nameWidth = LogTextWidth(*m_font, message.speaker.c_str());
        m_font->SetUseGradient(0);
        m_font->SetColor(message.lineColour);
        for (const std::string& line : message.lines) {
            m_font->DrawString(line.c_str(), left + nameWidth + m_speakerGap + m_marginX, y + m_marginY - scroll,
                               kLogTextAnchor, 255, 0, CFont::kWholeText, nullptr, false);
            y += m_lineGap + LogTextHeight(*m_font, line.c_str());
        }
        y += m_messageGap;
    }
    if (m_needsLayout) {
        // The first draw knows the content's height: the last message comes into view.
        SetContentBottom(static_cast<int16_t>(y + 2 * m_marginY));
        UpdateScrollBar();
        if (CSlider* bar = GetScrollBar()) {
            // The messages of this call are already drawn with the scroll value read earlier, so
            // the jump to the end shows from the next Paint on.
            SetScrollOffset(bar->GetMaximum());
            bar->SetValue(GetScrollOffset());
        }
        m_needsLayout = false;
    }
    m_font->SetUseGradient(savedGradient);
    m_font->SetColor(savedColour);
    m_font->SetGradientColor(savedGradientColour);
    ResetClipRect();
}
