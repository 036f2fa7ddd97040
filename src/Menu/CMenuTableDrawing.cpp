// Drawing of the table: the visual, the column separators and headers, then the rows clipped to the
// table rectangle, each with its background, highlight and cells, and the overlay above them.
#include "Menu/CMenuTable.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuFontScope.h"
#include "Menu/MenuSpriteBlend.h"
#include "Menu/MenuWidgetText.h"

namespace {

constexpr int kAnchorLeft = 0x21;
constexpr int kAnchorCentre = 0x22;
constexpr int kAnchorRight = 0x24;
constexpr int32_t kAlignCentre = 1;
constexpr int32_t kTableAlignRight = 2;

// Alignment 2 takes the right anchor and 1 the centre one; any other value, 0 included, falls back
// to left.
int AnchorOf(int32_t alignment) {
    if (alignment == kTableAlignRight) {
        return kAnchorRight;
    }
    return alignment == kAlignCentre ? kAnchorCentre : kAnchorLeft;
}

// The cast drops the fraction towards zero, so 7.9 gives 7 and -7.9 gives -7, not -8. The value
// has to fit an int32_t.
int32_t Truncate(float value) {
    return static_cast<int32_t>(value);
}

} // namespace

// Paint order is stacking order: the visual lies at the bottom, then separators, headers and rows,
// with the overlay on top. GetVisual() is used without a null test, so the table needs its visual
// before it is drawn.
void CMenuTable::Draw() {
    if (!IsVisible()) {
        return;
    }
    CMenuSpriteAnim* visual = GetVisual();
    visual->Draw();
    CSprite* anim = visual->GetAnimSprite();
    const CTemplateMenuTable& t = *m_template;
    const int32_t columns = GetColumnCount();
    // Separators stand between columns, so the loop starts at 1: three columns give two
    // separators, at the starts of columns 1 and 2. A single column has none.
    if (anim != nullptr && t.separatorFrame != -1 && columns >= 2) {
        for (int32_t j = 1; j < columns; ++j) {
            anim->PaintFrame(t.separatorFrame, static_cast<float>(ColumnStart(j)), static_cast<float>(m_top), 0, 255);
        }
    }
    // Headers come before the clip is set, because they are placed half a row above m_top and the
    // table rectangle would cut them.
    DrawHeaders();
    const SClipRect saved = SpriteClipRect;
    SetClipRectFrom({m_left, m_top, m_right, m_bottom});
    for (int32_t row = 0; row < m_rowCount; ++row) {
        // The scrolled top is truncated once and whole row heights are added to it, so rows stay
        // exactly m_rowHeight apart. With m_top 100, m_scroll -30.5 and height 40, the base is 69
        // and row 2 lies at 149.
        const int32_t rowY = Truncate(static_cast<float>(m_top) + m_scroll) + row * m_rowHeight;
        // Rows wholly outside are skipped, while a row partly inside is drawn in full and trimmed
        // by the clip. With m_top 100 and height 40, a row at 60 still passes because its lower
        // edge touches 100; one at 59 does not.
        if (m_top <= rowY + m_rowHeight && rowY < m_bottom) {
            DrawRow(row, rowY);
        }
    }
    SetClipRectFrom(saved);
    // The overlay is painted after the earlier clip is back, so the table rectangle does not limit
    // it.
    if (anim != nullptr && t.overlayModule != -1) {
        anim->PaintFModule(m_layoutFrame, t.overlayModule, 0.0f, 0.0f, 0, 255, CSprite::kOwnImage);
    }
}

