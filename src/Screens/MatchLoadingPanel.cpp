/*
 * Draws the text of a match's loading screen: the title, the mode's name, the setting lines and a
 * tip, placed by one whole-number scale. Paint reads the session anew at each call and takes the
 * lines from SettingLines, which looks labels up by text id and formats the numbers behind them.
 * Nothing is kept between calls. A missing game or text becomes an empty string, and a missing
 * font skips its drawing.
 */
#include "Screens/MatchLoadingPanel.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/GameMpManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kTitleFontKind = 0;
constexpr int kTextFontKind = 1;

// The fallback is an empty string, not null, because the result goes into a %s and into
// std::string, and neither accepts null.
const char* TextOf(int32_t textId) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr && textId >= 0 ? game->GetString(textId) : nullptr;
    return text != nullptr ? text : "";
}

// The format must take a string and then an int. A longer line is cut to 255 characters and still
// terminated.
std::string LabelledNumber(const char* format, int32_t labelTextId, int32_t number) {
    char line[256];
    std::snprintf(line, sizeof line, format, TextOf(labelTextId), number);
    return line;
}

CFont* FontOfKind(int kind) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr ? sprites->GetFont(kind) : nullptr;
}

} // namespace

std::array<std::string, MatchLoadingPanel::kSettingLineCount>
MatchLoadingPanel::SettingLines(const GameMpManager& session) {
    return {
        LabelledNumber("%s %d", kTimeLimitTextId, session.GetTimeLimitMinutes()),
        LabelledNumber("%s %d", GameMpManager::GetGoalLabelTextId(session.GetGameMode()), session.GetScoreLimit()),
        LabelledNumber("%s: %d", kMaxPlayersTextId, session.GetMaxPlayers()),
        TextOf(session.IsWeaponsStay() ? kWeaponsStayOnTextId : kWeaponsStayOffTextId),
        TextOf(session.IsAimAssist() ? kAimAssistOnTextId : kAimAssistOffTextId),
        TextOf(session.IsTeamBalanceOn() ? kTeamBalanceOnTextId : kTeamBalanceOffTextId),
    };
}

void MatchLoadingPanel::Paint(const GameMpManager& session, int32_t titleTextId, int32_t tipTextId, int32_t width,
                              int32_t height) {
    // The layout's unit: the larger of the screen's scales to 480 x 320, to the nearest whole (halves down).
    const float scale = std::max(width / 480.0f, height / 320.0f);
    // On 1024 x 768 the scales are 2.13 and 2.4, so s is ceil(1.9) = 2; a scale of exactly 1.5
    // gives 1.
    const int s = static_cast<int>(std::ceil(scale - 0.5f));
    if (CFont* titleFont = FontOfKind(kTitleFontKind)) {
        titleFont->DrawString(TextOf(titleTextId), 20 * s, 10 * s, kHeadingAnchor, 255, 0, CFont::kWholeText, nullptr,
                              false);
    }
    CFont* font = FontOfKind(kTextFontKind);
    // The title has its own font and is already drawn here; everything below needs this font, also
    // for its line height.
    if (font == nullptr) {
        return;
    }
    font->DrawString(TextOf(CMenuManager::GetGameModeStringId(session.GetGameMode())), 20 * s, 30 * s, kHeadingAnchor,
                     255, 0, CFont::kWholeText, nullptr, false);
    const int lineHeight = font->GetLineHeight();
    int y = 2 * height / 5;
    for (const std::string& line : SettingLines(session)) {
        font->DrawString(line.c_str(), 20 * s, y, kSettingAnchor, 255, 0, CFont::kWholeText, nullptr, false);
        y += lineHeight;
    }
    if (tipTextId == 0) {
        return;
    }
    std::array<char, kTipCapacity> tip{};
    // The wrap width leaves out a fifth of the screen and the left offset: 1024 wide with s = 2
    // gives 1024 - 204 - 110 = 710.
    font->WrapText(TextOf(tipTextId), tip.data(), tip.size(), width - width / 5 - 55 * s, ' ');
    font->DrawString(tip.data(), 55 * s, height - 4 * lineHeight, kHeadingAnchor, 255, 0, CFont::kWholeText, nullptr,
                     false);
}
