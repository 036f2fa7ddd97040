/*
 * Runs a board of ready-made chat lines that slides over a running match. Enter builds the pager
 * and arrows at the hidden position, and Advance takes them through phases held in flags: entering
 * until the board stands at x 0, then open for taps and swipes, then either closing (a fade after
 * a sent line) or leaving (a slide after a swipe or an arrow). The pager's x is the board's
 * position, and MoveBoard keeps the arrows in step with it. Paint shifts the same widgets for
 * drawing and shifts them back, so that Advance works on unshifted positions.
 */
#include "Screens/CChatBoardState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CLevelUi.h"
#include "HUD/CPagerControl.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Menu/CSideTabButton.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPChatInfo.h"
#include "Screens/ChatboardDialog.h"

#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kBoardFont = 2;
constexpr int32_t kBoardPagerFrame = 13;
constexpr int32_t kBoardModePageBackground = 13;
constexpr int32_t kBoardGeneralPageBackground = 14;
constexpr int32_t kBoardNoTeamsBackground = 213;
constexpr int32_t kBoardMessageFrame = 8;
constexpr int32_t kBoardMessagePressedFrame = 9;
constexpr int32_t kBoardLeftArrowFrame = 6;
constexpr int32_t kBoardLeftArrowPressedFrame = 21;
constexpr int32_t kBoardRightArrowFrame = 7;
constexpr int32_t kBoardRightArrowPressedFrame = 22;
constexpr int32_t kBoardShadowFrame = 15;
constexpr int32_t kBoardFrame = 12;
constexpr int32_t kBoardEveryoneIcon = 2;
constexpr int32_t kBoardTeamIcon = 4;
constexpr int32_t kBoardFeedbackKind = 1;
constexpr int32_t kBoardCentred = 0x22;
// (118, 218, 244, 255) as a colour word, bytes red, green, blue, alpha in memory order.
constexpr uint32_t kBoardTitleColour = 0xFFF4DA76u;
// Reference distances of the 960 x 640 design.
constexpr float kBoardHiddenLeftX = -881.0f;
// On a 960-pixel screen at scale 1 the board starts from the right at 960 - 75 = 885.
constexpr float kBoardHiddenRightInset = 75.0f;
constexpr float kBoardEdgeInset = 9.0f;
constexpr float kBoardSlideSpeed = 7.0f; // pixels a millisecond at scale 1
constexpr float kBoardFadeSpeed = 3.5f;  // alpha a millisecond
constexpr float kBoardSwipeDistance = 40.0f;
constexpr float kBoardVisibleInset = 14.0f;
constexpr int32_t kBoardRightSide = 1;

// The first string id and the count of a list of lines: the list's first key names the first line, the others
// follow it in the string table.
template <class TLines> void TakeLines(const TLines& lines, int32_t& first, int32_t& count) {
    const CGame* game = GetGameIfCreated();
    first = lines.empty() || game == nullptr ? -1 : game->GetStringByKey(lines.front().textKey.c_str());
    // A negative id from the lookup gives no lines even if the list has entries, so no page is
    // built on a bad first id.
    count = first < 0 ? 0 : static_cast<int32_t>(lines.size());
}

} // namespace

CChatBoardState::CChatBoardState() = default;

// Defined here because the header only forward-declares the pager and button classes, and
// destroying their unique_ptr members needs the complete types.
CChatBoardState::~CChatBoardState() = default;

int32_t CChatBoardState::FrameTimeMs() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameRealDelta() : 0;
}

// Falls back to the left when there is no level, no chat tab or a UI of another type, so Enter
// still gets a usable side.
int32_t CChatBoardState::ChatSide() const {
    const CLevel* level = GetLevel();
    const auto* ui = level != nullptr ? dynamic_cast<const CLevelUi*>(level->GetUi()) : nullptr;
    const CSideTabButton* tab = ui != nullptr ? ui->GetChatTab() : nullptr;
    return tab != nullptr ? tab->GetSide() : CSideTabButton::kLeft;
}

void CChatBoardState::SetChatSide(int32_t side) {
    const CLevel* level = GetLevel();
    const auto* ui = level != nullptr ? dynamic_cast<const CLevelUi*>(level->GetUi()) : nullptr;
    if (CSideTabButton* tab = ui != nullptr ? ui->GetChatTab() : nullptr) {
        tab->SetSide(side);
    }
}

