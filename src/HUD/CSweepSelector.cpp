/*
 * Shows one item of a list over a background and changes it when swept sideways. A touch starts
 * the press; Update then moves the sweep each frame through the base class, which calls back into
 * Step when an item is passed, and only afterwards decides whether the press was a tap. Paint
 * reads the same drag and offset to draw the selected item and the neighbour sliding in. The
 * selection is an index that may lie outside the list, so Paint and GetSelectedId check it before
 * reading an item.
 */
#include "HUD/CSweepSelector.h"

#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CheckedFormat.h"
#include "HUD/SpriteClipRect.h"
#include "Level/ILevelHost.h"

#include <algorithm>
#include <cmath>

namespace {

// The whole text: the end mark of the scrolling draw.
constexpr int kWholeItemText = 0x10000;

} // namespace

CSweepSelector::CSweepSelector(int32_t x, int32_t y, CSprite* background, int32_t backgroundFrame,
                               int32_t pressedFrame, int32_t soundKind)
    : CSweepControl(x, y, soundKind), m_background(background), m_backgroundFrame(backgroundFrame),
      m_pressedFrame(pressedFrame) {
    UpdateTouchRect();
    // A width of 200 gives a threshold of 50. It is taken once here: SetFlip measures the
    // rectangle again but leaves the threshold as it is.
    m_threshold = (m_touchRect.x1 - m_touchRect.x0) / 4;
}

void CSweepSelector::AddItem(CSprite* sprite, int32_t frame, int32_t alternateFrame, int32_t id, int32_t textId,
                             CFont* font, int32_t number) {
    SweepData item;
    item.sprite = sprite;
    item.font = font;
    item.frame = frame;
    item.alternateFrame = alternateFrame;
    item.textId = textId;
    item.id = id == -1 ? GetItemCount() : id;
    item.number = number;
    m_items.push_back(item);
}

void CSweepSelector::SetItemAlternate(int32_t index, bool alternate) {
    if (index >= 0 && index < GetItemCount()) {
        m_items[static_cast<size_t>(index)].alternateLook = alternate ? 1 : 0;
    }
}

void CSweepSelector::SelectById(int32_t id) {
    const auto found = std::find_if(m_items.begin(), m_items.end(), [id](const SweepData& item) { return item.id == id; });
    // In an empty list this leaves 0, which HasSelection still rejects because 0 is not below the
    // count.
    m_index = found != m_items.end() ? static_cast<int32_t>(found - m_items.begin()) : 0;
}

int32_t CSweepSelector::GetSelectedId() {
    const int32_t index = CheckedIndex();
    return index < 0 ? -1 : m_items[static_cast<size_t>(index)].id;
}

uint32_t CSweepSelector::Flip() const {
    return m_flip != 0 ? CSprite::kFlipX : 0;
}

void CSweepSelector::SetFlip(bool flip) {
    m_flip = flip ? 1 : 0;
    UpdateTouchRect();
}

void CSweepSelector::UpdateTouchRect() {
    if (m_background == nullptr) {
        return;
    }
    SSpriteRect rect;
    m_background->GetFrameRect(rect, m_backgroundFrame, m_x, m_y, Flip(), 0, 0);
    SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
}

int32_t CSweepSelector::ItemAreaWidth() const {
    return m_touchRect.x1 - m_touchRect.x0 - leftMargin - rightMargin;
}

void CSweepSelector::OnTouchBegan(Point point, const void* touch) {
    // A second touch during a press is ignored, as it would clear the drag and m_swept of the
    // first.
    if (IsActive() && m_pressed == 0) {
        PressForSweep(point, touch);
    }
}

void CSweepSelector::Step(int32_t direction) {
    m_index = Wrapped(m_index + direction);
    // Set before the callback runs and read by Update after the sweep, so that the end of this
    // press is not also reported as a tap.
    m_swept = 1;
    if (onChange) {
        onChange(*this, m_items[static_cast<size_t>(m_index)].id);
    }
}

