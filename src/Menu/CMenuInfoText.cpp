/*
 * Rolls a long column of string-table texts through a clipped box. Update moves the scroll and
 * brings the column round, using the height that the last Draw measured, so the two depend on each
 * other from frame to frame. Draw gets its texts through WrappedBlocks, which calls WrapEntries
 * only when its key no longer matches, and WrapEntries has EntryText build each entry before the
 * font wraps it.
 */
#include "Menu/CMenuInfoText.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuManager.h"
#include "Menu/MenuWidgetText.h"
#include "Render/GameVersion.h"

#include <array>
#include <vector>

void CMenuInfoText::Update(int dtMs) {
    float scrollY = GetScrollY();
    if (!IsDragging()) {
        scrollY += static_cast<float>(dtMs) / 1000.0f * GetSpeedY();
    }
    const auto startY = static_cast<float>(GetStartY());
    const auto height = static_cast<float>(m_contentHeight);
    // Adding the full travel keeps the overshoot, so the roll stays even. With startY 300 and
    // height 1000 the travel is 1600: a scroll of -1310 becomes 290, and one of 310 dragged past
    // the other end becomes -1290.
    if (scrollY < -(startY + height)) {
        scrollY += 2.0f * startY + height;
    } else if (scrollY > startY) {
        scrollY -= 2.0f * startY + height;
    }
    SetScrollY(scrollY);
}

std::string CMenuInfoText::EntryText(const char* text, int32_t id, bool last) {
    std::string entry = text != nullptr ? text : "";
    if (id == kVersionText) {
        std::array<char, 16> version{};
        // A result larger than the buffer means the version did not fit; the entry then goes
        // without it.
        if (GetGameVersionString(version.data(), version.size()) > version.size()) {
            version[0] = '\0';
        }
        if (entry.empty() || entry.back() != ' ') {
            entry += ' ';
        }
        entry += version.data();
    }
    if (!last) {
        entry += "\n\n";
    }
    // A longer table text is cut rather than overrunning the entry's room.
    if (entry.size() >= kEntryCapacity) {
        // The cut comes after the additions, so an overlong entry loses its end first, the blank
        // line included. One byte stays free for the terminator in the wrap buffer.
        entry.resize(kEntryCapacity - 1);
    }
    return entry;
}

void CMenuInfoText::WrapEntries(CFont& font, const std::function<const char*(int32_t)>& textOf, int32_t last,
                                int32_t width, std::vector<SWrappedBlock>& blocks) {
    blocks.clear();
    std::vector<char> wrapped(kEntryCapacity, '\0');
    for (int32_t id = kFirstText; id <= last; ++id) {
        const std::string entry = EntryText(textOf(id), id, id == last);
        font.WrapText(entry.c_str(), wrapped.data(), wrapped.size(), width, ' ');
        // The buffer is reused for each entry; the forced terminator keeps the measuring and the
        // copy below inside it even if the wrap filled it.
        wrapped.back() = '\0';
        int textWidth = 0;
        int height = 0;
        font.GetTextSize(wrapped.data(), textWidth, height, nullptr);
        blocks.push_back({wrapped.data(), height});
    }
}

const std::vector<CMenuInfoText::SWrappedBlock>& CMenuInfoText::WrappedBlocks(CFont& font, int32_t last) {
    const CGame* game = GetGameIfCreated();
    // The last id is part of the key because it changes the text as well as the count: entry 895
    // ends the normal run without a blank line, but gets one when 896 follows it.
    const SBlocksKey key{game != nullptr ? game->GetLanguage() : CGame::kLanguageNotChosen, GetBoxWidth(), last, &font};
    // The flag covers the first call, when a default key might happen to match although nothing
    // has been wrapped.
    if (!m_blocksKept || !(key == m_blocksKey)) {
        const auto textOf = [game](int32_t id) { return game != nullptr ? game->GetString(id) : ""; };
        WrapEntries(font, textOf, last, key.width, m_blocks);
        m_blocksKey = key;
        m_blocksKept = true;
    }
    return m_blocks;
}

void CMenuInfoText::Draw() {
    if (!IsVisible() || !IsResolved()) {
        return;
    }
    const SClipRect savedClip = SpriteClipRect;
    const int32_t boxY = GetBoxY();
    const int32_t boxH = GetBoxHeight();
    SetClipRect(GetBoxX(), boxY, GetBoxWidth(), boxH);
    const int32_t x = TextX();
    // Fixed before the loop, since the difference between y and y0 at the end is the column's
    // height. Without a font it is 0.
    const auto y0 = static_cast<int32_t>(static_cast<float>(TextY()) + GetScrollY() + static_cast<float>(GetStartY()));
    int32_t y = y0;
    CFont* font = CMenuManager::GetMenuFont(GetFontId());
    const CMenuManager* manager = CMenuManager::Get();
    const int32_t last = manager != nullptr && manager->IsDirectEntry() ? kDirectEntryText : kLastText;
    if (font != nullptr) {
        const uint32_t savedColour = font->GetColor();
        font->SetColor(menutext::ColourWord(CMenuManager::GetFontColor(GetFontId())));
        font->SetPalette(CMenuManager::GetFontPalette(GetFontId()));
        for (const SWrappedBlock& block : WrappedBlocks(*font, last)) {
            // Blocks outside the box still move the ones after them.
            if (y + block.height >= boxY && boxY + boxH >= y) {
                font->DrawString(block.text.c_str(), x, y, TextAnchor(), 255, 0, CFont::kWholeText, nullptr, false);
            }
            y += block.height;
        }
        // The palette goes back to 0 and the colour to its saved value, because the font object is
        // not this widget's own.
        font->SetPalette(0);
        font->SetColor(savedColour);
    }
    m_contentHeight = y - y0;
    SetClipRectFrom(savedClip);
}