void CMenuTable::DrawHeaders() {
    CFont* font = CMenuManager::GetMenuFont(m_headerFont);
    const CGame* game = GetGameIfCreated();
    if (font == nullptr || game == nullptr) {
        return;
    }
    MenuFontScope scope(font, m_headerFont);
    for (int32_t j = 0; j < GetColumnCount(); ++j) {
        const char* key = m_template->columns.columns[static_cast<size_t>(j)].name.c_str();
        // An empty column name goes straight to -1 without a lookup.
        const int32_t stringId = key[0] != '\0' ? menutext::StringIdOfKey(key) : -1;
        // A key that names no text shows nothing.
        if (stringId < 0) {
            continue;
        }
        const Column column = GetColumn(j);
        const float w = static_cast<float>(column.width) * kScale;
        const float xo = static_cast<float>(column.xOffset) * kScale;
        // The offset picks the point inside the column that matches the anchor: for a width w of
        // 200 it is 0 for left, 100 for centre and 200 for right.
        int32_t hAlign = 0;
        if (column.alignment == kTableAlignRight) {
            hAlign = Truncate(w);
        } else if (column.alignment == kAlignCentre) {
            hAlign = Truncate(w * 0.5f);
        }
        const int32_t x = ColumnStart(j) + Truncate(static_cast<float>(hAlign) + xo);
        // With m_top 100, m_rowHeight 40 and no yOffset, the header is anchored at 80.
        const int32_t y = Truncate(static_cast<float>(m_top - m_rowHeight / 2) + static_cast<float>(column.yOffset) * kScale);
        font->SetCharSpacing(1);
        font->DrawString(game->GetString(stringId), x, y, AnchorOf(column.alignment), 255, 0, CFont::kWholeText,
                         nullptr, false);
    }
}

void CMenuTable::DrawRow(int32_t row, int32_t rowY) {
    CSprite* anim = GetVisual()->GetAnimSprite();
    const CTemplateMenuTable& t = *m_template;
    if (anim != nullptr) {
        // The index is not checked, so m_rowFrames must hold an entry for each row below
        // m_rowCount.
        int32_t frame = m_rowFrames[static_cast<size_t>(row)];
        // A row without a frame of its own uses the default only when its index is even. Odd rows
        // stay unpainted, which gives alternating stripes.
        if (frame < 0 && row % 2 == 0) {
            frame = t.rowFrames[0];
        }
        if (frame >= 0) {
            anim->PaintFrame(frame, static_cast<float>(m_left), static_cast<float>(rowY), 0, 255);
        }
        if (t.highlightTappedRow && row == m_tappedRow) {
            // The blend scope lasts only for this block, so the highlight is blended over the
            // background and the cells that follow are painted outside it.
            MenuSpriteBlendScope additive(1);
            anim->PaintFrame(t.rowFrame, static_cast<float>(m_left), static_cast<float>(rowY), 0, 255);
        }
    }
    for (int32_t j = 0; j < GetColumnCount(); ++j) {
        if (const SMenuTableCell* cell = GetCell(row, j)) {
            DrawCell(*cell, j, rowY);
        }
    }
}