void CSweepSelector::Update() {
    CButton::Update();
    if (m_editMode != 0) {
        return;
    }
    if (m_sweepEnabled != 0) {
        if (GetItemCount() < 2) {
            // Paint draws a held item at m_drag.x, so clearing it keeps a lone item in place under
            // the finger.
            m_drag.x = 0;
        } else if (m_pressed == 0) {
            ReturnReleasedSweep(ItemAreaWidth(), returnSpeed);
        } else if (HasSelection()) {
            // A sweep over the whole item area changes the item at once and ends the press.
            FollowHeldSweep(ItemAreaWidth());
        }
    }
    // This comes after the sweep: a completed one has put m_offset back to 0, inside the limits,
    // and only m_swept tells it from a tap. With a threshold of 50, an offset of 49 can be a tap
    // and 50 cannot.
    if (IsActivated() && -m_threshold < m_offset && m_offset < m_threshold) {
        if (m_swept == 0 && onTap) {
            onTap(*this);
        }
        m_swept = 0;
    }
}

void CSweepSelector::Paint(int32_t alpha) {
    ::SetClipRect(m_touchRect.x0, m_touchRect.y0, m_touchRect.x1 - m_touchRect.x0, m_touchRect.y1 - m_touchRect.y0);
    const int32_t width = ItemAreaWidth();
    if (m_background != nullptr) {
        const bool several = GetItemCount() > 1;
        int32_t frame = m_pressedFrame;
        if (m_pressed == 0) {
            frame = several || singleItemFrame == -1 ? m_backgroundFrame : singleItemFrame;
        } else if (!several && singleItemPressedFrame != -1) {
            frame = singleItemPressedFrame;
        }
        m_background->PaintFrame(frame, static_cast<float>(m_x + m_drawOffsetX),
                                 static_cast<float>(m_y + m_extraOffsetY + m_drawOffsetY), Flip(), alpha);
    }
    // A selection outside the list (after Clear, or selecting in an empty list) draws no item.
    if (m_visible != 0 && HasSelection()) {
        const int32_t offset = m_pressed != 0 ? m_drag.x : m_offset;
        PaintItem(m_items[static_cast<size_t>(m_index)], offset, alpha);
        // With a width of 200 and an offset of 30, the selected item is drawn at 30 and the
        // previous one at -170, exactly one width to its left.
        if (offset > 0) {
            PaintItem(m_items[static_cast<size_t>(Wrapped(m_index - 1))], offset - width, alpha);
        } else if (offset < 0) {
            PaintItem(m_items[static_cast<size_t>(Wrapped(m_index + 1))], offset + width, alpha);
        }
    }
    ResetClipRect();
}

// Each call sets the clip to the item area and resets it at its end, so Paint can draw two items
// in a row and both stay out of the margins. Margins wider than the control give a clip width of
// 0, not a negative one.
void CSweepSelector::PaintItem(const SweepData& item, int32_t offset, int32_t alpha) {
    ::SetClipRect(m_touchRect.x0 + leftMargin, m_touchRect.y0, std::max(ItemAreaWidth(), 0),
                m_touchRect.y1 - m_touchRect.y0);
    if (item.sprite != nullptr) {
        const int32_t frame = item.alternateLook != 0 ? item.alternateFrame : item.frame;
        item.sprite->PaintFrame(frame, static_cast<float>(offset + itemFrameOffsetX + m_x + m_drawOffsetX),
                                static_cast<float>(itemFrameOffsetY + m_y + m_extraOffsetY + m_drawOffsetY),
                                Flip(), alpha);
    }
    if (item.font != nullptr) {
        std::string text = GetLevelHostText(item.textId);
        if (item.number != -1) {
            text = FormatWithNumber(text, item.number);
        }
        item.font->SetFlagByte(1);
        // Both text margins are added to their edges, so a right margin below 0 narrows the range
        // and one above 0 widens it.
        item.font->DrawStringScrolling(vantor::core::stringc(text.c_str()),
                                       offset + itemTextOffsetX + m_x + m_drawOffsetX,
                                       itemTextOffsetY + m_y + m_extraOffsetY + m_drawOffsetY, itemTextAnchor, m_clock,
                                       m_touchRect.x0 + m_textMarginLeft, m_touchRect.x1 + m_textMarginRight, alpha,
                                       0, kWholeItemText, nullptr);
        item.font->SetFlagByte(0);
    }
    ResetClipRect();
}
