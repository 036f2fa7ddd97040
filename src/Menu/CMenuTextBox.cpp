/*
 * Shows a wrapped block of text that drifts through a clipped box and can be dragged by touch.
 * PostLoad derives the box from two layout modules and makes the buffer for run-time text, so it
 * must run before SetText can have an effect. Update moves the scroll offset and brings it round
 * using the size of the text as Draw last wrapped it, so the two depend on each other from frame
 * to frame. Touches change the same offset and hold the drift while a drag lasts. Commands switch
 * between string table and run-time text or reset the scroll.
 */
#include "Menu/CMenuTextBox.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The offset comes round: once it has passed -size it restarts from the start offset, and past the start
// it continues from -size, carrying the overshoot either way.
float WrapOffset(float offset, float size, float start) {
    // With size 100 and start 50, an offset of -103 becomes 47 and one of 53 becomes -97. Keeping
    // the 3 of overshoot avoids a jerk in the movement. One call corrects by one round only.
    if (offset < -size) {
        return start - (-offset - size);
    }
    if (offset > start) {
        return -size + (offset - start);
    }
    return offset;
}

// A side of the box kept within the clip's sides (an empty clip gives its low side).
int32_t ClampSide(int32_t side, int32_t low, int32_t high) {
    // The upper limit is applied first and the lower one last. Within 0 to 300, a side at 350
    // becomes 300 and one at -20 becomes 0.
    return std::max(low, std::min(side, high));
}

} // namespace

CMenuTextBox::CMenuTextBox(int32_t kind) : IMenuObject(kind) {
    // The other methods use GetVisual() without a null test, so the visual is made here, before
    // anything is loaded.
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuTextBox::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuTextBox>(stream, *this, "menu_text_box", 1);
}

// Only stores the record's values; sprites, string id and text buffer are worked out in PostLoad.
void CMenuTextBox::ApplyTemplate(const CTemplateMenuTextBox& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_fontId = record.fonts.fonts.empty() ? 0 : record.fonts.fonts[0].font;
    m_layoutSpriteId = record.sprites.value1;
    m_secondSpriteId = record.sprites.value2;
    m_colour1 = record.colour.color1;
    m_gradient = record.colour.flag;
    m_colour2 = record.colour.color2;
    m_vAlign = record.vAlign;
    m_hAlign = record.hAlign;
    m_textKey = record.textKey.c_str();
    m_layoutFrame = record.layoutFrame;
    m_topLeftModule = record.topLeftModule;
    m_bottomRightModule = record.bottomRightModule;
    m_dragX = record.dragX;
    m_dragY = record.dragY;
    m_speedX = record.speedX;
    m_speedY = record.speedY;
    m_reserved1 = record.reserved1;
    m_reserved2 = record.reserved2;
    m_startX = record.startX;
    m_startY = record.startY;
    m_maxTextLength = record.maxTextLength;
}

void CMenuTextBox::PostLoad() {
    m_stringId = menutext::StringIdOfKey(m_textKey);
    // A refused length leaves m_textBuffer empty. SetText then does nothing and the box can show
    // only string table text.
    if (m_maxTextLength > kMaxRunTimeTextLength) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "menus: text box %d asks room for a text of %d bytes, more than %d: it has none\n",
                                  GetId(), m_maxTextLength, kMaxRunTimeTextLength);
    } else if (m_maxTextLength > 0) {
        // The extra byte holds the terminator: a maximum of 100 gives 101 bytes.
        m_textBuffer.assign(static_cast<size_t>(m_maxTextLength) + 1, '\0');
    }
    CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId);
    CMenuSpriteAnim* visual = GetVisual();
    visual->Setup(layout, CMenuManager::GetMenuSprite(m_secondSpriteId), m_layoutFrame, m_topLeftModule);
    SSpriteRect a;
    SSpriteRect b;
    if (layout != nullptr) {
        layout->GetFModuleRect(a, m_layoutFrame, m_topLeftModule, 0, 0, 0);
        layout->GetFModuleRect(b, m_layoutFrame, m_bottomRightModule, 0, 0, 0);
    }
    m_boxX = a.left;
    m_boxY = a.top;
    // The box reaches from the top left corner of the first module to the bottom right corner of
    // the second. With a.left 20 and b.right 220 it is 200 wide.
    m_boxW = static_cast<int16_t>(b.right - a.left);
    m_boxH = static_cast<int16_t>(b.bottom - a.top);
    m_touchLeft = a.left;
    m_touchTop = a.top;
    m_touchRight = b.right;
    m_touchBottom = b.bottom;
    m_resolved = 1;
    // The drift begins at the start offsets, which are also the upper limits used by WrapOffset.
    m_scrollX = static_cast<float>(m_startX);
    m_scrollY = static_cast<float>(m_startY);
    visual->SetBounds(m_boxX, m_boxY, m_boxW, m_boxH);
}

