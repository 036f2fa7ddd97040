/*
 * Turns the session's players into sorted lists on update and draws those lists as a scoreboard on
 * paint. The constructor fixes the game mode, the layout and the column pixels, so they hold for
 * the panel's whole life. Update reads the scroll bar, refills the lists, then refreshes and polls
 * the friend buttons; Paint walks the same lists and places the buttons on their rows. The two
 * depend on each other: Paint measures the content height that the next Update turns into the
 * scroll range, and Update supplies the scroll offset that Paint subtracts. The font and the clip
 * rectangle are shared with other drawing, so Paint puts back what it changes.
 */
#include "Screens/CPlayerRankingPanel.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CSlider.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CMessageNoticeState.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/OnlineFriendClient.h"

#include "bkf/DataTextFormat.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kRankingFont = 2;
constexpr const char* kRanksSprite = "Ranks.bsprite";
constexpr int32_t kRankingScrollTrackFrame = 109;
constexpr int32_t kRankingScrollThumbFrame = 110;
constexpr int32_t kRankingListBarFrame = 62;
constexpr int32_t kRankingEvenStripeShadowFrame = 32;
constexpr int32_t kRankingEvenStripeFrame = 61;
constexpr int32_t kRankingOddStripeFrame = 34;
constexpr int32_t kRankingSecondTeamEvenStripeFrame = 60;
constexpr int32_t kRankingSecondTeamOddStripeFrame = 33;
constexpr int32_t kRankingHighlightFrame = 37;
constexpr int32_t kRankingSecondTeamHighlightFrame = 248;
constexpr int32_t kRankingHighlightGlowFrame = 38;
constexpr int32_t kRankingFriendButtonFrame = 35;
constexpr int32_t kRankingFriendButtonPressedFrame = 36;
constexpr int32_t kRankingDefaultAvatarFrame = 65;
constexpr int32_t kRankingRankBackgroundFrame = 41;
constexpr int32_t kRankingRankFirstFrame = 28;
// Reference x of the stripes, the bar and the friend buttons.
constexpr float kRankingStripeX = 89.0f;
constexpr float kRankingFriendButtonX = 758.0f;
constexpr int32_t kRankingRankedMode = 7;
// In this mode the two mode2Counters stand in for kills and deaths, both in the row values and in
// the captions.
constexpr int32_t kRankingCountersMode = 2;
// Colour words, bytes red, green, blue, alpha in memory order.
constexpr uint32_t kRankingRowColour = 0xFFBCAA91u;
constexpr uint32_t kRankingOwnRowColour = 0xFFFFFFFFu;
constexpr uint32_t kRankingCaptionColour = 0xFFF1C074u;
constexpr int32_t kRankingCentred = 0x22;
constexpr int32_t kRankingLeftMiddle = 0x21;
constexpr int32_t kRankingRightMiddle = 0x24;

// Reference x per column, turned into pixels once in the constructor. Online rows use 0 for the
// avatar, 1 for the rank, 2 for the level (right edge), 3 for the name and 4 to 6 for the numbers;
// offline the name starts at column 0.
constexpr std::array<int32_t, CPlayerRankingPanel::kColumns> kRankingStandardColumns = {109, 147, 210, 223,
                                                                                        515, 599, 695, 758};
// Here column 0 is the place, 1 the name, and 2 to 6 the five numbers; the name is clipped at the
// x of column 2.
constexpr std::array<int32_t, CPlayerRankingPanel::kColumns> kRankingMode7Columns = {72,  246, 424, 554,
                                                                                     684, 794, 996, 0};

const char* RankingText(int32_t stringId) {
    return ChatboardDialog::LocalisedString(stringId);
}

} // namespace

// What every row of one paint shares.
struct CPlayerRankingPanel::SRowPaint {
    GameMpManager* session = nullptr;
    int32_t alpha = 255;
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    // With no session this stays -1, which matches no row because listed ids are indexes into the
    // player list.
    int32_t myId = -1;
};

