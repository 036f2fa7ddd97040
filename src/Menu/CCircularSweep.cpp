/*
 * Turns a horizontal drag into an offset of a drum of items and paints the items around that
 * offset. While a finger holds the control, Update copies the drag into m_offset; once it is let
 * go, Settle moves the offset on by itself. Either way, passing one step changes m_current by one
 * and puts the offset back to 0, so m_offset is measured from the selected item. A press that
 * changed the item is remembered in m_changed and is not reported as a tap.
 */
#include "Menu/CCircularSweep.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/SpriteClipRect.h"

#include "bkf/DataTextFormat.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

// The drum's radius stays this many design pixels inside its half width.
constexpr float kRadiusInset = 15.0f;
constexpr uint32_t kMirrorFlag = 1;

} // namespace

CCircularSweep::CCircularSweep(int32_t x, int32_t y, CSprite* sprite, int32_t frame, int32_t pressedFrame, int32_t kind)
    : CButton(x, y, kind, -1), m_sprite(sprite), m_frame(frame), m_pressedFrame(pressedFrame) {
    UpdateTouchRect();
    SetReleaseAnywhere(true);
}

// Adding does not select: m_current starts at -1, and Paint draws the background alone until
// SelectKey or a finished swing sets it.
void CCircularSweep::AddItem(CSprite* sprite, int32_t frame, int32_t alternativeFrame, int32_t key,
                             int32_t formatStringId, CFont* font, int32_t value, int32_t badgeFrame) {
    m_items.push_back(SItem{sprite, font, frame, alternativeFrame, formatStringId, key, value, badgeFrame});
}

void CCircularSweep::SelectKey(int32_t key) {
    m_current = 0;
    for (int32_t i = 0; i < GetItemCount(); ++i) {
        if (m_items[static_cast<size_t>(i)].key == key) {
            m_current = i;
            return;
        }
    }
}

int32_t CCircularSweep::GetSelectedKey() {
    if (m_current < 0) {
        return -1;
    }
    // RemoveAllItems leaves m_current as it was, so the index can point past the end here.
    if (m_current >= GetItemCount()) {
        m_current = -1;
        return -1;
    }
    return m_items[static_cast<size_t>(m_current)].key;
}

void CCircularSweep::Swing(bool toNext) {
    if (m_offset == 0) {
        // The start value lies exactly on the zone's edge, which Settle treats as beyond it. For a
        // drum 200 wide the zone is 20 and the step 80: from -20 the offset runs on past -80, and
        // MoveToNext follows.
        m_offset = toNext ? -GetZone() : GetZone();
    }
}

int32_t CCircularSweep::GetDrumWidth() const {
    const auto width = static_cast<int16_t>(m_touchRect.x1 - m_touchRect.x0);
    return width - marginLeft - marginRight;
}

float CCircularSweep::GetRadius() const {
    const CGame* game = GetGameIfCreated();
    const float scaleX = game != nullptr ? game->GetScaleX() : 1.0f;
    // A drum 200 wide at scale 1 has a radius of 100 - 15 = 85.
    return static_cast<float>(GetDrumWidth() / 2) - kRadiusInset * scaleX;
}

float CCircularSweep::ItemAlphaFactor(float position) const {
    // The position is a length along the drum's rim, so dividing by the radius gives the angle in
    // radians. The factor falls from 1 in the middle to 0.2 at a quarter turn; ItemScale falls
    // from 1 to 0.4 in the same way.
    return 0.8f * std::cos(position / GetRadius()) + 0.2f;
}

float CCircularSweep::ItemScale(float position) const {
    return 0.6f * std::cos(position / GetRadius()) + 0.4f;
}

void CCircularSweep::OnTouchBegan(Point point, const void* touch) {
    // A second finger must not clear m_changed during a press, or a release after a turn could
    // count as a tap.
    if (m_pressed != 0) {
        return;
    }
    m_changed = false;
    CButton::OnTouchBegan(point, touch);
}

void CCircularSweep::Reset() {
    CButton::Reset();
    m_changed = false;
    m_offset = 0;
}

void CCircularSweep::UpdateTouchRect() {
    if (m_sprite == nullptr) {
        return;
    }
    SSpriteRect rect;
    m_sprite->GetFrameRect(rect, m_frame, m_x, m_y, 0, 0, 0);
    SetTouchRect(Rect{static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top), static_cast<int16_t>(rect.right),
                      static_cast<int16_t>(rect.bottom)});
}