void CMenuTextBox::Update(int dtMs) {
    GetVisual()->Update(dtMs);
    if (!m_dragging) {
        // Speeds are per second and dtMs is in milliseconds: 16 ms at a speed of 50 moves the text
        // by 0.8. The offset is a float, so such small steps add up.
        m_scrollX += static_cast<float>(dtMs) / 1000.0f * m_speedX;
        m_scrollY += static_cast<float>(dtMs) / 1000.0f * m_speedY;
    }
    int width = 0;
    int height = 0;
    CFont* font = CMenuManager::GetMenuFont(m_fontId);
    if (font != nullptr && (m_useTextBuffer || m_stringId >= 0)) {
        // Measures the text wrapped by the last Draw, so a new text affects the wrap-around only
        // once it has been drawn. Without a font or a text the size stays 0.
        font->GetTextSize(m_wrapped.c_str(), width, height, nullptr);
    }
    // This also runs during a drag, so a text pulled past either end comes round as well.
    m_scrollY = WrapOffset(m_scrollY, static_cast<float>(height), static_cast<float>(m_startY));
    m_scrollX = WrapOffset(m_scrollX, static_cast<float>(width), static_cast<float>(m_startX));
}

const char* CMenuTextBox::GetShownText() const {
    if (m_useTextBuffer) {
        // The pointer leads into the box's own buffer, so a later SetText changes the characters
        // it points to.
        return m_textBuffer.empty() ? nullptr : m_textBuffer.data();
    }
    const CGame* game = GetGameIfCreated();
    return m_stringId >= 0 && game != nullptr ? game->GetString(m_stringId) : nullptr;
}

int32_t CMenuTextBox::TextX() const {
    // The alignment offset is measured inside the box and has to agree with TextAnchor, which uses
    // the same alignment values.
    return static_cast<int16_t>(menutext::AlignOffset(m_hAlign, m_boxW)) + m_boxX + GetVisual()->GetX();
}

int32_t CMenuTextBox::TextY() const {
    return static_cast<int16_t>(menutext::AlignOffset(m_vAlign, m_boxH)) + m_boxY + GetVisual()->GetY();
}

int CMenuTextBox::TextAnchor() const {
    return menutext::TextAnchor(m_vAlign, m_hAlign);
}

void CMenuTextBox::Draw() {
    if (!IsVisible() || m_resolved == 0) {
        return;
    }
    const SClipRect savedClip = SpriteClipRect;
    const CMenuSpriteAnim* visual = GetVisual();
    const int32_t left = visual->GetX() + m_boxX;
    const int32_t top = visual->GetY() + m_boxY;
    // The box is cut to the clip already in force, so it cannot paint outside an enclosing area.
    // With a clip from 0 to 300, a box from 250 to 400 is drawn from 250 to 300.
    SClipRect box{ClampSide(left, savedClip.left, savedClip.right), ClampSide(top, savedClip.top, savedClip.bottom),
                  ClampSide(left + m_boxW, savedClip.left, savedClip.right),
                  ClampSide(top + m_boxH, savedClip.top, savedClip.bottom)};
    // Keeps the rectangle from turning inside out, for instance when the second module lies left
    // of the first; the width is then 0.
    box.right = std::max(box.right, box.left);
    box.bottom = std::max(box.bottom, box.top);
    SetClipRectFrom(box);

    const char* text = GetShownText();
    CFont* font = CMenuManager::GetMenuFont(m_fontId);
    if (text != nullptr && font != nullptr) {
        // Room for a line break at every byte, so wrapping never cuts the text.
        std::vector<char> wrapped(std::strlen(text) * 2 + 1, '\0');
        font->WrapText(text, wrapped.data(), wrapped.size(), m_boxW - kWrapMargin, ' ');
        // Kept in a member because Update measures it for the wrap-around.
        m_wrapped = wrapped.data();
        const uint32_t savedColour = font->GetColor();
        const uint32_t savedGradient = font->GetGradientColor();
        // The two colours change places with the gradient: with it, m_colour2 is the font colour
        // and m_colour1 the gradient colour; without it, m_colour1 is the font colour.
        if (m_gradient) {
            font->SetUseGradient(1);
            font->SetColor(menutext::ColourWord(m_colour2));
            font->SetGradientColor(menutext::ColourWord(m_colour1));
        } else {
            font->SetColor(menutext::ColourWord(m_colour1));
        }
        // The scroll offset is truncated only for drawing, so the stored value keeps its fraction.
        font->DrawString(m_wrapped.c_str(), static_cast<int>(static_cast<float>(TextX()) + m_scrollX),
                         static_cast<int>(static_cast<float>(TextY()) + m_scrollY), TextAnchor(), 255, 0,
                         CFont::kWholeText, nullptr, false);
        font->SetColor(savedColour);
        if (m_gradient) {
            font->SetGradientColor(savedGradient);
            font->SetUseGradient(0);
        }
    }
    // Reached with or without a text, so the outer clip is put back in both cases.
    SetClipRectFrom(savedClip);
}

