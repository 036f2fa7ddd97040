/*
 * Paints one page of match results from the multiplayer session. The constructor fetches the
 * sheets and fonts and fixes the scale, while Paint works out the centring shift each frame and
 * then calls the block painters, which place everything through X and Y. The painters share the
 * fonts' colour, so Paint saves it first and puts it back at the end, together with the clip
 * rectangle. Bar length, bonuses and icon frames come from static functions that take the session
 * and return plain values, so they need neither a panel nor a paint in progress.
 */
#include "Screens/CMatchXpPanel.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/gxGameState.h"

#include "bkf/DataTextFormat.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kXpRanksSprite = "Ranks.bsprite";
constexpr int kXpSmallFont = 2;
constexpr int kXpMediumFont = 1;
constexpr int32_t kXpItemsTableSlot = 10;
constexpr int32_t kXpDefaultAvatarFrame = 64;
constexpr int32_t kXpPanelFrame = 67;
constexpr int32_t kXpInsigniaBackground = 3;
// Rank 0 uses this frame and the higher ranks follow it, so the rank is simply added.
constexpr int32_t kXpInsigniaFirst = 8;
constexpr int32_t kXpBarStartFrame = 51;
constexpr int32_t kXpBarFrame = 50;
constexpr int32_t kXpBarSegmentFrame = 87;
constexpr int32_t kXpBarEndFrame = 52;
constexpr int32_t kXpLevelText = 1708;
constexpr int32_t kXpScoreText = 1709;
// The rank names are consecutive strings, indexed by the same rank number as the insignia frames.
constexpr int32_t kXpFirstRankName = 1126;
constexpr int32_t kXpLabel = 1704;
constexpr int32_t kXpCoinsLabel = 1705;
constexpr int32_t kXpBestOfTeamLabel = 1706;
constexpr int32_t kXpWinLabel = 1707;
constexpr int32_t kXpUnitText = 1112;
constexpr int32_t kXpBestPlayerCaption = 1265;
constexpr int32_t kXpYouCaption = 1221;
// Colour words, bytes red, green, blue, alpha in memory order.
constexpr uint32_t kXpFirstTeamText = 0xFFEDAF39u;
constexpr uint32_t kXpOtherTeamText = 0xFF686CFFu;
constexpr uint32_t kXpLabelGrey = 0xFFBCAA91u;
constexpr uint32_t kXpWhite = 0xFFFFFFFFu;
constexpr int32_t kXpBottomLeft = 0x41;
constexpr int32_t kXpCentred = 0x22;
constexpr int32_t kXpRightMiddle = 0x24;
constexpr int32_t kXpLeftMiddle = 0x21;

const char* XpText(int32_t stringId) {
    return ChatboardDialog::LocalisedString(stringId);
}

// Answers 0 when the gain data is absent, is of another record type or has no such entry. The sign
// is tested before the cast, because a negative entry would turn into a huge unsigned index.
int32_t XpGainEntry(const GameMpManager& session, int32_t entry) {
    const auto* gains = dynamic_cast<const CComponentMPXPGain*>(session.GetExperienceGainData());
    return gains != nullptr && entry >= 0 && static_cast<size_t>(entry) < gains->xp.size()
               ? gains->xp[static_cast<size_t>(entry)]
               : 0;
}

// The cast answers null when the slot is empty or holds a table of another type, so callers test
// the pointer before reading it.
template <class TTable> const TTable* SlotTable(const GameMpManager& session, int32_t slot) {
    return dynamic_cast<const TTable*>(session.GetTableData(slot));
}

} // namespace

// The layout has to be computed before the loop that scales the sheets with it. A sheet or font
// that cannot be had stays null, and the painting code checks for that.
CMatchXpPanel::CMatchXpPanel(const Rect& rect, int32_t bestPlayerId, bool online)
    : CButton(0, 0, 0, -1), m_bestPlayerId(bestPlayerId), m_online(online) {
    SetTouchRect(rect);
    m_layout = ComputeCurrentPauseMenuLayout();
    SetEnabled(false);
    m_sheet = ChatboardDialog::FindSheet();
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        sprites->LoadSprite(kXpRanksSprite, false, true, 0, -1);
        m_ranks = sprites->GetSprite(kXpRanksSprite);
    }
    // Both sheets get the layout's scale so that their frame sizes can be added directly to
    // positions from X and Y.
    for (CSprite* sheet : {m_sheet, m_ranks}) {
        if (sheet != nullptr) {
            sheet->SetScale(m_layout.scale, m_layout.scale);
            sheet->ComputeFrameBounds();
        }
    }
    m_smallFont = CSpriteManager::GetCachedFont(kXpSmallFont);
    m_mediumFont = CSpriteManager::GetCachedFont(kXpMediumFont);
}