// Corrects a single step past either end only: with 5 items -1 gives 4 and 5 gives 0, but -2 would
// also give 4. Paint therefore wraps twice to reach the second neighbour.
int32_t CCircularSweep::Wrap(int32_t index) const {
    const int32_t count = GetItemCount();
    if (index < 0) {
        return count - 1;
    }
    return index >= count ? 0 : index;
}

void CCircularSweep::MoveToPrevious() {
    m_current = Wrap(m_current - 1);
    m_changed = true;
    // The callers clear m_offset after this returns, so the callback sees the new selection
    // together with the old offset, and a Swing from inside it does nothing.
    if (onItemChanged) {
        onItemChanged(*this, m_items[static_cast<size_t>(m_current)].key);
    }
}

void CCircularSweep::MoveToNext() {
    m_current = Wrap(m_current + 1);
    m_changed = true;
    if (onItemChanged) {
        onItemChanged(*this, m_items[static_cast<size_t>(m_current)].key);
    }
}

// Inside the zone the offset shrinks to 0, beyond it the offset grows until it passes the step.
// With zone 20, step 80 and a travel of 9.6, an offset of 15 goes to 5 and then 0, while 50 goes
// to 59, 68, 77 and 86, which selects the previous item.
void CCircularSweep::Settle() {
    const float travel = settleSpeed * static_cast<float>(GetFrameTime());
    const int32_t zone = GetZone();
    const int32_t step = GetStep();
    const auto offset = static_cast<float>(m_offset);
    if (m_offset >= 1 && m_offset < zone) {
        m_offset = std::max(0, static_cast<int32_t>(offset - travel));
    } else if (m_offset >= zone && m_offset > 0) {
        m_offset = static_cast<int32_t>(offset + travel);
        if (m_offset > step) {
            MoveToPrevious();
            m_offset = 0;
        }
    } else if (m_offset <= -1 && m_offset > -zone) {
        m_offset = static_cast<int32_t>(offset + travel);
        if (m_offset >= 1) {
            m_offset = 0;
        }
    } else if (m_offset <= -zone && m_offset < 0) {
        m_offset = static_cast<int32_t>(offset - travel);
        if (m_offset < -step) {
            MoveToNext();
            m_offset = 0;
        }
    }
}

void CCircularSweep::Update() {
    CButton::Update();
    if (sweepEnabled) {
        if (GetItemCount() < 2) {
            // A lone item has no neighbour to turn to, so the drag is dropped; the tap test below
            // still runs.
            m_drag.x = 0;
        } else if (m_pressed != 0 && m_current != -1) {
            m_offset = m_drag.x;
            const int32_t step = GetStep();
            // Tracking ends with each item passed; sliding on inside the control picks the finger up again.
            if (m_offset > step) {
                MoveToPrevious();
                m_pressed = 0;
                m_offset = 0;
            }
            if (m_offset < -step) {
                MoveToNext();
                m_pressed = 0;
                m_offset = 0;
            }
        } else if (m_pressed == 0) {
            Settle();
        }
    }
    const int32_t zone = GetZone();
    // The offset alone cannot tell a tap from a turn: an item just passed has put it back to 0.
    // m_changed makes the difference and is used up here.
    if (IsActivated() && m_offset > -zone && m_offset < zone) {
        if (!m_changed && onTap) {
            onTap(*this);
        }
        m_changed = false;
    }
}

void CCircularSweep::Paint(int32_t alpha) {
    const bool hasItems = m_current >= 0 && m_current < GetItemCount();
    const int32_t step = GetStep();
    if (hasItems) {
        const int32_t previous = Wrap(m_current - 1);
        const int32_t next = Wrap(m_current + 1);
        // The far items come first, then the near ones, so that nearer ones cover them; the
        // background goes over all four and the selected item on top. With radius 85 and step 80
        // the far items rest at 160 / 85 = 1.88 radians, beyond a quarter turn, and appear only as
        // the drum turns. Short lists show an item in several places.
        PaintItem(Wrap(previous - 1), static_cast<float>(m_offset - 2 * step), alpha);
        PaintItem(previous, static_cast<float>(m_offset - step), alpha);
        PaintItem(Wrap(next + 1), static_cast<float>(m_offset + 2 * step), alpha);
        PaintItem(next, static_cast<float>(m_offset + step), alpha);
    }
    const bool single = GetItemCount() <= 1;
    int32_t background = m_pressed != 0 ? m_pressedFrame : m_frame;
    const int32_t singleBackground = m_pressed != 0 ? singlePressedFrame : singleFrame;
    if (single && singleBackground != -1) {
        background = singleBackground;
    }
    if (m_sprite != nullptr) {
        m_sprite->PaintFrame(background, static_cast<float>(m_x + m_drawOffsetX),
                             static_cast<float>(m_y + m_drawOffsetY + m_extraOffsetY), mirrored ? kMirrorFlag : 0,
                             alpha);
    }
    if (hasItems) {
        PaintItem(m_current, static_cast<float>(m_offset), alpha);
    }
}