// The pager holds the real position; the target stands in for it while there is no pager, before
// Enter and after Exit.
int32_t CChatBoardState::GetBoardX() const {
    return m_pager != nullptr ? m_pager->GetX() : m_targetX;
}

// Stacks one button per line and hands them to the pager, whose page id is kept to recognise the
// page later. The pager must already exist. Without the sprite sheet the heights are 0 and the
// buttons all land at y 0.
void CChatBoardState::AddPage(SPage& page, int32_t x, int32_t y) {
    const int32_t buttonHeight = m_sprite != nullptr ? m_sprite->GetFrameHeight(kBoardMessagePressedFrame) : 0;
    const int32_t pageHeight = m_sprite != nullptr ? m_sprite->GetFrameHeight(kBoardPagerFrame) - 2 * y : 0;
    // For example, five 60-pixel buttons make a stack of 300; on a 400-pixel page the first sits
    // at (400 - 300) / 2 = 50 and the next at 110.
    const int32_t stack = buttonHeight * page.messageCount;
    // Lines that fit sit in the middle of the page; more start at its top.
    int32_t buttonY = stack <= pageHeight ? (pageHeight - stack) / 2 : 0;
    const int32_t buttonX = 0;
    std::vector<std::unique_ptr<CButtonSpr>> buttons;
    // Button i carries the string firstMessage + i. SendFrom turns a button index back into a
    // message with the same sum, so the order must not change.
    for (int32_t i = 0; i < page.messageCount; ++i) {
        auto button =
            std::make_unique<CButtonSpr>(buttonX, buttonY, ChatboardDialog::kSprite, kBoardMessageFrame,
                                         kBoardMessagePressedFrame, page.firstMessage + i, kBoardFeedbackKind);
        button->SetTextAnchor(kBoardCentred);
        button->SetPriority(1);
        button->SetTextOffsets(static_cast<int32_t>(-8.0f * m_layout.scale), 0);
        buttons.push_back(std::move(button));
        buttonY += buttonHeight;
    }
    page.pageId = m_pager->AddPage(std::move(buttons), x, y);
}

int CChatBoardState::Enter() {
    // Comes first because the distances below are design units multiplied by this scale.
    m_layout = ComputeCurrentPauseMenuLayout();
    const float scale = m_layout.scale;
    m_sprite = ChatboardDialog::FindSheet();
    if (m_sprite != nullptr) {
        // The sheet is scaled before AddPage measures its frames to stack the buttons.
        m_sprite->SetScale(scale, scale);
        m_sprite->ComputeFrameBounds();
    }
    m_font = CSpriteManager::GetCachedFont(kBoardFont);
    m_side = ChatSide();
    m_targetX = static_cast<int32_t>(kBoardHiddenLeftX * scale);
    m_edge = static_cast<int32_t>(-kBoardEdgeInset * scale);
    if (m_side == kBoardRightSide) {
        m_targetX = ScreenWidth - static_cast<int32_t>(kBoardHiddenRightInset * scale);
        m_edge = ScreenWidth + static_cast<int32_t>(kBoardEdgeInset * scale);
    }
    m_pager = std::make_unique<CPagerControl>(m_targetX, 0, ChatboardDialog::kSprite, kBoardPagerFrame, 64.0f * scale);

    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const int32_t mode = session != nullptr ? session->GetGameMode() : 0;
    m_teamMode = GameMpManager::IsTeamGameModeId(mode);
    const auto* chat = session != nullptr ? dynamic_cast<const CComponentMPChatInfo*>(session->GetManagerData(
                                                GameMpManager::kChatTemplateId, CComponentMPChatInfo::kTypeId))
                                          : nullptr;
    // Clears ids and counts from an earlier Enter, since a page without lines is not passed to
    // AddPage and would otherwise keep its old id.
    m_modePage = {};
    m_generalPage = {};
    if (chat != nullptr) {
        SPage& page = m_modePage;
        // Modes 1 and 6 share a list. A mode not named here gets no page of its own but can still
        // get the general one.
        switch (mode) {
        case 1:
        case 6:
            TakeLines(chat->mode1And6, page.firstMessage, page.messageCount);
            break;
        case 3:
            TakeLines(chat->mode3, page.firstMessage, page.messageCount);
            break;
        case 7:
            TakeLines(chat->mode7, page.firstMessage, page.messageCount);
            break;
        case 2:
            TakeLines(chat->mode2, page.firstMessage, page.messageCount);
            break;
        case 4:
            TakeLines(chat->mode4, page.firstMessage, page.messageCount);
            break;
        default:
            break;
        }
        // Mode 7 offers its own lines only.
        if (mode != 7) {
            TakeLines(chat->general, m_generalPage.firstMessage, m_generalPage.messageCount);
        }
    }
    if (m_modePage.messageCount > 0) {
        AddPage(m_modePage, static_cast<int32_t>(298.0f * scale), static_cast<int32_t>(52.0f * scale));
    }
    if (m_generalPage.messageCount > 0) {
        // In a team mode the general page's buttons start further right than those of the mode
        // page; otherwise both use the same x.
        const float x = m_teamMode ? 542.0f : 298.0f;
        AddPage(m_generalPage, static_cast<int32_t>(x * scale), static_cast<int32_t>(54.0f * scale));
    }

    // The arrows are placed relative to the hidden position, like the pager. At scale 1 from the
    // left, this one starts at -881 + 53 = -828 and stands at 53 once the board has reached 0.
    m_leftArrow = std::make_unique<CButtonSpr>(
        m_targetX + static_cast<int32_t>(53.0f * scale), static_cast<int32_t>(184.0f * scale), ChatboardDialog::kSprite,
        kBoardLeftArrowFrame, kBoardLeftArrowPressedFrame, -1, kBoardFeedbackKind);
    m_rightArrow = std::make_unique<CButtonSpr>(
        m_targetX + static_cast<int32_t>(874.0f * scale), static_cast<int32_t>(189.0f * scale),
        ChatboardDialog::kSprite, kBoardRightArrowFrame, kBoardRightArrowPressedFrame, -1, kBoardFeedbackKind);
    for (CButtonSpr* arrow : {m_leftArrow.get(), m_rightArrow.get()}) {
        arrow->SetTextAnchor(kBoardCentred);
        arrow->SetPriority(1);
        arrow->SetActive(true);
    }
    m_pager->SelectPage(0);
    m_entering = true;
    m_leaving = false;
    m_closing = false;
    m_backgroundAlpha = 0;
    m_channelIcon = kBoardEveryoneIcon;
    return 1;
}