// The fonts and sheets are held by plain pointers, and destroying the panel releases none of them.
CMatchXpPanel::~CMatchXpPanel() = default;

// Turns a layout coordinate into a screen one. The shift is set by Paint and is 0 until the first
// paint, so the result is only centred during painting.
int32_t CMatchXpPanel::X(float x) const {
    return m_layout.X(x) + m_shiftX;
}

int32_t CMatchXpPanel::Y(float y) const {
    return m_layout.Y(y) + m_shiftY;
}

// Ids count from 1 while the tables count from 0. For example, slot 2 with id 5 asks for entry 4
// of weapon list 1.
int32_t CMatchXpPanel::GetLoadoutIconFrame(const GameMpManager& session, int32_t slot, int32_t id) {
    if (id < 1) {
        return kEmptySlotFrame;
    }
    const int32_t index = id - 1;
    switch (slot) {
    case 1:
    case 2: {
        const auto* entry = session.GetWeaponEntry(slot - 1, index);
        return entry != nullptr ? entry->iconFrame : kEmptySlotFrame;
    }
    case 3:
    case 4:
    case 5:
    case 6: {
        const auto* entry = session.GetAddOn(index);
        return entry != nullptr ? entry->iconFrame : kEmptySlotFrame;
    }
    case 7:
    case 8: {
        // The perk query answers its first perk for an index outside the table: the range is checked here.
        const CContainerPerk* perk = index < session.GetPerkCount() ? session.GetPerk(index) : nullptr;
        return perk != nullptr ? perk->iconFrame : kEmptySlotFrame;
    }
    // The table itself is fetched only for its size, so that GetItem is asked for nothing beyond
    // the end. The index cannot be negative here because ids below 1 have already returned.
    case 9: {
        const auto* items = SlotTable<CComponentMPUnlockTableItems>(session, kXpItemsTableSlot);
        const bool inTable = items != nullptr && static_cast<size_t>(index) < items->items.size();
        const CContainerItem* item = inTable ? session.GetItem(index) : nullptr;
        return item != nullptr ? item->iconFrame : kEmptySlotFrame;
    }
    default:
        return kEmptySlotFrame;
    }
}

// For a level from 1000 to 3000, a total of 1500 and 22 modules, the progress is 500 of 2000, or
// 25 percent, and 25 percent of the 20 inner modules gives 5 segments.
CMatchXpPanel::SXpBar CMatchXpPanel::ComputeXpBar(const GameMpManager& session, int32_t total, int32_t barModules) {
    SXpBar bar;
    const int32_t level = session.GetLevelForXp(total);
    int32_t low = 0;
    int32_t high = 0;
    session.GetLevelXpRange(level, low, high);
    // The arithmetic is 64-bit because progress times 100 would overflow 32 bits from about 21.5
    // million XP.
    const int64_t range = static_cast<int64_t>(high) - low;
    const int64_t progress = static_cast<int64_t>(total) - low;
    // A level without a range counts as full, which also avoids dividing by zero. The clamp keeps
    // a total outside the level's range from giving a negative or overlong bar.
    const int64_t percent = range < 1 ? 100 : std::clamp<int64_t>(progress * 100 / range, 0, 100);
    // A total exactly at the level's start shows no bar, though its text still appears when the
    // level has a range.
    bar.shown = progress >= 1;
    // Both divisions round down: 99 percent of 20 modules gives 19, so the last segment waits for
    // the full 100. The max keeps a frame with fewer than two modules from giving a negative
    // count.
    bar.segments = bar.shown ? static_cast<int32_t>(percent * std::max(0, barModules - 2) / 100) : 0;
    bar.totalText = range >= 1;
    bar.total = total;
    bar.high = high;
    return bar;
}