CPlayerRankingPanel::CPlayerRankingPanel(const Rect& rect, bool online) : CButton(0, 0, 0, -1), m_online(online) {
    m_layout = ComputeCurrentPauseMenuLayout();
    SetTouchRect(rect);
    m_font = CSpriteManager::GetCachedFont(kRankingFont);
    m_lineHeight = m_font != nullptr ? m_font->GetLineHeight() : 0;
    m_sheet = ChatboardDialog::FindSheet();
    if (m_sheet != nullptr) {
        m_sheet->SetScale(m_layout.scale, m_layout.scale);
        m_sheet->ComputeFrameBounds();
    }
    m_scrollBar =
        std::make_unique<CSlider>(m_sheet, m_layout.scale, kRankingScrollTrackFrame, kRankingScrollThumbFrame, rect);
    SetEnabled(false);
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // The mode is read once, here. Without a session it is 0, which selects the standard columns
    // and the kill and death values.
    m_gameMode = session != nullptr ? session->GetGameMode() : 0;
    m_mode7 = m_gameMode == kRankingRankedMode;
    const auto& reference = m_mode7 ? kRankingMode7Columns : kRankingStandardColumns;
    for (size_t column = 0; column < reference.size(); ++column) {
        // These pixels leave out the viewport shift; ColumnPixel adds it at each paint, so a
        // change of the driver's size needs no new columns.
        m_columns[column] = m_layout.X(static_cast<float>(reference[column]));
    }
    if (m_online) {
        SyncFriendButtons();
    }
    m_scrollOffset = 0;
    // Must come last, as it uses the scroll bar and the game mode set above. The lists are then
    // filled before the first paint, while the scroll range is still 0 to 0 because nothing has
    // been measured.
    Update();
}

// Defined here because the header only forward-declares CSlider and CButtonSpr, and unique_ptr
// needs the complete types to delete them.
CPlayerRankingPanel::~CPlayerRankingPanel() = default;

CButtonSpr* CPlayerRankingPanel::GetFriendButton(int32_t slot) const {
    // Any slot outside the list, including -1, gives null, so callers must check the result.
    return slot >= 0 && slot < GetFriendButtonCount() ? m_friendButtons[static_cast<size_t>(slot)].get() : nullptr;
}

void CPlayerRankingPanel::InsertSorted(std::vector<TPlayerStat>& list, const TPlayerStat& stat, int32_t score,
                                       const std::vector<MpPlayer>& players) {
    // Before the first lower score: highest first, equal scores in the order of their ids.
    const auto lower = std::find_if(list.begin(), list.end(), [&](const TPlayerStat& entry) {
        // A playerId is used directly as an index into players, so the list may only hold ids
        // taken from that same vector. With scores 30, 20, 20 in the list, a new 25 goes before
        // the first 20, while a new 20 finds no lower score and goes to the end.
        return players[static_cast<size_t>(entry.playerId)].GetScore() < score;
    });
    list.insert(lower, stat);
}

