/*
 * Scrolls one line of text across a band by deriving its position from elapsed time instead of
 * storing it. ApplyTemplate copies the record, then PostLoad turns the layout module into band
 * edges and enters the pause; until then the state is idle and nothing is drawn. Update ends the
 * pause, while Draw detects that the text has left and starts the next one, so a pass can finish
 * only while the ticker is being drawn. Clock and speed are static, so a pause begun by one ticker
 * also restarts the clock the others read.
 */
#include "Menu/CMenuMultiTextScrollable.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuManager.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "Multiplayer/GameMpManager.h"

#include <algorithm>
#include <cstring>

namespace {

void PickNextInfoMessage() {
    if (GameMpManager* mp = GameMpManager::Get()) {
        mp->PickNextRotatingText();
    }
}

// Null without a multiplayer manager; Draw then leaves before it touches the font or the clip.
const char* CurrentInfoMessage() {
    const GameMpManager* mp = GameMpManager::Get();
    return mp != nullptr ? mp->GetCurrentRotatingText() : nullptr;
}

} // namespace

CMenuMultiTextScrollable::CMenuMultiTextScrollable(int32_t kind) : IMenuObject(kind) {}

void CMenuMultiTextScrollable::ResetShared() {
    s_clockMs = 0;
    s_speed = 0.0f;
}

bool CMenuMultiTextScrollable::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuMultiTextScrollable>(stream, *this, "menu_ticker", 1);
}

void CMenuMultiTextScrollable::ApplyTemplate(const CTemplateMenuMultiTextScrollable& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_fontId = record.fonts.fonts.front().font;
    m_layoutSpriteId = record.sprites.value1;
    m_secondSpriteId = record.sprites.value2;
    m_layoutFrame = record.layoutFrame;
    m_layoutModule = record.layoutModule;
    m_vAlign = record.vAlign;
    m_hAlign = record.hAlign;
    m_bufferLength = record.bufferLength;
    m_reserved3 = record.reserved3;
    m_reserved1 = record.reserved1;
    m_reserved2 = record.reserved2;
    // Shared by all tickers: the record applied last sets the speed for every one of them.
    s_speed = record.speed;
    m_textColour = record.colour.color1;
    m_gradientColour = record.colour.color2;
    m_gradient = record.colour.flag;
    SetEnabled(record.enabled);
    SetVisible(record.enabled);
}

void CMenuMultiTextScrollable::PostLoad() {
    m_buffer.clear();
    if (m_bufferLength > 0) {
        // The extra character holds the terminator, and the zero fill makes the buffer a valid
        // empty string from the start.
        m_buffer.assign(static_cast<size_t>(m_bufferLength) + 1, '\0');
    }
    SSpriteRect rect;
    if (const CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId)) {
        layout->GetFModuleRect(rect, m_layoutFrame, m_layoutModule, 0, 0, 0);
    }
    m_bandX = rect.left;
    m_bandY = rect.top;
    m_bandWidth = static_cast<int16_t>(rect.right - rect.left);
    m_bandHeight = static_cast<int16_t>(rect.bottom - rect.top);
    m_bandLeft = rect.left;
    m_bandRight = rect.right;
    StartPause();
}

void CMenuMultiTextScrollable::StartPause() {
    PickNextInfoMessage();
    s_clockMs = 0;
    m_state = kPausing;
}

void CMenuMultiTextScrollable::Update(int dtMs) {
    if (!IsEnabled()) {
        return;
    }
    s_clockMs += dtMs;
    if (m_state == kPausing && s_clockMs >= kPauseMs) {
        PickNextInfoMessage();
        // Restarting at zero drops any overshoot (2013 ms loses 13), so the clock now counts
        // scrolling time and the text starts exactly at the right edge.
        s_clockMs = 0;
        m_state = kScrolling;
    }
}

void CMenuMultiTextScrollable::Draw() {
    if (!IsVisible() || m_state != kScrolling) {
        return;
    }
    const char* text = m_hasFixedText ? m_buffer.data() : CurrentInfoMessage();
    CFont* font = CMenuManager::GetMenuFont(m_fontId);
    if (text == nullptr || font == nullptr) {
        return;
    }
    const uint32_t savedColour = font->GetColor();
    // A zero fourth byte in the record's colour selects the menu font's own colour instead.
    font->SetColor(menutext::ColourWord(m_textColour[3] != 0 ? m_textColour : CMenuManager::GetFontColor(m_fontId)));
    if (m_gradient) {
        font->SetGradientColor(menutext::ColourWord(m_gradientColour));
    }
    font->SetUseGradient(m_gradient ? 1 : 0);
    const CGame* game = GetGameIfCreated();
    const float scale = game != nullptr ? std::min(game->GetScaleX(), game->GetScaleY()) : 1.0f;
    font->SetCharSpacing(static_cast<int16_t>(scale));
    font->SetPalette(CMenuManager::GetFontPalette(m_fontId));

    // Added to both edges, so alignment shifts the band without changing its width.
    const int32_t hOffset = menutext::AlignOffset(m_hAlign, m_bandWidth);
    const int32_t bandLeft = m_bandLeft + hOffset;
    const int32_t bandRight = m_bandRight + hOffset;
    const int32_t y = m_bandY + menutext::AlignOffset(m_vAlign, m_bandHeight);

    const SClipRect savedClip = SpriteClipRect;
    SClipRect band = savedClip;
    // Clamping keeps the band within the clip already in force. A band wholly outside collapses to
    // zero width: 500 to 600 in a clip of 0 to 480 gives 480 to 480.
    band.left = std::clamp(bandLeft, savedClip.left, savedClip.right);
    band.right = std::max(band.left, std::clamp(bandRight, savedClip.left, savedClip.right));
    SetClipRectFrom(band);

    int spaceWidth = 0;
    int textWidth = 0;
    int height = 0;
    font->GetTextSize(" ", spaceWidth, height, nullptr);
    font->GetTextSize(text, textWidth, height, nullptr);
    textWidth += kGapBlanks * spaceWidth;
    const CMenuManager* manager = CMenuManager::Get();
    const float menuWidth = manager != nullptr ? static_cast<float>(manager->GetMenuWidth()) : 480.0f;
    // At speed -0.05, menu width 960 and clock 1000 the offset is -100 pixels. Without a manager
    // the 480 fallback leaves the speed unscaled.
    const int32_t x = bandRight + static_cast<int32_t>(s_speed * menuWidth / 480.0f * static_cast<float>(s_clockMs));
    font->DrawString(text, x, y, 0, 255, 0, CFont::kWholeText, nullptr, true);
    SetClipRectFrom(savedClip);
    // With a band of 0 to 480 and a width of 330 including the gap, the pass ends once x reaches
    // -330, after 810 pixels of travel. This relies on a negative speed.
    if (bandLeft >= x + textWidth) {
        StartPause();
    }
    font->SetPalette(0);
    font->SetColor(savedColour);
}

void CMenuMultiTextScrollable::OnCommand(const std::string& command, int /*value*/) {
    std::string argument;
    if (!menutext::CommandArgument(command, "SetText ", argument)) {
        return;
    }
    // Without room the command is ignored; a longer text is cut to the room.
    if (m_buffer.empty()) {
        return;
    }
    // The subtraction cannot wrap because an empty buffer returned above. Nine bytes keep eight
    // characters of a longer argument, plus the terminator.
    const size_t length = std::min(argument.size(), m_buffer.size() - 1);
    std::memcpy(m_buffer.data(), argument.data(), length);
    m_buffer[length] = '\0';
    m_hasFixedText = true;
}