// Outside a team mode both lines keep their default of -1, which PaintSummary takes as no line.
CMatchXpPanel::SBonusLines CMatchXpPanel::ComputeBonusLines(const GameMpManager& session) {
    SBonusLines lines;
    if (!session.IsTeamGameMode()) {
        return lines;
    }
    const int32_t me = session.GetMyPlayerId();
    const auto& players = session.GetPlayers();
    // A local player who is not in the list gets team 0. That never counts as a winner, since a
    // tie also gives 0 and is ruled out below.
    const int32_t myTeam =
        me >= 0 && static_cast<size_t>(me) < players.size() ? players[static_cast<size_t>(me)].team : 0;
    const int32_t first = session.GetTeamScore(1);
    const int32_t second = session.GetTeamScore(2);
    const int32_t winner = first > second ? 1 : (second > first ? 2 : 0);
    const bool won = winner != 0 && winner == myTeam;
    const float multiplier = session.GetXpMultiplier(me);
    // The sign test keeps a missing local player from matching whatever the query answers for a
    // team without a best player. The best of a losing or tied team is paid from the losers'
    // entry.
    if (me >= 0 && session.GetBestPlayerOfTeam(myTeam) == me) {
        const int32_t gain = XpGainEntry(session, won ? kBestOfWinnersGainEntry : kBestOfLosersGainEntry);
        // The cast drops the fraction: a gain of 25 at a multiplier of 1.5 becomes 37.
        lines.bestOfTeam = static_cast<int32_t>(static_cast<float>(gain) * multiplier);
    }
    if (won) {
        lines.win = static_cast<int32_t>(static_cast<float>(XpGainEntry(session, kWinGainEntry)) * multiplier);
    }
    return lines;
}

// Leaves the colour set on the font, which is why Paint has to restore it afterwards. A null font
// draws nothing.
void CMatchXpPanel::DrawText(CFont* font, const char* text, float x, float y, int32_t anchor, uint32_t colour) {
    if (font == nullptr) {
        return;
    }
    font->SetColor(colour);
    font->DrawString(text, static_cast<int>(x), static_cast<int>(y), anchor, 255, 0, CFont::kWholeText, nullptr, false);
}

// Both players are shown with the same default frame, and only the position differs.
void CMatchXpPanel::PaintAvatar(float x, float y) {
    if (m_sheet != nullptr) {
        m_sheet->PaintFrame(kXpDefaultAvatarFrame, static_cast<float>(X(x)), static_cast<float>(Y(y)), 0, 255);
    }
}

// Offline, or without a session, only the name and the optional score are drawn, centred on a
// fixed column. Online, the insignia is placed first because its left edge decides where the text
// lines are centred.
void CMatchXpPanel::PaintPlayerBlock(const MpPlayer& player, const SMatchPlayerProgress& details, float y, float insigniaY,
                                     bool withScore) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // Lines are one and a half font heights apart, so a height of 20 gives a step of 30.
    const int32_t lineStep = m_smallFont != nullptr ? m_smallFont->GetLineHeight() * 3 / 2 : 0;
    if (!m_online || session == nullptr) {
        DrawText(m_smallFont, details.name.c_str(), static_cast<float>(X(338)), static_cast<float>(Y(y)), kXpCentred,
                 kXpWhite);
        if (withScore) {
            const std::string score = bkf::FormatDataText(XpText(kXpScoreText), {player.GetScore()});
            DrawText(m_smallFont, score.c_str(), static_cast<float>(X(338)), static_cast<float>(Y(y) + lineStep),
                     kXpCentred, kXpWhite);
        }
        return;
    }
    // The XP from the player's details plus this match's points: level, rank and insignia already
    // include the match. PaintXpBar adds up the same two values, so the bar agrees with the level
    // shown here.
    const int32_t total = details.xp + player.GetMatchPoints();
    const int32_t level = session->GetLevelForXp(total);
    const int32_t rank = session->GetRankFrame(total, details.evolveCount);
    // Stands in for the insignia's edge when the ranks sheet is missing, so the lines below can
    // still be placed.
    int32_t insigniaLeft = X(434);
    if (m_ranks != nullptr) {
        const int32_t width = m_ranks->GetFrameWidth(kXpInsigniaBackground);
        const int32_t height = m_ranks->GetFrameHeight(kXpInsigniaBackground);
        // Half the background's size is taken off to centre it on the point. The insignia then
        // goes to the same corner, and must be painted second to lie on top.
        insigniaLeft = X(434) - width / 2;
        const auto top = static_cast<float>(Y(insigniaY) - height / 2);
        m_ranks->PaintFrame(kXpInsigniaBackground, static_cast<float>(insigniaLeft), top, 0, 255);
        m_ranks->PaintFrame(rank + kXpInsigniaFirst, static_cast<float>(insigniaLeft), top, 0, 255);
    }
    const int32_t avatarWidth = m_sheet != nullptr ? m_sheet->GetFrameWidth(kXpDefaultAvatarFrame) : 0;
    // The middle of the gap between avatar and insignia, with 15 percent of the avatar's width as
    // margin. With the insignia at 400, the avatar at 130 and a width of 100, this is (400 + 130 +
    // 115) / 2 = 322.5.
    const float x = (static_cast<float>(insigniaLeft) + static_cast<float>(X(130)) + 1.15f * avatarWidth) / 2.0f;
    auto lineY = static_cast<float>(Y(y));
    uint32_t levelColour = kXpWhite;
    // Only the level line takes the team's colour; any team other than 1 gets the second colour,
    // and modes without teams stay white.
    if (session->IsTeamGameMode()) {
        levelColour = player.team == 1 ? kXpFirstTeamText : kXpOtherTeamText;
    }
    DrawText(m_smallFont, details.name.c_str(), x, lineY, kXpCentred, kXpWhite);
    lineY += static_cast<float>(lineStep);
    DrawText(m_smallFont, bkf::FormatDataText(XpText(kXpLevelText), {level}).c_str(), x, lineY, kXpCentred,
             levelColour);
    lineY += static_cast<float>(lineStep);
    DrawText(m_smallFont, XpText(kXpFirstRankName + rank), x, lineY, kXpCentred, kXpWhite);
    if (withScore) {
        lineY += static_cast<float>(lineStep);
        // The formatted string is a temporary that lives until DrawText returns, so its characters
        // must not be kept beyond this call.
        DrawText(m_smallFont, bkf::FormatDataText(XpText(kXpScoreText), {player.GetScore()}).c_str(), x, lineY,
                 kXpCentred, kXpWhite);
    }
}