void CPlayerRankingPanel::Update() {
    CButton::Update();
    const int32_t visible = m_touchRect.y1 - m_touchRect.y0;
    // The content height comes from the last Paint. With 500 pixels of rows in a 300 pixel panel
    // the range is 0 to 200; content shorter than the panel gives 0 rather than a negative limit.
    m_scrollBar->SetRange(0, std::max(0, m_contentHeight - visible));
    m_scrollBar->Update();
    m_scrollOffset = m_scrollBar->GetSliderValue();

    // Cleared before the session check, so the lists are empty, not stale, once the session is
    // gone.
    for (auto& list : m_lists) {
        list.clear();
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    const bool teams = session->IsTeamGameMode();
    const auto& players = session->GetPlayers();
    for (size_t index = 0; index < players.size(); ++index) {
        const auto id = static_cast<int32_t>(index);
        if (!session->IsPlayerActive(id)) {
            continue;
        }
        const MpPlayer& player = players[index];
        const int32_t kills = m_gameMode == kRankingCountersMode ? player.mode2Counters[0] : player.kills;
        // In team modes, team 1 fills the first list and any other team value lands in the second.
        std::vector<TPlayerStat>& list =
            !teams ? m_lists[LIST_SINGLE] : (player.team == 1 ? m_lists[LIST_FIRST_TEAM] : m_lists[LIST_SECOND_TEAM]);
        // The value shown in the row and the score that orders it are separate: a player with
        // fewer kills can still stand higher.
        InsertSorted(list, {id, kills}, player.GetScore(), players);
    }
    // Runs before the requests are sent, so the buttons polled below already reflect who has left
    // or become a friend.
    if (m_online) {
        SyncFriendButtons();
    }
    if (!session->IsLocalConnection()) {
        SendFriendRequests(*session);
    }
    if (teams) {
        // An empty team publishes -1. Otherwise the first entry is the best, which relies on the
        // descending order kept by InsertSorted.
        const auto best = [](const std::vector<TPlayerStat>& list) { return list.empty() ? -1 : list[0].playerId; };
        session->SetBestPlayerOfTeam(1, best(m_lists[LIST_FIRST_TEAM]));
        session->SetBestPlayerOfTeam(2, best(m_lists[LIST_SECOND_TEAM]));
    }
}

void CPlayerRankingPanel::SyncFriendButtons() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    const auto slots = static_cast<int32_t>(session->GetPlayers().size());
    const int32_t buttonHeight = m_sheet != nullptr ? m_sheet->GetFrameHeight(kRankingFriendButtonFrame) : 0;
    // Buttons are only added, never removed, so a button's index stays equal to its player slot.
    // The slot of a player who left keeps its button, disabled by the loop below.
    while (GetFriendButtonCount() < slots) {
        // The starting y is one button height above the layout's offset; PaintRow moves the button
        // onto its row when it draws it.
        auto button = std::make_unique<CButtonSpr>(m_layout.X(kRankingFriendButtonX), m_layout.offsetY - buttonHeight,
                                                   ChatboardDialog::kSprite, kRankingFriendButtonFrame,
                                                   kRankingFriendButtonPressedFrame, -1, 1);
        button->SetTextAnchor(CButtonSpr::kDefaultTextAnchor);
        m_friendButtons.push_back(std::move(button));
    }
    for (int32_t slot = 0; slot < GetFriendButtonCount(); ++slot) {
        bool enabled = slot != session->GetMyPlayerId() && session->IsPlayerActive(slot);
        if (enabled) {
            const char* name = session->GetPlayerNameForPlayer(slot);
            // A player without a known name may still be asked.
            enabled = name == nullptr || name[0] == '\0' || !IsOnlineFriend(name);
        }
        CButtonSpr& button = *m_friendButtons[static_cast<size_t>(slot)];
        if (button.IsEnabled() != enabled) {
            button.SetEnabled(enabled);
        }
    }
}

void CPlayerRankingPanel::SendFriendRequests(GameMpManager& session) {
    CGame* game = GetGameIfCreated();
    for (const auto& list : m_lists) {
        for (const TPlayerStat& stat : list) {
            // Offline panels normally have no buttons, so this gives null and the row is skipped.
            // The button follows the player's slot, not the position in the list.
            CButtonSpr* button = GetFriendButton(stat.playerId);
            if (button == nullptr || !button->IsEnabled()) {
                continue;
            }
            // Disabled buttons never get here, so they are not updated. An enabled one is tested
            // at the position PaintRow last gave it.
            button->Update();
            if (!button->IsActivated()) {
                continue;
            }
            const SMatchPlayerProgress details = session.GetMatchPlayerProgress(stat.playerId);
            const std::string text = bkf::FormatDataTextString(RankingText(kAddFriendText), details.name);
            if (IOnlineFriendClient* client = GetOnlineFriendClient()) {
                client->sendAddUserFriend(details.name.c_str(), nullptr, true);
            }
            if (game != nullptr) {
                game->GetStateStack().PushState(new CMessageNoticeState(text.c_str()));
            }
        }
    }
}

int32_t CPlayerRankingPanel::ColumnPixel(int32_t column, int32_t shiftX) const {
    return m_columns[static_cast<size_t>(column)] + shiftX;
}

void CPlayerRankingPanel::DrawNumber(int32_t value, int32_t x, int32_t y, int32_t anchor) {
    // The longest value, -2147483648, takes 11 characters plus the terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    // Draws in the font's current colour, which the caller must set first.
    m_font->DrawString(text, x, y, anchor, 255, 0, CFont::kWholeText, nullptr, false);
}

