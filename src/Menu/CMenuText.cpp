/*
 * Shows one line or wrapped block of menu text inside a rectangle taken from a sprite layout.
 * Loading copies a record into the members, and PostLoad then turns the text key and module
 * numbers into a string id, a rectangle and scroll limits; nothing is drawn before that. Update
 * advances the scroll clock, copies position and alpha from a slide parent and refreshes a number
 * taken from the game. Draw combines these with the chosen text and sets up the font, which is
 * shared, so colour and palette are reset at the end.
 */
#include "Menu/CMenuText.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "HUD/CFont.h"
#include "Menu/CMenuContainer.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/IMenuChildOrigin.h"
#include "Menu/MenuWidgetText.h"
#include "Player/CWeaponUpgrades.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Wrap widths are given on a 480-wide reference; the menus are 960 wide.
constexpr int32_t kMenuReferenceWidth = 960;

uint8_t Faded(uint8_t alpha, uint8_t slideAlpha) {
    if (slideAlpha == 255) {
        return alpha;
    }
    return static_cast<uint8_t>(static_cast<int>(slideAlpha / 255.0 * alpha));
}

// Keys may come without their "STR_" prefix.
int32_t TextStringId(std::string key) {
    // A key shorter than four characters also fails this comparison and gets the prefix, so "OK"
    // is looked up as "STR_OK".
    if (key.compare(0, 4, "STR_") != 0) {
        key = "STR_" + key;
    }
    return menutext::StringIdOfKey(key);
}

} // namespace

CMenuText::CMenuText(int32_t kind) : IMenuObject(kind) {}

bool CMenuText::Load(CDataStream& stream) {
    CTemplateMenuText record;
    // A failed read returns before ApplyTemplate, so the widget keeps the values it had.
    if (!ReadMenuTemplate(stream, record, "menu_text", 1)) {
        return false;
    }
    ApplyTemplate(record);
    return true;
}

// Copies plain values only. Sprite and module numbers are not looked up until PostLoad.
void CMenuText::ApplyTemplate(const CTemplateMenuText& record) {
    SetId(record.id);
    if (CMenuContainer* parent = FindGroupById(record.parentId)) {
        parent->AddChild(this);
    }
    // Only the first font of the record is used; a record without fonts gets font 0.
    m_fontId = record.fonts.fonts.empty() ? 0 : record.fonts.fonts.front().font;
    m_layoutSpriteId = record.sprites.value1;
    m_secondSpriteId = record.sprites.value2;
    m_textKey = record.textKey.c_str();
    m_layoutFrame = record.layoutFrame;
    m_textModule = record.textModule;
    m_vAlign = record.vAlign;
    m_hAlign = record.hAlign;
    m_wrapWidth = record.wrapWidth;
    m_scrolling = record.scrolling;
    m_scrollStartModule = record.scrollStartModule;
    m_scrollEndModule = record.scrollEndModule;
    m_scrollSpeed = record.scrollSpeed;
    m_textColour = record.colour.color1;
    m_gradient = record.colour.flag;
    m_gradientColour = record.colour.color2;
    m_valueSource = record.valueSource;
    // ReadSource looks at m_valueSource, so that must be set first. The value is stored as custom
    // text, which takes precedence over the string table.
    m_lastValue = ReadSource();
    if (m_lastValue) {
        m_customText = std::to_string(*m_lastValue);
    }
}

// An empty result means there is nothing to show from a source. Credits without an upgrades object
// count as a real 0, so the text then reads "0".
std::optional<int32_t> CMenuText::ReadSource() const {
    const CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return std::nullopt;
    }
    if (m_valueSource == kSourceCoins) {
        return game->GetCoinsCount();
    }
    if (m_valueSource == kSourceCredits) {
        const CWeaponUpgrades* upgrades = game->GetWeaponUpgrades();
        return upgrades != nullptr ? upgrades->GetCredits() : 0;
    }
    return std::nullopt;
}