void CMatchXpPanel::PaintLoadout(const GamePlayerDescription::Loadout& loadout) {
    const GameMpManager* session = GameMpManager::Get();
    if (m_sheet == nullptr || session == nullptr) {
        return;
    }
    struct SSlot {
        float x;
        float y;
        bool halfWidth;
    };
    // Slots 1 to 9: both weapons, four add-ons, two perks, the item.
    constexpr SSlot kSlots[] = {{480, 184, true},  {480, 258, true},  {614, 184, false},
                                {672, 184, false}, {614, 258, false}, {672, 258, false},
                                {742, 258, false}, {800, 258, false}, {770, 184, false}};
    // The positions are in slot order and must stay in step with the cases of GetLoadoutIconFrame.
    // Slots and positions differ by one: slot 1 reads the first position and loadout element 0.
    for (int32_t slot = 1; slot <= 9; ++slot) {
        const SSlot& place = kSlots[slot - 1];
        const int32_t frame = GetLoadoutIconFrame(*session, slot, loadout[static_cast<size_t>(slot - 1)]);
        // Weapon icons are moved right by half their own frame's width, so the frame must be known
        // before the position.
        const int32_t x = X(place.x) + (place.halfWidth ? m_sheet->GetFrameWidth(frame) / 2 : 0);
        m_sheet->PaintFrame(frame, static_cast<float>(x), static_cast<float>(Y(place.y)), 0, 255);
    }
}

void CMatchXpPanel::PaintSummary(GameMpManager& session) {
    const int32_t lineStep = m_smallFont != nullptr ? m_smallFont->GetLineHeight() * 3 / 2 : 0;
    const auto x = static_cast<float>(X(686));
    auto y = static_cast<float>(Y(344));
    char value[32];
    // Draws the label and its value from the same x with opposite anchors, then moves y down for
    // the next call. The space that starts each format keeps the two apart.
    const auto line = [&](int32_t label, const char* format, int32_t number) {
        DrawText(m_smallFont, XpText(label), x, y, kXpRightMiddle, kXpLabelGrey);
        std::snprintf(value, sizeof value, format, number);
        DrawText(m_smallFont, value, x, y, kXpLeftMiddle, kXpWhite);
        y += static_cast<float>(lineStep);
    };
    // A negative amount is shown as 0.
    line(kXpLabel, " %d", std::max(0, m_xpEarned));
    const CGame* game = GetGameIfCreated();
    line(kXpCoinsLabel, " %d", game != nullptr ? game->GetCoinsCount() : 0);
    if (!session.IsTeamGameMode()) {
        return;
    }
    // The bonus lines start at a fixed height of their own and do not follow on from the coins
    // line.
    y = static_cast<float>(Y(418));
    const SBonusLines bonus = ComputeBonusLines(session);
    // Only -1 hides a line: a bonus of 0 is still printed as +0.
    if (bonus.bestOfTeam >= 0) {
        line(kXpBestOfTeamLabel, " +%d", bonus.bestOfTeam);
    }
    if (bonus.win >= 0) {
        line(kXpWinLabel, " +%d", bonus.win);
    }
}