// Draws the text first, then at most one icon, then the cell's widget, so the widget ends up on
// top. Positions start from the column's start and the row's top, which already contains the
// scroll.
void CMenuTable::DrawCell(const SMenuTableCell& cell, int32_t j, int32_t rowY) {
    const Column column = GetColumn(j);
    const float w = static_cast<float>(column.width) * kScale;
    const float xo = static_cast<float>(column.xOffset) * kScale;
    const int32_t colStart = ColumnStart(j);
    // An overlay other than the loading animation does not count as an icon here, so by itself it
    // leaves the text where it is.
    const bool hasIcon = cell.overlay == kLoadingAnim || cell.frame >= 0 || cell.texture != nullptr;
    const int32_t textShift = hasIcon ? cell.iconX + 4 : 0;
    int32_t textAlign = cell.iconW;
    int32_t iconAlign = 0;
    if (column.alignment == kTableAlignRight) {
        textAlign = Truncate(w) - cell.iconW;
        iconAlign = Truncate(w) - cell.iconW;
    } else if (column.alignment == kAlignCentre) {
        // Text and icon are centred as one block. With w 200, iconW 40 and textW 60, the text
        // centre is 120 and the icon starts at 50: the icon covers 50 to 90 and the text 90 to
        // 150, around the middle at 100. Both textShift and xo are added later.
        textAlign = Truncate(w * 0.5f) + cell.iconW / 2;
        iconAlign = Truncate(w * 0.5f) - cell.textW / 2 - cell.iconW / 2;
    }
    const int anchor = AnchorOf(column.alignment);

    // A missing font drops only the text; the icon and the widget are still drawn.
    if (CFont* font = CMenuManager::GetMenuFont(cell.font)) {
        // The scope gives the font its colour back.
        MenuFontScope scope(font, cell.font);
        if (cell.hasTextColour) {
            font->SetColor(menutext::ColourWord(cell.textColour));
        }
        const int32_t textX = textShift + colStart + Truncate(static_cast<float>(textAlign) + xo);
        const int32_t textY = rowY + m_rowHeight / 2;
        if (!m_scrollingTexts) {
            // The offset is taken off before scaling, but iconW is subtracted unscaled. If the
            // scaled width is 200, the scaled offset 10 and iconW 40, the text may take 150 before
            // it is truncated.
            const int32_t maxWidth =
                Truncate(static_cast<float>(column.width - column.xOffset) * kScale - static_cast<float>(cell.iconW));
            font->DrawStringTruncated(cell.text.c_str(), textX, textY, anchor, 255, 0, CFont::kWholeText, nullptr,
                                      false, maxWidth);
        } else {
            // The scroll speed belongs to the font, which other texts use too, so it is put back
            // after the draw.
            const float savedSpeed = font->GetScrollSpeed();
            font->SetScrollSpeed(m_template->textScrollSpeed);
            // Left-aligned text is clipped from behind the icon, so it does not scroll across it.
            // Centred and right-aligned text may use the column from its start.
            const int32_t clipLeft = column.alignment == kAlignCentre || column.alignment == kTableAlignRight
                                         ? colStart
                                         : textShift + colStart + Truncate(xo + static_cast<float>(cell.iconW));
            font->DrawStringScrolling(cell.text.c_str(), textX, textY, anchor, GetVisual()->GetClock(), clipLeft,
                                      Truncate(static_cast<float>(colStart) + w), 255, 0, CFont::kWholeText, nullptr);
            font->SetScrollSpeed(savedSpeed);
        }
    }

    const int32_t x = colStart + Truncate(static_cast<float>(iconAlign) + xo);
    CSprite* icons = CMenuManager::GetMenuSprite(column.iconSpriteId);
    CSprite* spinnerSprite = m_spinner->GetAnimSprite();
    // The first match wins: loading animation, frame, overlay, texture. A cell with both a frame
    // and a texture shows only the frame. Loading cells take their frame from the one m_spinner,
    // so they turn in step.
    if (cell.overlay == kLoadingAnim) {
        if (spinnerSprite != nullptr) {
            spinnerSprite->PaintAFrame(kLoadingAnim, m_spinner->GetFrame(), static_cast<float>(x),
                                       static_cast<float>(rowY + cell.iconY), 0, 0.0f, 0.0f, 255);
        }
    } else if (cell.frame >= 0) {
        if (icons != nullptr) {
            icons->PaintFrame(cell.frame, static_cast<float>(x), static_cast<float>(rowY + cell.iconY), 0, 255);
        }
    } else if (cell.overlay >= 0) {
        if (icons != nullptr) {
            // An overlay frame sits at the row's top and ignores iconY, unlike the other kinds.
            icons->PaintFrame(cell.overlay, static_cast<float>(x), static_cast<float>(rowY), 0, 255);
        }
    } else if (cell.texture != nullptr) {
        CMenuManager::DrawTexturedRect(cell.texture.get(), static_cast<float>(cell.iconX + x),
                                       static_cast<float>(rowY + cell.iconY), static_cast<float>(cell.iconW),
                                       static_cast<float>(cell.iconH), 0.0f, 255);
    }

    if (IMenuObject* widget = cell.widget.get()) {
        if (CMenuSpriteAnim* widgetVisual = widget->GetVisual()) {
            // Centres the widget on the row: with rowY 100, height 40 and bounds 20 high, it is
            // placed at 110. This is redone at each draw, before the widget draws, so that it
            // follows the scroll.
            widgetVisual->SetOffset(x, rowY + m_rowHeight / 2 - widgetVisual->GetBoundsHeight() / 2);
        }
        widget->Draw();
    }
}