void CMenuText::PostLoad() {
    m_stringId = TextStringId(m_textKey);
    const CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId);
    // Reports false for a missing sprite or a module number outside the frame and leaves the
    // rectangle untouched, so callers must test the result before they use it.
    const auto moduleRect = [&](int32_t module, SSpriteRect& rect) {
        if (layout == nullptr || module < 0 || module >= layout->GetFrameFModuleCount(m_layoutFrame)) {
            return false;
        }
        layout->GetFModuleRect(rect, m_layoutFrame, module, 0, 0, 0);
        return true;
    };
    SSpriteRect rect;
    if (moduleRect(m_textModule, rect)) {
        m_textX = rect.left;
        m_textY = rect.top;
        m_textW = rect.right - rect.left;
        m_textH = rect.bottom - rect.top;
    }
    SSpriteRect start;
    SSpriteRect end;
    // Scrolling needs both limits: it runs from the left edge of the start module to the right
    // edge of the end module. If either is missing, scrolling is turned off even when the record
    // asked for it.
    if (m_scrollStartModule >= 0 && m_scrollEndModule >= 0 && moduleRect(m_scrollStartModule, start) &&
        moduleRect(m_scrollEndModule, end)) {
        m_scrollLeft = start.left;
        m_scrollRight = end.right;
    } else {
        m_scrolling = false;
    }
    SetEnabled(true);
    // Draw returns early until this is set.
    m_resolved = true;
}

void CMenuText::Update(int dtMs) {
    m_clock += dtMs;
    const CMenuContainer* parent = GetParent();
    if (parent != nullptr && parent->GetKind() == CMenuSpriteAnim::kKindSlide) {
        // If the parent does not offer this interface, the slide position and alpha keep their
        // last values.
        if (const auto* slide = dynamic_cast<const IMenuChildOrigin*>(parent)) {
            m_slideX = static_cast<int32_t>(slide->GetChildOriginX());
            m_slideY = static_cast<int32_t>(slide->GetChildOriginY());
            m_slideAlpha = slide->GetChildAlpha();
        }
    }
    const std::optional<int32_t> value = ReadSource();
    // The custom text is rewritten only when the value differs from the last one seen, so a text
    // given by SetText stays until the source changes.
    if (value && value != m_lastValue) {
        m_lastValue = value;
        m_customText = std::to_string(*value);
    }
}

std::optional<std::string> CMenuText::GetDisplayText() const {
    // A formatted text hides the custom text and the string id, so later changes to those show
    // only after FormatText runs again.
    if (!m_formattedText.empty()) {
        return m_formattedText;
    }
    if (!m_customText.empty()) {
        return m_customText;
    }
    const CGame* game = GetGameIfCreated();
    const char* text = m_stringId >= 0 && game != nullptr ? game->GetString(m_stringId) : nullptr;
    if (text == nullptr) {
        return std::nullopt;
    }
    return std::string(text);
}

// The source is taken from the custom text or the string table, never from an earlier result, so
// each call finds the original markers again.
void CMenuText::FormatText(const std::vector<std::string>& args) {
    std::string source;
    if (!m_customText.empty()) {
        source = m_customText;
    } else {
        const CGame* game = GetGameIfCreated();
        const char* text = m_stringId >= 0 && game != nullptr ? game->GetString(m_stringId) : nullptr;
        if (text == nullptr) {
            return;
        }
        source = text;
    }
    // One pass: what an argument brings in is never searched again.
    std::string formatted;
    size_t next = 0;
    size_t from = 0;
    // For "Buy %s for %s" with the single argument "Axe", the marker at 4 is replaced and from
    // becomes 6. The loop then ends as the arguments are used up, and the append below adds " for
    // %s" unchanged.
    for (size_t marker = source.find("%s"); marker != std::string::npos && next < args.size();
         marker = source.find("%s", from)) {
        formatted.append(source, from, marker - from);
        formatted += args[next++];
        from = marker + 2;
    }
    formatted.append(source, from, std::string::npos);
    m_formattedText = formatted;
}