void CMenuTextBox::OnTouchBegan(float x, float y) {
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    if (!MapTouchToScreen(x, y, mappedX, mappedY)) {
        return;
    }
    const auto px = static_cast<int32_t>(mappedX);
    const auto py = static_cast<int32_t>(mappedY);
    // The hit test uses the mapped point, and all four edges count as inside.
    if (px >= m_touchLeft && px <= m_touchRight && py >= m_touchTop && py <= m_touchBottom) {
        // Drags follow the unmapped screen points.
        m_pressX = m_lastX = x;
        m_pressY = m_lastY = y;
        // From here on Update stops the drift until the touch ends.
        m_dragging = true;
    }
}

void CMenuTextBox::DragBy(float x, float y) {
    if (m_dragX) {
        // Adds the distance since the last point, not since the press, so the caller must move the
        // last point on after each step or distance is counted twice.
        m_scrollX += x - m_lastX;
    }
    if (m_dragY) {
        m_scrollY += y - m_lastY;
    }
}

void CMenuTextBox::OnTouchMoved(float x, float y) {
    if (!m_dragging) {
        return;
    }
    DragBy(x, y);
    m_lastX = x;
    m_lastY = y;
}

void CMenuTextBox::OnTouchEnded(float x, float y) {
    if (m_dragging) {
        // Adds the stretch between the last move and the release. The flag is cleared afterwards,
        // and the drift goes on from the offset reached.
        DragBy(x, y);
    }
    m_dragging = false;
}

void CMenuTextBox::SetStringId(int32_t id) {
    m_stringId = id;
    // Goes back to the string table; the run-time text stays in the buffer but is no longer shown.
    m_useTextBuffer = false;
}

void CMenuTextBox::SetText(const char* text) {
    // Without a buffer or with a null text, the box goes on showing what it had.
    if (m_textBuffer.empty() || text == nullptr) {
        return;
    }
    // A longer text is cut to the buffer.
    const size_t length = std::min(std::strlen(text), m_textBuffer.size() - 1);
    std::memcpy(m_textBuffer.data(), text, length);
    m_textBuffer[length] = '\0';
    m_useTextBuffer = true;
}

// The commands go through the virtual setters, so a derived box that overrides them is followed
// here too.
void CMenuTextBox::OnCommand(const std::string& command, int /*value*/) {
    std::string argument;
    if (menutext::CommandArgument(command, "SetStringId ", argument)) {
        SetStringId(std::atoi(argument.c_str()));
    }
    if (menutext::CommandArgument(command, "SetString ", argument)) {
        SetStringId(menutext::StringIdOfKey(argument));
    }
    if (menutext::CommandArgument(command, "SetText ", argument)) {
        SetText(argument.c_str());
    }
    if (menutext::CommandArgument(command, "ResetScroll", argument)) {
        m_scrollX = static_cast<float>(m_startX);
        m_scrollY = static_cast<float>(m_startY);
    }
}