void CPlayerRankingPanel::Paint(int32_t alpha) {
    if (m_font == nullptr) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    gxGameState::GetPaintDriver(width, height);
    SRowPaint paint;
    paint.session = GameMpManager::GetMultiplayerGame();
    paint.alpha = alpha;
    // Half the difference between the driver's size and the stored screen centres the panel: a
    // driver 1000 wide over a 960 wide screen shifts it by 20.
    paint.shiftX = (width - ScreenWidth) / 2;
    paint.shiftY = (height - ScreenHeight) / 2;
    paint.myId = paint.session != nullptr ? paint.session->GetMyPlayerId() : -1;

    // The font comes from the sprite manager's cache, so its colour and spacing are saved here and
    // restored at the end.
    m_savedColour = m_font->GetColor();
    const int savedSpacing = m_font->GetCharSpacing();
    m_font->SetCharSpacing(static_cast<int16_t>(-3.0f * m_layout.scale));
    const SClipRect savedClip = SpriteClipRect;
    // Painted before the panel clip is set, because the captions sit half a line above the panel's
    // top edge and would be cut off by it.
    PaintCaptions(paint.shiftX, paint.shiftY);

    const SClipRect panel{m_touchRect.x0 + paint.shiftX, m_touchRect.y0 + paint.shiftY, m_touchRect.x1 + paint.shiftX,
                          m_touchRect.y1 + paint.shiftY};
    SetClipRectFrom(panel);
    // Scrolling down moves the first row up, possibly above the panel, where the clip hides it.
    const int32_t top = panel.top + static_cast<int32_t>(8.0f * m_layout.scale) - m_scrollOffset;
    int32_t y = top;
    if (m_sheet != nullptr) {
        m_sheet->PaintFrame(kRankingListBarFrame, static_cast<float>(m_layout.X(kRankingStripeX) + paint.shiftX),
                            static_cast<float>(y), 0, 255);
    }
    // Passed by reference through both lists, so numbering would carry on from one list into the
    // next.
    int32_t place = 1;
    if (paint.session != nullptr) {
        const bool teams = paint.session->IsTeamGameMode();
        y = PaintList(m_lists[teams ? LIST_FIRST_TEAM : LIST_SINGLE], false, y, place, paint);
        if (teams && !m_lists[LIST_SECOND_TEAM].empty()) {
            y += static_cast<int32_t>(6.0f * m_layout.scale);
            if (m_sheet != nullptr) {
                m_sheet->PaintFrame(kRankingListBarFrame,
                                    static_cast<float>(m_layout.X(kRankingStripeX) + paint.shiftX),
                                    static_cast<float>(y), 0, 255);
            }
            y = PaintList(m_lists[LIST_SECOND_TEAM], true, y, place, paint);
        }
    }
    // The scroll offset is in both y and top and cancels out. Three rows at scale 1 measure 39 +
    // 26 + 39 = 104, whatever the scroll position.
    m_contentHeight = y - top;
    // Restored before the scroll bar is painted, so the bar is not cut by the panel clip.
    SetClipRectFrom(savedClip);
    m_scrollBar->SetDrawOffsets(paint.shiftX, paint.shiftY);
    m_scrollBar->Paint(255);
    m_font->SetColor(m_savedColour);
    m_font->SetCharSpacing(static_cast<int16_t>(savedSpacing));
}

void CPlayerRankingPanel::PaintCaptions(int32_t shiftX, int32_t shiftY) {
    struct SCaption {
        int32_t column;
        int32_t text;
    };
    const bool counters = m_gameMode == kRankingCountersMode;
    const std::vector<SCaption> standard = {{4, counters ? 10 : 800}, {5, counters ? 11 : 805}, {6, 516}};
    const std::vector<SCaption> mode7 = {{0, 806}, {1, 515}, {2, 800}, {3, 805}, {4, 715}, {5, 1083}, {6, 516}};
    m_font->SetColor(kRankingCaptionColour);
    const int32_t y = m_touchRect.y0 + shiftY - m_lineHeight / 2;
    // Each entry pairs a column index with a string id. The standard layout captions only the
    // number columns, 4 to 6.
    for (const SCaption& caption : m_mode7 ? mode7 : standard) {
        m_font->DrawString(RankingText(caption.text), ColumnPixel(caption.column, shiftX), y, kRankingCentred, 255, 0,
                           CFont::kWholeText, nullptr, false);
    }
}