void CMatchXpPanel::PaintXpBar(GameMpManager& session) {
    if (m_sheet == nullptr) {
        return;
    }
    MpPlayer* me = session.GetMyMpPlayer();
    const SMatchPlayerProgress details = session.GetMatchPlayerProgress(session.GetMyPlayerId());
    // Without a local player entry only the XP from the details counts.
    const int32_t total = details.xp + (me != nullptr ? me->GetMatchPoints() : 0);
    // Frame 50 is never painted here: it supplies the bar's module count and, further down, the
    // size on which the text is centred.
    const SXpBar bar = ComputeXpBar(session, total, m_sheet->GetFrameFModuleCount(kXpBarFrame));
    if (bar.shown) {
        auto x = static_cast<float>(X(141));
        const auto y = static_cast<float>(Y(436));
        m_sheet->PaintFrame(kXpBarStartFrame, x, y, 0, 255);
        x += static_cast<float>(m_sheet->GetFrameWidth(kXpBarStartFrame));
        // Each piece starts where the one before it ended. With no segments the end piece follows
        // the start piece directly, which gives the shortest bar.
        for (int32_t segment = 0; segment < bar.segments; ++segment) {
            m_sheet->PaintFrame(kXpBarSegmentFrame, x, y, 0, 255);
            x += static_cast<float>(m_sheet->GetFrameWidth(kXpBarSegmentFrame));
        }
        m_sheet->PaintFrame(kXpBarEndFrame, x, y, 0, 255);
    }
    if (bar.totalText) {
        char text[160];
        std::snprintf(text, sizeof text, "%d / %d %s", bar.total, bar.high, XpText(kXpUnitText));
        const float centreX = static_cast<float>(X(141)) + static_cast<float>(m_sheet->GetFrameWidth(kXpBarFrame)) / 2;
        const float centreY = static_cast<float>(Y(428)) + static_cast<float>(m_sheet->GetFrameHeight(kXpBarFrame)) / 2;
        DrawText(m_smallFont, text, centreX, centreY, kXpCentred, kXpWhite);
    }
}

// Draws nothing unless both fonts and a multiplayer session exist, so the colour and spacing calls
// below need no checks of their own.
void CMatchXpPanel::Paint(int32_t /*alpha*/) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (m_smallFont == nullptr || m_mediumFont == nullptr || session == nullptr) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    gxGameState::GetPaintDriver(width, height);
    // Centres the layout on the paint surface: a surface 1280 wide with a ScreenWidth of 960
    // shifts everything right by 160. This must come before the first use of X or Y.
    m_shiftX = (width - ScreenWidth) / 2;
    m_shiftY = (height - ScreenHeight) / 2;
    // Saved because DrawText overwrites them, and also used as the colours of the two captions.
    const uint32_t smallColour = m_smallFont->GetColor();
    const uint32_t mediumColour = m_mediumFont->GetColor();
    // The letters move closer together in proportion to the scale, by 3 at a scale of 2. The
    // spacing is set back to 0 at the end.
    m_smallFont->SetCharSpacing(static_cast<int16_t>(-1.5f * m_layout.scale));
    // This has to be a copy, taken before the next line changes the clip rectangle.
    const SClipRect clip = SpriteClipRect;
    SetClipRectFrom(SClipRect{0, 0, width, height});

    DrawText(m_mediumFont, XpText(kXpBestPlayerCaption), static_cast<float>(X(136)), static_cast<float>(Y(160)),
             kXpBottomLeft, mediumColour);
    DrawText(m_smallFont, XpText(kXpYouCaption), static_cast<float>(X(494)), static_cast<float>(Y(139)), kXpBottomLeft,
             smallColour);

    // A best player whom the session no longer finds leaves out the whole upper block, loadout
    // included.
    if (const MpPlayer* best = session->FindPlayer(m_bestPlayerId)) {
        PaintAvatar(130, 192);
        PaintPlayerBlock(*best, session->GetMatchPlayerProgress(m_bestPlayerId), 198, 226, true);
        PaintLoadout(session->GetLoadoutFromPlayerDetails(m_bestPlayerId));
    }
    if (const MpPlayer* me = session->GetMyMpPlayer()) {
        PaintAvatar(130, 344);
        PaintPlayerBlock(*me, session->GetMatchPlayerProgress(session->GetMyPlayerId()), 350, 384, false);
    }
    if (m_online) {
        PaintSummary(*session);
        PaintXpBar(*session);
    }
    // Painted last, so the panel frame lies over the avatars, icons and texts.
    if (m_sheet != nullptr) {
        m_sheet->PaintFrame(kXpPanelFrame, static_cast<float>(X(0)), static_cast<float>(Y(0)), 0, 255);
    }
    SetClipRectFrom(clip);
    m_smallFont->SetColor(smallColour);
    m_mediumFont->SetColor(mediumColour);
    m_smallFont->SetCharSpacing(0);
}