void CMenuText::OnCommand(const std::string& command, int /*value*/) {
    std::string argument;
    if (menutext::CommandArgument(command, "SetStringId ", argument)) {
        // An argument that is not a number gives 0, which counts as a usable id because only
        // negative ids are refused.
        m_stringId = std::atoi(argument.c_str());
        m_customText.clear();
    }
    if (menutext::CommandArgument(command, "SetString ", argument)) {
        m_stringId = TextStringId(argument);
        m_customText.clear();
    }
    if (menutext::CommandArgument(command, "SetText ", argument)) {
        // The string id is kept, so emptying the custom text brings the string table's text back.
        m_customText = argument;
    }
}

std::array<uint8_t, 4> CMenuText::GetDrawColour() const {
    std::array<uint8_t, 4> colour = m_textColour;
    colour[3] = Faded(colour[3], m_slideAlpha);
    // A text colour with alpha 0 thus selects the menu colour of the font instead of an invisible
    // text.
    return colour[3] == 0 ? CMenuManager::GetFontColor(m_fontId) : colour;
}

void CMenuText::Draw() {
    if (!IsVisible() || !m_resolved || !IsEnabled()) {
        return;
    }
    const std::optional<std::string> shown = GetDisplayText();
    CFont* font = CMenuManager::GetMenuFont(m_fontId);
    if (!shown || font == nullptr) {
        return;
    }
    std::string text = *shown;
    // A width of -1 turns wrapping off. Other widths are doubled, so 200 becomes 400; multiplying
    // before dividing keeps the whole-number result exact.
    if (m_wrapWidth != -1) {
        std::vector<char> wrapped(kWrapCapacity, '\0');
        font->WrapText(text.c_str(), wrapped.data(), wrapped.size(), m_wrapWidth * kMenuReferenceWidth / 480, ' ');
        text = wrapped.data();
    }
    const uint32_t savedColour = font->GetColor();
    font->SetColor(menutext::ColourWord(GetDrawColour()));
    if (m_gradient) {
        std::array<uint8_t, 4> gradient = m_gradientColour;
        gradient[3] = Faded(gradient[3], m_slideAlpha);
        font->SetGradientColor(menutext::ColourWord(gradient));
        font->SetUseGradient(1);
    } else {
        // The gradient is switched explicitly both ways, because the shared font may still carry
        // the setting of another text.
        font->SetUseGradient(0);
    }
    const CGame* game = GetGameIfCreated();
    if (game != nullptr) {
        font->SetCharSpacing(static_cast<int16_t>(std::min(game->GetScaleX(), game->GetScaleY())));
    }
    // On screens up to 320 high, Korean text is raised by 2.
    const int32_t yAdjust = ScreenHeight <= 320 && game != nullptr && game->GetLanguage() == kLanguageKorean ? -2 : 0;
    font->SetPalette(CMenuManager::GetFontPalette(m_fontId));
    const int32_t hOff = menutext::AlignOffset(m_hAlign, m_textW);
    const int32_t vOff = menutext::AlignOffset(m_vAlign, m_textH);
    const int anchor = menutext::TextAnchor(m_vAlign, m_hAlign);
    const int32_t x = m_textX + hOff + m_slideX;
    const int32_t y = m_textY + vOff + m_slideY + yAdjust;
    if (m_scrolling) {
        font->SetScrollSpeed(m_scrollSpeed);
        // The scroll limits move by the same alignment and slide offsets as the text, so the
        // visible window travels with it. y needs no such limits.
        font->DrawStringScrolling(text.c_str(), x, y, anchor, m_clock, m_scrollLeft + hOff + m_slideX,
                                  m_scrollRight + hOff + m_slideX, 255, 0, CFont::kWholeText, nullptr);
    } else {
        font->DrawString(text.c_str(), x, y, anchor, 255, 0, CFont::kWholeText, nullptr, false);
    }
    font->SetPalette(0);
    font->SetColor(savedColour);
}