int32_t CPlayerRankingPanel::PaintList(const std::vector<TPlayerStat>& list, bool secondTeam, int32_t y, int32_t& place,
                                       const SRowPaint& paint) {
    CGame* game = GetGameIfCreated();
    gxGameState* topState = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    const int32_t stripeX = m_layout.X(kRankingStripeX) + paint.shiftX;
    for (size_t j = 0; j < list.size(); ++j) {
        const TPlayerStat& stat = list[j];
        // A player who left since the update takes no row, but the stripes keep their rhythm.
        if (!paint.session->IsPlayerActive(stat.playerId)) {
            continue;
        }
        const bool even = j % 2 == 0;
        // Even rows are taller than odd ones, and the product is cut to whole pixels: at scale 1.5
        // they are 58 and 39 high.
        const int32_t rowHeight = static_cast<int32_t>((even ? 39.0f : 26.0f) * m_layout.scale);
        const int32_t centre = y + rowHeight / 2;
        if (m_mode7) {
            m_font->SetColor(kRankingRowColour);
            PaintRowMode7(place, stat, centre, paint.shiftX);
        } else {
            if (m_sheet != nullptr) {
                if (even) {
                    // The shadow goes one pixel lower and is drawn first, so the stripe covers all
                    // but its edge.
                    m_sheet->PaintFrame(kRankingEvenStripeShadowFrame, static_cast<float>(stripeX),
                                        static_cast<float>(y + 1), 0, 255);
                    m_sheet->PaintFrame(secondTeam ? kRankingSecondTeamEvenStripeFrame : kRankingEvenStripeFrame,
                                        static_cast<float>(stripeX), static_cast<float>(y), 0, 255);
                } else {
                    m_sheet->PaintFrame(secondTeam ? kRankingSecondTeamOddStripeFrame : kRankingOddStripeFrame,
                                        static_cast<float>(stripeX), static_cast<float>(y), 0, 255);
                }
            }
            const bool own = stat.playerId == paint.myId;
            if (own && topState != nullptr && m_sheet != nullptr) {
                const SClipRect& clip = SpriteClipRect;
                const int32_t x = ColumnPixel(0, paint.shiftX);
                for (const int32_t frame : {secondTeam ? kRankingSecondTeamHighlightFrame : kRankingHighlightFrame,
                                            kRankingHighlightGlowFrame}) {
                    const int32_t frameY = centre - m_sheet->GetFrameHeight(frame) / 2;
                    // The highlight is not painted here but appended to the top state's additive
                    // frames. The clip edges travel with each entry because Paint restores the old
                    // clip before it returns.
                    topState->GetAdditiveFrames().push_back(
                        {m_sheet, frame, x, frameY, paint.alpha, clip.left, clip.top, clip.right, clip.bottom});
                }
            }
            m_font->SetColor(own ? kRankingOwnRowColour : kRankingRowColour);
            PaintRow(stat, centre, paint.shiftX);
        }
        // Only rows that were given space advance the place and y; a skipped player leaves no gap
        // in the numbering.
        ++place;
        y += rowHeight;
    }
    return y;
}

