/*
 * Copies the player's online counters, rank data and back-end profile into the statistics widgets,
 * which are found by fixed ids. FillStatisticsScreen settles the layout and takes one snapshot of
 * the counters first, then hands both to the fill steps. The steps write different widgets, so
 * they do not depend on each other's order. Without GameMpManager or ConclaveManager the matching
 * part of the screen keeps what it showed before, while the number fields are written in either
 * case. A widget that is missing or of another type is skipped.
 */
#include "Screens/MenuStatisticsScreen.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuText.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/MenuScriptArgs.h"

#include "bkf/DataTextFormat.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace statisticsscreen {
namespace {

constexpr int32_t kCompactScreenHeight = 320;
constexpr int32_t kRankBadgePreview = 150665;
constexpr int32_t kRankBadgeFrame = 3;
constexpr int32_t kRankPicturePreview = 150689;
// Added to the frame that GetRankFrame gives: a result of 2 shows frame 10 of the preview.
constexpr int32_t kRankPictureFirstFrame = 8;
constexpr int32_t kUserNameText = 150700;
constexpr int32_t kLevelText = 150702;
constexpr int32_t kRankText = 150703;
constexpr int32_t kNextRankText = 150705;
constexpr int32_t kNextLevelText = 150706;
constexpr int32_t kLevelFormatString = 1635;
constexpr int32_t kXpToGoFormatString = 1636;
// Label and value of the first date, the second date and the play time.
constexpr int32_t kProfileRows[3][2] = {{150707, 150708}, {150709, 150710}, {150711, 150712}};
constexpr int32_t kMatchesText = 150714;
constexpr int32_t kKillsText = 150716;
constexpr int32_t kLossesText = 150718;
constexpr int32_t kProfileCountText = 150720;
constexpr int32_t kDeathsText = 150722;
constexpr int32_t kWinsText = 150724;
constexpr int32_t kWinBar = 150696;
constexpr int32_t kWinRatioText = 150726;
constexpr int32_t kKillBar = 150697;
constexpr int32_t kKillRatioText = 150728;
constexpr int32_t kRatioBar = 150698;
constexpr int32_t kRatioText = 150730;
constexpr int32_t kFurtherCountText = 150732;
constexpr int32_t kFavouriteMapText = 150737;
constexpr int32_t kFavouriteModeText = 150739;
constexpr int32_t kFavouriteFramePreviews[3] = {150690, 150691, 150692};

// The online statistics by their place in the own ranking: matches, kills, deaths and experience, then the
// wins, and the count shown last.
constexpr int kMatchesStat = 0;
constexpr int kWinsStat = 4;
constexpr int kFurtherCountStat = 5;

// The zero defaults double as the values shown when the online services are not there.
struct OnlineStatistics {
    int32_t matches = 0, kills = 0, deaths = 0, experience = 0, wins = 0, furtherCount = 0, evolveCount = 0;
    float ratio = 0.0f;
};

// Both the hub and its match services may be null; the untouched zeros are returned then, so
// callers need no check of their own.
OnlineStatistics ReadOnlineStatistics() {
    OnlineStatistics stats;
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    if (services == nullptr) {
        return stats;
    }
    const CMatchWebComponent& web = services->matchWeb();
    stats.matches = web.GetOwnStat(kMatchesStat);
    stats.kills = web.GetOwnStat(match_web::OwnRanking::kKills);
    stats.deaths = web.GetOwnStat(match_web::OwnRanking::kDeaths);
    stats.experience = web.GetOwnStat(match_web::OwnRanking::kExperience);
    stats.wins = web.GetOwnStat(kWinsStat);
    stats.furtherCount = web.GetOwnStat(kFurtherCountStat);
    stats.evolveCount = web.GetOwnStat(match_web::OwnRanking::kEvolveCount);
    stats.ratio = web.GetOwnRatio();
    return stats;
}

// Gives an empty text instead of null when there is no game or no such string, because callers
// build std::string from the result.
const char* String(int32_t id) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

// True only for Japanese, Korean and Chinese on screens up to and including 320 high. The fill
// steps then join texts that otherwise stand in two widgets and hide the spare one.
bool IsCompactLayout() {
    const CGame* game = GetGameIfCreated();
    if (ScreenHeight > kCompactScreenHeight || game == nullptr) {
        return false;
    }
    const int32_t language = game->GetLanguage();
    return language == kLanguageJapanese || language == kLanguageKorean || language == kLanguageChinese;
}

void SetText(int32_t id, const std::string& text) {
    if (auto* widget = FindMenuWidget<CMenuText>(id)) {
        widget->SetText(text);
    }
}

// The text shows the string of that id: its custom text is cleared.
void SetStringId(int32_t id, int32_t stringId) {
    if (auto* widget = FindMenuWidget<CMenuText>(id)) {
        widget->SetText("");
        widget->SetStringId(stringId);
    }
}

// Looks the widget up without regard to its type, so it serves labels and values alike.
void SetVisible(int32_t id, bool visible) {
    CMenuManager* menus = CMenuManager::Get();
    if (IMenuObject* widget = menus != nullptr ? menus->FindWidget(id) : nullptr) {
        widget->SetVisible(visible);
    }
}

void SetFrame(int32_t id, int32_t frame) {
    if (auto* preview = FindMenuWidget<CMenuFramePreview>(id)) {
        preview->SetDisplayFrame(frame);
    }
}

void SetProgress(int32_t id, float progress) {
    if (auto* bar = FindMenuWidget<CMenuProgressBar>(id)) {
        bar->SetProgress(progress);
    }
}

// The format must hold exactly one floating-point conversion; a result over 31 characters is cut
// to fit the buffer.
std::string Printed(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Number(int32_t value) {
    return std::to_string(value);
}

// In the compact layout the label goes in front of the value, since the caller hides the label's
// own widget. The label is read through its string id, so a custom text set on it is not picked
// up. If the label widget is missing, the value is left with a leading blank.
std::string WithLabel(bool compact, int32_t labelId, const char* value) {
    if (!compact) {
        return value;
    }
    const CMenuText* label = FindMenuWidget<CMenuText>(labelId);
    const std::string labelText = label != nullptr ? String(label->GetStringId()) : std::string();
    return labelText + " " + value;
}

void FillRankAndLevel(const GameMpManager& mp, const OnlineStatistics& stats, bool compact) {
    SetFrame(kRankBadgePreview, kRankBadgeFrame);
    SetFrame(kRankPicturePreview, mp.GetRankFrame(stats.experience, stats.evolveCount) + kRankPictureFirstFrame);
    COnlineHub* hub = COnlineHub::Get();
    SetText(kUserNameText, hub != nullptr ? hub->GetUserName() : std::string());

    const std::string levelText = bkf::FormatDataText(String(kLevelFormatString), {mp.GetLevelForXp(stats.experience)});
    SetText(kLevelText, levelText);
    // Set in both layouts, so a refill after a language change brings the text back; the compact
    // layout shows the level behind the rank name instead.
    SetVisible(kLevelText, !compact);
    const int32_t rankNameId = mp.GetRankNameStringId(stats.experience);
    if (compact) {
        SetText(kRankText, std::string(String(rankNameId)) + " " + levelText);
    } else {
        // Must go through the string id setter, which also clears the joined text a compact fill
        // may have left.
        SetStringId(kRankText, rankNameId);
    }

    // This is the total experience at which the next level starts, not the amount missing; below 1
    // there is no further level. With 1200 experience and a next level at 1500, the text is made
    // from 300.
    const int32_t next = mp.GetXpForNextLevel(stats.experience);
    const std::string toGo =
        next < 1 ? std::string("-")
                 : bkf::FormatDataText(String(kXpToGoFormatString), {static_cast<int64_t>(next) - stats.experience});
    // The rank held at the next threshold, or the present rank when no level is left.
    const int32_t nextRankNameId = mp.GetRankNameStringId(next < 1 ? stats.experience : next);
    SetText(kNextLevelText, compact ? toGo + " " + String(nextRankNameId) : toGo);
    SetStringId(kNextRankText, nextRankNameId);
    SetVisible(kNextRankText, !compact);
}

void FillProfile(const ConclaveManager& backEnd, bool compact) {
    // The texts share static buffers: each is copied before the next is made.
    const std::string values[3] = {backEnd.GetFirstDateText(), backEnd.GetSecondDateText(), backEnd.GetPlayTimeText()};
    for (size_t row = 0; row < 3; ++row) {
        SetText(kProfileRows[row][1], WithLabel(compact, kProfileRows[row][0], values[row].c_str()));
        // The label's text is already part of the value in the compact layout, so showing it would
        // repeat it.
        SetVisible(kProfileRows[row][0], !compact);
    }
    const CQuorra* storage = backEnd.GetStorage();
    SetText(kProfileCountText, Number(storage != nullptr ? storage->GetOwnCard().counter : 0));

    SetStringId(kFavouriteMapText, backEnd.GetFavouriteMapStringId());
    SetStringId(kFavouriteModeText, backEnd.GetFavouriteModeStringId());
    // The first preview has its own getter; the other two are filled through the reference
    // arguments of the next call.
    int32_t frames[3] = {backEnd.GetFavouriteFrame(), 0, 0};
    backEnd.GetFavouriteFrames(frames[1], frames[2]);
    for (size_t i = 0; i < 3; ++i) {
        SetFrame(kFavouriteFramePreviews[i], frames[i]);
    }
}

void FillNumbers(const OnlineStatistics& stats) {
    SetText(kMatchesText, Number(stats.matches));
    SetText(kKillsText, Number(stats.kills));
    // Every match that was not won counts as lost.
    SetText(kLossesText, Number(stats.matches - stats.wins));
    SetText(kDeathsText, Number(stats.deaths));
    SetText(kWinsText, Number(stats.wins));
    // Without matches there is no share to compute, and the bar keeps its earlier progress.
    if (stats.matches > 0) {
        SetProgress(kWinBar, static_cast<float>(stats.wins) / static_cast<float>(stats.matches));
    }
    // A divisor of 1 stands in for zero losses: 5 wins in 5 matches print "5.0", while 7 wins in
    // 10 print 7 / 3 as "2.3".
    const int32_t losses = stats.wins == stats.matches ? 1 : stats.matches - stats.wins;
    SetText(kWinRatioText, Printed("%.1f", static_cast<double>(stats.wins) / losses));
    // Same rule as for losses: 12 kills without a death give 12.0.
    const int32_t deaths = stats.deaths == 0 ? 1 : stats.deaths;
    const double killRatio = static_cast<double>(stats.kills) / deaths;
    SetProgress(kKillBar, static_cast<float>(killRatio));
    SetText(kKillRatioText, Printed("%.1f", killRatio));
    SetProgress(kRatioBar, stats.ratio);
    // The bar takes the ratio as a fraction and the text shows it times 100: 0.4567 prints
    // "45.67".
    SetText(kRatioText, Printed("%2.2f", static_cast<double>(stats.ratio) * 100.0));
    SetText(kFurtherCountText, Number(stats.furtherCount));
}

} // namespace
} // namespace statisticsscreen

void FillStatisticsScreen() {
    using namespace statisticsscreen;
    const bool compact = IsCompactLayout();
    const OnlineStatistics stats = ReadOnlineStatistics();
    if (const GameMpManager* mp = GameMpManager::Get()) {
        FillRankAndLevel(*mp, stats, compact);
    }
    if (const ConclaveManager* backEnd = ConclaveManager::Get()) {
        FillProfile(*backEnd, compact);
    }
    FillNumbers(stats);
}