void CChatBoardState::Exit() {
    m_pager.reset();
    m_leftArrow.reset();
    m_rightArrow.reset();
}

// The state below runs first, and the top of the stack is read only afterwards, because that
// update may have put another state over the board. In that case the board stands still.
void CChatBoardState::Update() {
    if (gxGameState* below = GetPreviousState(0)) {
        below->Update();
    }
    CGame* game = GetGameIfCreated();
    const gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    if (top != this) {
        return;
    }
    Advance(FrameTimeMs());
}

// Shifts the pager and both arrows by the same amount, so their distances to each other survive
// the slide.
void CChatBoardState::MoveBoard(int32_t dx) {
    if (m_pager == nullptr || dx == 0) {
        return;
    }
    m_pager->SetPosition(m_pager->GetX() + dx, m_pager->GetY());
    for (CButtonSpr* arrow : {m_leftArrow.get(), m_rightArrow.get()}) {
        arrow->SetX(arrow->GetX() + dx);
    }
}

// Works out the opacity from the board's distance to its target, the hidden position on the
// current side. The sign mirrors the sum, so one formula serves both sides.
void CChatBoardState::UpdateBackgroundAlpha() {
    const int32_t x = GetBoardX();
    const int32_t sign = m_side == kBoardRightSide ? -1 : 1;
    const int32_t limit = m_targetX + sign * ScreenWidth;
    const int32_t opaque = m_targetX + sign * static_cast<int32_t>(kBoardVisibleInset * m_layout.scale);
    const bool onItsSide = m_side == kBoardRightSide ? x >= limit : x <= limit;
    // A board outside the measured span is drawn opaque, and equal limits are caught here before
    // they would divide by zero.
    if (!onItsSide || limit == opaque) {
        m_backgroundAlpha = 255;
        return;
    }
    // Truncation makes this a switch rather than a gradual fade. At scale 1 on a 960-pixel screen,
    // coming from the left, limit is 79 and opaque is -867: at x -881 the quotient 960 / 946
    // truncates to 1 and gives alpha 0, while at x -860 the quotient 939 / 946 truncates to 0 and
    // gives 255.
    const float part = std::trunc(static_cast<float>(limit - x) / static_cast<float>(limit - opaque));
    m_backgroundAlpha = static_cast<int32_t>(255.0f * std::clamp(1.0f - std::fabs(part), 0.0f, 1.0f));
}