void CPlayerRankingPanel::PaintRow(const TPlayerStat& stat, int32_t y, int32_t shiftX) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const MpPlayer* player = session != nullptr ? session->FindPlayer(stat.playerId) : nullptr;
    // Nothing is drawn for a player who can't be found, yet PaintList still advances by the row's
    // height.
    if (player == nullptr) {
        return;
    }
    const SMatchPlayerProgress details = session->GetMatchPlayerProgress(stat.playerId);
    if (m_online && m_sheet != nullptr) {
        m_sheet->PaintFrame(kRankingDefaultAvatarFrame, static_cast<float>(ColumnPixel(0, shiftX)),
                            static_cast<float>(y - static_cast<int32_t>(16.0f * m_layout.scale)), 0, 255);
        // Rank and level both come from this sum, so points earned in the match count at once.
        const int32_t total = details.xp + player->GetMatchPoints();
        if (CSprite* ranks = CSpriteManager::GetCachedSprite(kRanksSprite)) {
            const int32_t rank = session->GetRankFrame(total, details.evolveCount);
            const auto x = static_cast<float>(ColumnPixel(1, shiftX));
            // The background comes first so the rank lies on top of it. Rank 0 is frame 28 and
            // rank 5 is frame 33; each frame is centred by its own height.
            for (const int32_t frame : {kRankingRankBackgroundFrame, rank + kRankingRankFirstFrame}) {
                ranks->PaintFrame(frame, x, static_cast<float>(y - ranks->GetFrameHeight(frame) / 2), 0, 255);
            }
        }
        DrawNumber(session->GetLevelForXp(total), ColumnPixel(2, shiftX), y, kRankingRightMiddle);
    }
    const int32_t nameX = ColumnPixel(m_online ? 3 : 0, shiftX);
    // The name stops 37 reference units before column 4. By the reference numbers it runs from 223
    // to 478 online and from 109 to 478 offline.
    const int32_t nameRight = ColumnPixel(4, shiftX) - static_cast<int32_t>(37.0f * m_layout.scale);
    m_font->DrawStringScrolling(vantor::core::stringc(details.name.c_str()), nameX, y, kRankingLeftMiddle, GetClock(),
                                nameX, nameRight, 255, 0, CFont::kWholeText, nullptr);
    const bool counters = m_gameMode == kRankingCountersMode;
    DrawNumber(stat.value, ColumnPixel(4, shiftX), y, kRankingCentred);
    DrawNumber(counters ? player->mode2Counters[1] : player->deaths, ColumnPixel(5, shiftX), y, kRankingCentred);
    DrawNumber(player->GetScore(), ColumnPixel(6, shiftX), y, kRankingCentred);
    CButtonSpr* button = GetFriendButton(stat.playerId);
    if (m_online && button != nullptr && button->IsEnabled() && m_sheet != nullptr) {
        // Starts from the home x each time, so the shift does not add up from paint to paint.
        // Setting y here makes the button follow its player when the order changes.
        button->SetX(button->GetHomeX() + shiftX);
        button->SetY(y - m_sheet->GetFrameHeight(kRankingFriendButtonFrame) / 2);
        button->Paint(255);
    }
}

void CPlayerRankingPanel::PaintRowMode7(int32_t place, const TPlayerStat& stat, int32_t y, int32_t shiftX) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const MpPlayer* player = session != nullptr ? session->FindPlayer(stat.playerId) : nullptr;
    if (player == nullptr) {
        return;
    }
    DrawNumber(place, ColumnPixel(0, shiftX), y, kRankingCentred);
    const SMatchPlayerProgress details = session->GetMatchPlayerProgress(stat.playerId);
    const SClipRect saved = SpriteClipRect;
    // Narrows the current clip instead of replacing it: a long name is cut at column 2, and a row
    // scrolled partly out of the panel stays cut at the panel's edge.
    SetClipRectFrom(SClipRect{std::max(saved.left, ColumnPixel(1, shiftX)), saved.top,
                              std::min(saved.right, ColumnPixel(2, shiftX)), saved.bottom});
    m_font->DrawString(details.name.c_str(), ColumnPixel(1, shiftX), y, kRankingLeftMiddle, 255, 0, CFont::kWholeText,
                       nullptr, false);
    // Must be undone before the numbers are drawn, since they lie at column 2 and beyond.
    SetClipRectFrom(saved);
    // The order must match the mode 7 captions of columns 2 to 6: column 2 takes values[0] and
    // column 6 takes values[4], the score.
    const int32_t values[] = {stat.value, player->deaths, static_cast<int32_t>(player->mode7Damage), player->mode7Revives,
                              player->GetScore()};
    for (int32_t column = 2; column < 7; ++column) {
        DrawNumber(values[column - 2], ColumnPixel(column, shiftX), y, kRankingCentred);
    }
}