void CCircularSweep::PaintItem(int32_t index, float position, int32_t alpha) {
    const SItem& item = m_items[static_cast<size_t>(index)];
    const float radius = GetRadius();
    const float angle = position / radius;
    // Written as a negated range so that NaN, the result of 0 / 0 with a zero radius, is rejected
    // as well. Returning before the clip rectangle is set leaves no clip behind.
    if (!(angle >= -std::numbers::pi_v<float> / 2 && angle <= std::numbers::pi_v<float> / 2)) {
        return;
    }
    const int32_t width = GetDrumWidth();
    ::SetClipRect(m_touchRect.x0 + marginLeft, m_touchRect.y0, width < 0 ? 0 : width, m_touchRect.y1 - m_touchRect.y0);
    // Seen from the front, the rim position is foreshortened: position 80 on radius 85 is 0.94
    // radians and lands 68.7 pixels from the middle, at scale 0.75 and 0.67 of the opacity.
    const float sideX = radius * std::sin(angle);
    const auto itemAlpha = static_cast<int32_t>(static_cast<float>(alpha) * ItemAlphaFactor(position));
    const float scale = ItemScale(position);
    const uint32_t flip = mirrored ? kMirrorFlag : 0;
    const int32_t baseY = m_y + m_drawOffsetY + m_extraOffsetY;
    if (item.sprite != nullptr) {
        const float base = item.sprite->GetUniformScale();
        const float ownX = item.sprite->GetScaleX();
        const float ownY = item.sprite->GetScaleY();
        item.sprite->SetScale(scale * base, scale * base);
        item.sprite->PaintFrame(item.frame,
                                static_cast<float>(m_x) + sideX + static_cast<float>(itemOffsetX + m_drawOffsetX),
                                static_cast<float>(baseY + itemOffsetY), flip, itemAlpha);
        // The sprite is only borrowed, so its own scale is put back for its other users.
        item.sprite->SetScale(ownX, ownY);
    }
    if (item.font != nullptr) {
        const CGame* game = GetGameIfCreated();
        const char* format = game != nullptr ? game->GetString(item.formatStringId) : nullptr;
        // Texts from the string table take their one number through the data-text formatter only.
        const std::string text = format == nullptr  ? std::string()
                                 : item.value == -1 ? std::string(format)
                                                    : bkf::FormatDataText(format, {item.value});
        const float textX = static_cast<float>(m_x) + sideX + static_cast<float>(textOffsetX + m_drawOffsetX);
        // Only the text's distance from the middle line shrinks with the item, not its size: an
        // offset of 40 at scale 0.75 becomes 30.
        const float textY = static_cast<float>(m_y) + static_cast<float>(textOffsetY) * scale +
                            static_cast<float>(m_drawOffsetY + m_extraOffsetY);
        item.font->DrawString(text.c_str(), static_cast<int>(textX), static_cast<int>(textY), textAnchor, itemAlpha, 0,
                              CFont::kWholeText, nullptr, false);
        if (item.badgeFrame != -1 && m_sprite != nullptr) {
            int textWidth = 0;
            int textHeight = 0;
            item.font->GetTextSize(text.c_str(), textWidth, textHeight, nullptr);
            const float base = m_sprite->GetUniformScale();
            const float ownX = m_sprite->GetScaleX();
            const float ownY = m_sprite->GetScaleY();
            m_sprite->SetScale(scale * base, scale * base);
            SSpriteRect badge;
            m_sprite->GetFrameRect(badge, item.badgeFrame, 0, 0, flip, 0, 0);
            // Half the height difference centres the badge on the text: a badge 30 high beside
            // text 20 high moves up by 5.
            const int32_t badgeHeight = badge.bottom - badge.top;
            m_sprite->PaintFrame(item.badgeFrame, textX + static_cast<float>(textWidth / 2),
                                 textY - static_cast<float>((badgeHeight - textHeight) / 2), flip, itemAlpha);
            m_sprite->SetScale(ownX, ownY);
        }
    }
    ResetClipRect();
}