// Sends the line whose button was activated on the given page, and does nothing when there is
// none. A team of 0 is what the general page passes.
void CChatBoardState::SendFrom(const SPage& page, int32_t team) {
    const int32_t index = m_pager->GetActivatedButton(page.pageId);
    if (index < 0) {
        return;
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const int32_t me = session != nullptr ? session->GetMyPlayerId() : -1;
    const int32_t message = page.firstMessage + index;
    if (session != nullptr) {
        session->MP_SendChatMessage(me, team, message);
    }
    // The line is also posted to the level here, even without a session, in which case the player
    // id is -1.
    if (CLevel* level = GetLevel()) {
        level->PostChatMessage(me, message);
    }
    // From the next step on, Advance only fades the board and takes no further choice.
    m_closing = true;
}

// Begins the slide out to the given side. Drags and arrow presses are stopped first so that they
// cannot act on a board that is already going.
void CChatBoardState::StartLeaving(int32_t side) {
    m_pager->ClearPressedFlags();
    m_leftArrow->SetActive(false);
    m_rightArrow->SetActive(false);
    m_pager->StopDragging();
    m_leaving = true;
    // The tab is moved as well, so the next Enter reads this side and brings the board in from
    // there.
    SetChatSide(side);
    m_side = side;
    // On the right the target is the full screen width, not the inset position Enter uses, so the
    // board's left edge travels all the way across.
    m_targetX = side == kBoardRightSide ? ScreenWidth : static_cast<int32_t>(kBoardHiddenLeftX * m_layout.scale);
}

void CChatBoardState::Advance(int32_t t) {
    if (m_pager == nullptr) {
        return;
    }
    CGame* game = GetGameIfCreated();
    // Closing is handled before UpdateBackgroundAlpha, which would set the alpha of a board at
    // rest back to 255 and undo the fade.
    if (m_closing) {
        if (m_backgroundAlpha >= 1) {
            // With 16 ms steps the alpha drops by 56 each time: 255, 199, 143, 87, 31, -25. The
            // fifth step therefore pops the board.
            m_backgroundAlpha -= static_cast<int32_t>(kBoardFadeSpeed * static_cast<float>(t));
        }
        if (m_backgroundAlpha <= 0 && game != nullptr) {
            // Nothing of this board is touched after its pop.
            game->GetStateStack().PopState();
        }
        return;
    }
    UpdateBackgroundAlpha();
    const auto step = static_cast<int32_t>(kBoardSlideSpeed * m_layout.scale * static_cast<float>(t));
    const int32_t x = GetBoardX();
    if (m_entering) {
        // Ending the entry takes a step of its own: the one that reaches 0 still returns below,
        // and input is read only from the step after this one.
        if (x == 0) {
            m_entering = false;
            return;
        }
        // Capped at the remaining distance so the board lands exactly on 0, the value tested
        // above. At scale 1 and 16 ms a step is 112 pixels, so from -881 seven steps reach -97 and
        // the eighth moves only 97.
        const int32_t move = std::min(std::abs(x), step);
        MoveBoard(x < 0 ? move : -move);
        return;
    }
    if (m_leaving) {
        const bool toRight = m_side == kBoardRightSide;
        // The last step may overshoot the target, which does no harm because the comparison is
        // one-sided and the board is off the screen by then.
        if (toRight ? m_targetX > x : m_targetX < x) {
            MoveBoard(toRight ? step : -step);
            return;
        }
        // Cleared before the pop, since the board must not be touched after it.
        m_leaving = false;
        if (game != nullptr) {
            game->GetStateStack().PopState();
        }
        return;
    }

    m_pager->Update();
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const int32_t current = m_pager->GetCurrentPage();
    if (current == m_generalPage.pageId) {
        m_channelIcon = m_teamMode ? kBoardTeamIcon : kBoardEveryoneIcon;
        SendFrom(m_generalPage, 0);
    } else if (current == m_modePage.pageId) {
        m_channelIcon = kBoardEveryoneIcon;
        // The team is looked up at sending time; a player who cannot be found sends with team 0.
        const MpPlayer* me =
            session != nullptr ? const_cast<GameMpManager*>(session)->FindPlayer(session->GetMyPlayerId()) : nullptr;
        SendFrom(m_modePage, me != nullptr ? me->team : 0);
    }
    // A line sent in this step wins over a swipe or an arrow, so the board cannot be closing and
    // leaving at once.
    if (m_closing) {
        return;
    }
    for (CButtonSpr* arrow : {m_leftArrow.get(), m_rightArrow.get()}) {
        arrow->Update();
        // The arrows were created at the hidden position, so their home is moved to where they
        // stand once the board is fully in.
        if (GetBoardX() == 0) {
            arrow->SetHomeX(arrow->GetX());
        }
    }
    const int32_t drag = m_pager->GetHorizontalDrag();
    // The swipe threshold scales with the layout: 40 pixels at scale 1, 20 at scale 0.5. A drag of
    // exactly that length does not count yet.
    const auto swipe = static_cast<int32_t>(kBoardSwipeDistance * m_layout.scale);
    if (drag > swipe || m_rightArrow->IsActivated()) {
        StartLeaving(kBoardRightSide);
    } else if (drag < -swipe || m_leftArrow->IsActivated()) {
        StartLeaving(CSideTabButton::kLeft);
    }
}

void CChatBoardState::Paint() {
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
    CGame* game = GetGameIfCreated();
    // With another state on top, only the match below is drawn.
    if (game == nullptr || game->GetStateStack().GetTop() != this || m_pager == nullptr ||
        ChatboardDialog::IsExternalDisplayFrame()) {
        return;
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    const int32_t dx = m_layout.offsetX + paint.shiftX;
    const int32_t dy = m_layout.offsetY + paint.shiftY;
    const int32_t boardX = m_pager->GetX();
    const int32_t boardY = m_pager->GetY();
    // Moves the real widgets by the paint offset. The move has to be undone at the end, or the
    // offset would add up each frame and the tests for x 0 in Advance would fail.
    m_pager->SetPosition(boardX + dx, boardY + dy);
    for (CButtonSpr* arrow : {m_leftArrow.get(), m_rightArrow.get()}) {
        arrow->SetX(arrow->GetX() + dx);
        arrow->SetY(arrow->GetY() + dy);
    }
    int32_t background = kBoardNoTeamsBackground;
    if (m_teamMode) {
        background =
            m_pager->GetCurrentPage() == m_generalPage.pageId ? kBoardGeneralPageBackground : kBoardModePageBackground;
    }
    m_pager->SetBackgroundFrame(background);

    // The clip rectangle is global, so a copy is kept and put back after drawing.
    const SClipRect clip = SpriteClipRect;
    const SClipRect screen{0, 0, paint.width, paint.height};
    SetClipRectFrom(screen);
    // The veil is black at no more than 90 of 255 and follows the board's alpha: 255 gives 90, and
    // 128 gives 45. The shift puts the value in the colour's top byte.
    const auto veilAlpha = static_cast<uint32_t>(m_backgroundAlpha * 90 / 255);
    CPainter2D::Get().FillRect2D(veilAlpha << 24, screen);
    const float scale = m_layout.scale;
    if (m_sprite != nullptr) {
        const auto x = static_cast<float>(boardX + dx);
        const auto y = static_cast<float>(dy);
        m_sprite->PaintFrame(kBoardShadowFrame, x, y, 0, m_backgroundAlpha);
        m_sprite->PaintFrame(kBoardFrame, x, y, 0, m_backgroundAlpha);
        m_sprite->PaintFrame(m_channelIcon, x + 73.0f * scale, y + 44.0f * scale, 0, m_backgroundAlpha);
    }
    m_leftArrow->Paint(m_backgroundAlpha);
    m_rightArrow->Paint(m_backgroundAlpha);
    if (m_font != nullptr) {
        // The font comes from a shared cache, so its colour is restored for its other users.
        const uint32_t colour = m_font->GetColor();
        m_font->SetColor(kBoardTitleColour);
        m_font->DrawString(ChatboardDialog::LocalisedString(kTitleText),
                           boardX + dx + static_cast<int32_t>(190.0f * scale), dy + static_cast<int32_t>(72.0f * scale),
                           kBoardCentred, 255, 0, CFont::kWholeText, nullptr, false);
        m_font->SetColor(colour);
    }
    m_pager->Paint(m_backgroundAlpha);
    SetClipRectFrom(clip);
    ChatboardDialog::EndPaint(*this, paint);

    // The offsets are the paint's only: the board keeps its place.
    m_pager->SetPosition(boardX, boardY);
    for (CButtonSpr* arrow : {m_leftArrow.get(), m_rightArrow.get()}) {
        arrow->SetX(arrow->GetX() - dx);
        arrow->SetY(arrow->GetY() - dy);
    }
}
