/*
 * Settles a finished match once on entry, then runs the summary screen until the player, a command
 * or the countdown leaves it. Settle copies what the screen needs from the session into members,
 * and the buttons, tabs and panels are built from those, so it has to run before them. Update
 * hands the frame time to Step, which drives the countdown, the exchange, the unlock panel and
 * then the tabs and buttons, with an early return wherever a stage holds back the later ones.
 * Leave changes the state stack and may destroy this object, so callers return straight after it.
 * Paint draws over the state below, shifted by the offset of the running transition.
 */
#include "Screens/CMatchResultsState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTab.h"
#include "HUD/CTabBar.h"
#include "HUD/CUnlockPanel.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CConfirmDialogState.h"
#include "Screens/CGameplayState.h"
#include "Screens/CMatchXpPanel.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/CMpScoreState.h"
#include "Screens/CPlayerRankingPanel.h"
#include "Screens/CRatePromptState.h"
#include "Screens/CStateStack.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/MatchEndTracking.h"
#include "Sound/CSoundManager.h"

#include <string>
#include <utility>

namespace {

// The buttons on the 480 x 320 design: quit at the left, continue at the right, both at the bottom.
constexpr int32_t kResultsQuitX = 59;
constexpr int32_t kResultsContinueX = 252;
constexpr int32_t kResultsButtonsY = 280;
constexpr int32_t kResultsButtonSound = 1;
constexpr int32_t kResultsTextAnchor = 34;
// Black at alpha 180.
constexpr uint32_t kResultsVeil = 0xB4000000u;
// The header: the time left (or no limit), and the team scores' labels.
constexpr int32_t kResultsTimeLeftText = 665;
constexpr int32_t kResultsNoTimeLimitText = 666;
constexpr int32_t kResultsTeamOneText = 1191;
constexpr int32_t kResultsTeamTwoText = 1192;
constexpr int kResultsOpaque = 255;
constexpr int kResultsHeaderFont = 2;
// Colour words, bytes red, green, blue, alpha in memory order: each team's text and its outline.
constexpr uint32_t kResultsTeamOneColour = 0xFF686CFFu;
// Read low byte first, 0xFF698AFF is red 255, green 138, blue 105 and alpha 255.
constexpr uint32_t kResultsTeamOneOutline = 0xFF698AFFu;
constexpr uint32_t kResultsTeamTwoColour = 0xFFEDAF39u;
constexpr uint32_t kResultsTeamTwoOutline = 0xFFFFFD97u;
constexpr uint32_t kResultsHeaderColour = 0xFFFFFFFFu;
// Left-aligned, centred vertically.
constexpr int32_t kResultsHeaderAnchor = 0x21;
// The tab bar on the 960 x 640 design: its page frame, place and the tabs' frames, titles and sounds, as the
// pause screen's mission tabs.
constexpr int32_t kResultsTabBarFrame = 59;
constexpr float kResultsTabBarY = 52.0f;
constexpr float kResultsFirstTabOffset = 299.0f;
constexpr float kResultsTabSpacing = -60.0f;
constexpr int32_t kResultsProgressTabFrame = 157;
constexpr int32_t kResultsPlayersTabFrame = 158;
constexpr int32_t kResultsProgressTabTitle = 1189;
constexpr int32_t kResultsPlayersTabTitle = 1190;
constexpr int32_t kResultsTabSound = 3;
constexpr uint32_t kResultsSelectedTabColour = 0xFFFFFFFFu;
constexpr uint32_t kResultsOtherTabColour = 0xFFF1C074u;
// The frame over the whole summary, and the panels' rectangle on the design.
constexpr int32_t kResultsFrontFrame = 55;
constexpr const char* kResultsRanksSprite = "Ranks.bsprite";
constexpr float kResultsPanelLeft = 82.0f;
// With the edges around it this gives the panels 788 by 364 design units, which MakeTabs scales to
// the screen.
constexpr float kResultsPanelTop = 128.0f;
constexpr float kResultsPanelRight = 870.0f;
constexpr float kResultsPanelBottom = 492.0f;
// The header's lines on the design: time, goal, then the teams.
constexpr float kResultsHeaderX = 128.0f;
constexpr float kResultsHeaderY = 520.0f;
constexpr float kResultsTeamsX = 560.0f;
// From this tournament rank on the player goes on to another match.
constexpr int32_t kResultsLastRankToStop = 89;

// Leaves the session's peers: they hear the quit message while the socket is still open (the send thread sends
// what is queued before it stops), then the transport stops and hears nothing more. The session itself, with its
// players, stays for the results.
void CloseConnection(GameMpManager& session) {
    session.LeaveSession();
    if (Comms* comms = session.GetComms()) {
        comms->Cleanup();
    }
}

// The player's tournament rank from the match web services; 0 without them.
int32_t TournamentRank() {
    // A missing hub or missing services gives rank 0, which Leave treats as a rank that does not
    // play again.
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    return services != nullptr ? services->matchWeb().GetTournamentRank() : 0;
}

} // namespace

// The list is taken by value and moved in; Settle hands it on by reference for an online match, so
// it can grow before Enter looks at it.
CMatchResultsState::CMatchResultsState(std::vector<UnlockableItem> unlocks) : m_unlocks(std::move(unlocks)) {}

// Defined here, where the panel, tab and button types are complete: the header only declares them,
// and the unique pointers need the full types to delete what they own.
CMatchResultsState::~CMatchResultsState() = default;

// Settle comes first because MakeButtons reads m_online, MakeTabs reads the mode and the rewards,
// and the unlock panel needs the final unlock list. Settle also reads the session and starts the
// exchange before a client closes its connection.
int CMatchResultsState::Enter() {
    m_layout = ComputeCurrentPauseMenuLayout();
    Settle();
    // A client is done with the match's peers; the host keeps its connection until the player leaves.
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame(); session != nullptr && !session->IsServer()) {
        CloseConnection(*session);
    }
    MakeButtons();
    MakeTabs();
    // A null panel means that nothing is left to confirm, and AreButtonsAllowed, Step and Paint
    // test for just that. An empty list therefore must not create one.
    if (!m_unlocks.empty()) {
        m_unlockPanel = CUnlockPanel::Create(m_unlocks);
    }
    // Offline without unlocks the buttons come on here at once; otherwise FinishExchange or the
    // end of the unlock panel switches them on later.
    SetButtonsEnabled(AreButtonsAllowed());
    return 1;
}

// Builds the tab bar, both panels and the header's texts together. Without a session none of them
// exist, so a non-null m_tabs also promises both panels, and Step and Paint rely on that when they
// test m_tabs alone.
void CMatchResultsState::MakeTabs() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    CSprite* sheet = ChatboardDialog::FindSheet();
    m_tabs = std::make_unique<CTabBar>(m_layout.offsetX, m_layout.offsetY + m_layout.Length(kResultsTabBarY), sheet,
                                       kResultsTabBarFrame);
    m_tabs->firstTabOffset = m_layout.Length(kResultsFirstTabOffset);
    m_tabs->spacing = m_layout.Length(kResultsTabSpacing);
    // The order of adding gives the indices: this tab must be 0 to match kProgressTab and the next
    // 1 to match kPlayersTab, or a tab would show the other one's panel and background.
    m_tabs->AddTab(
        new CTab(sheet, kResultsProgressTabFrame, kResultsProgressTabFrame, kResultsProgressTabTitle, kResultsTabSound),
        false);
    m_tabs->AddTab(
        new CTab(sheet, kResultsPlayersTabFrame, kResultsPlayersTabFrame, kResultsPlayersTabTitle, kResultsTabSound),
        false);
    // The handler is in place before the Select below, so the first selection can go through it
    // too. It captures this, which holds because the state owns the bar and Exit destroys it.
    m_tabs->onChange = [this](CTabBar& bar, int32_t index) {
        for (size_t i = 0; i < bar.GetTabCount(); ++i) {
            bar.GetTab(i)->SetTextColour(static_cast<int32_t>(i) == index ? kResultsSelectedTabColour
                                                                          : kResultsOtherTabColour);
        }
        // Index 0 gives frame 56; the players' tab gives 66 online and 57 offline. Paint reads the
        // stored frame.
        m_backgroundFrame = index == kProgressTab ? kProgressBackground
                                                  : (m_online ? kPlayersOnlineBackground : kPlayersOfflineBackground);
    };
    m_tabs->Select(kProgressTab);
    m_tabs->SetEnabled(true);

    // The panels are the state's: only the selected one is updated and painted, and neither takes touches.
    const CButton::Rect panel{
        static_cast<int16_t>(m_layout.X(kResultsPanelLeft)), static_cast<int16_t>(m_layout.Y(kResultsPanelTop)),
        static_cast<int16_t>(m_layout.X(kResultsPanelRight)), static_cast<int16_t>(m_layout.Y(kResultsPanelBottom))};
    m_progressPanel = std::make_unique<CMatchXpPanel>(panel, session->BuildPlayerStats(), m_online);
    // Offline the rewards keep their initial value, as Settle fills them for an online match
    // alone.
    m_progressPanel->SetXpEarned(m_rewards.xpEarned);
    m_playersPanel = std::make_unique<CPlayerRankingPanel>(panel, m_online);
    // A limit of zero or less counts as no limit. The text is built once here, so the time shown
    // does not run on while the screen is up.
    if (session->GetTimeLimitMinutes() > 0) {
        m_timeText = std::string(ChatboardDialog::LocalisedString(kResultsTimeLeftText)) + " " +
                     CMpScoreState::FormatTimeLeft(session->GetTimeLimitMinutes(), session->GetMatchTime());
    } else {
        m_timeText = ChatboardDialog::LocalisedString(kResultsNoTimeLimitText);
    }
    m_goalText = std::string(ChatboardDialog::LocalisedString(GameMpManager::GetGoalLabelTextId(m_gameMode))) + " " +
                 std::to_string(session->GetScoreLimit());
}

// Reads the session once and fixes the result for the rest of the screen's life. It must run once
// per match, since it raises statistics, awards experience and clears the usage counters; a second
// run would count the match twice.
void CMatchResultsState::Settle() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // Without a session the defaults stay: offline, exchange done and no countdown, so the
    // continue button still works and the screen can be left.
    if (session == nullptr) {
        return;
    }
    CPlayerStats* stats = CPlayerStats::Get();
    if (stats != nullptr) {
        stats->IncrementStat(kMatchesStat);
    }
    m_online = !session->IsLocalConnection();
    m_gameMode = session->GetGameMode();
    m_teamMode = session->IsTeamGameMode();
    // Teams are numbered from 1 in the session and from 0 in this array, so team 1's score sits at
    // index 0.
    m_teamScores[0] = session->GetTeamScore(1);
    m_teamScores[1] = session->GetTeamScore(2);
    m_outcome = DecideMatchOutcome(*session);
    if (m_teamMode) {
        // The winning team is recorded even when it is 0, but 0 stops no streams and plays no
        // announcement.
        session->SetMatchWinningTeam(m_outcome.winningTeam);
        if (m_outcome.winningTeam != 0) {
            // The stop goes before the announcement; the other way round it could cut off the
            // stream just started.
            if (CSoundManager* sound = CSoundManager::Get()) {
                sound->StopStreamGroups();
            }
            session->PlayAnnouncementStream(m_outcome.winningTeam == 1 ? GameMpManager::kStreamRoundWonTeam1
                                                                       : GameMpManager::kStreamRoundWonTeam2);
        }
    }
    // The match's completion experience for every player, on every device (the winner's bonus is paid with the
    // online rewards below).
    session->AwardMatchXp();
    // There is no third result: a match that is not won counts as a loss, so one settled match
    // adds one to the matches and one to either wins or losses.
    if (stats != nullptr) {
        if (m_outcome.won) {
            stats->IncrementStat(kWinsStat);
            // A negative number means the mode has no victory statistic of its own; the general
            // win above is still counted.
            if (const int32_t modeStat = VictoryStatOfMode(m_gameMode); modeStat >= 0) {
                stats->IncrementStat(modeStat);
            }
        } else {
            stats->IncrementStat(kLossesStat);
        }
    }
    if (m_online) {
        m_tournamentRank = TournamentRank();
        // Only an online match pays: experience, coins, and what the levels gained unlock.
        m_rewards = SettleMatchRewards(*session, m_unlocks);
        // The buttons wait for the end-of-match exchange; without it the screen leaves by itself.
        m_exchangeDone = false;
        m_timeoutMs = kOnlineTimeoutMs;
        m_exchange.Begin(CMatchEndExchange::Current(), CMatchEndExchange::ReportOf(*session), m_outcome.won);
    }
    COnlineHub* hub = COnlineHub::Get();
    // The condition groups as online and hub present: offline, or without a hub, the room kind is
    // reported as 0. The tournament rank is likewise still 0 offline.
    TrackMatchEnd(*session, m_outcome.won, m_online && hub != nullptr ? hub->GetLobby().GetRoomKind() : 0,
                  m_tournamentRank);
    // The weapon slots' use in this match is reported once; the next match counts from zero.
    session->TrackUsageCounters();
    session->ClearUsageCounters();
}

// Both buttons share pictures, height and sound, so the helper takes just the design x and the
// text id and scales the position to the screen.
void CMatchResultsState::MakeButtons() {
    const auto make = [](int32_t x, int32_t textId) {
        auto button = std::make_unique<CButtonSpr>(LayoutToScreenX(x), LayoutToScreenY(kResultsButtonsY),
                                                   ChatboardDialog::kSprite, ChatboardDialog::kOkFrame,
                                                   ChatboardDialog::kOkPressedFrame, textId, kResultsButtonSound);
        button->SetTextAnchor(kResultsTextAnchor);
        return button;
    };
    m_continueButton = make(kResultsContinueX, kContinueText);
    // Offline m_secondButton stays null, which is why its users test it first.
    if (m_online) {
        m_secondButton = make(kResultsQuitX, kQuitText);
    }
}

// m_exchangeDone starts true and is set false for an online match alone, so offline this depends
// on the unlock panel only.
bool CMatchResultsState::AreButtonsAllowed() const {
    return m_exchangeDone && m_unlockPanel == nullptr;
}

void CMatchResultsState::SetButtonsEnabled(bool enabled) {
    // Either pointer may be null: the second button is absent offline, and Exit drops both.
    for (CButtonSpr* button : {m_continueButton.get(), m_secondButton.get()}) {
        if (button != nullptr) {
            button->SetEnabled(enabled);
        }
    }
    // The tabs wait for the unlocks only: the exchange does not hold them.
    if (m_tabs != nullptr) {
        m_tabs->SetTabsActive(m_unlockPanel == nullptr);
    }
}

// Marks the exchange done even while unlocks are still showing. The buttons then stay off, and
// Step asks again when the unlock panel closes, so the two waits can end in either order.
void CMatchResultsState::FinishExchange() {
    m_exchangeDone = true;
    SetButtonsEnabled(AreButtonsAllowed());
}

void CMatchResultsState::Exit() {
    m_continueButton.reset();
    m_secondButton.reset();
    // Taken before the reset, as it tells Exit whether an experience panel was ever made and so
    // whether there are rank pictures to unload.
    const bool hadPanels = m_progressPanel != nullptr;
    m_progressPanel.reset();
    m_playersPanel.reset();
    m_tabs.reset();
    // The experience panel loaded the rank pictures; online the match's playing state lets them go.
    CSpriteManager* sprites = CSpriteManager::Get();
    if (hadPanels && !m_online && sprites != nullptr) {
        sprites->UnloadSprite(kResultsRanksSprite);
    }
}

void CMatchResultsState::OnCommand(const vantor::core::stringc& command) {
    if (command == "continue" && m_continueButton != nullptr) {
        // The forced press stays set until a Step gets as far as reading the buttons, so one given
        // while the unlock panel is up or another state is on top waits rather than being lost.
        m_continueButton->SetActivationForced(true);
    }
}

void CMatchResultsState::Update() {
    const CGame* game = GetGameIfCreated();
    Step(game != nullptr ? game->GetFrameRealDelta() : 0);
}

// The stages run in a fixed order: countdown, exchange, unlock panel, then tabs and buttons. The
// exchange and the unlock panel go on under another state, while the countdown and the buttons
// need this state on top.
void CMatchResultsState::Step(int32_t elapsedMs) {
    // Leave may not destroy the state at once, so the flag keeps a later step from leaving a
    // second time.
    if (m_leaving) {
        return;
    }
    CGame* game = GetGameIfCreated();
    const bool onTop = game != nullptr && game->GetStateStack().GetTop() == this;
    // The countdown stands still while a dialog covers the screen, but runs on under the unlock
    // panel. With 20 ms left and 33 ms elapsed it reaches -13, is set to 0 and leaves.
    if (m_online && m_timeoutMs > 0 && onTop) {
        m_timeoutMs -= elapsedMs;
        if (m_timeoutMs <= 0) {
            m_timeoutMs = 0;
            Leave();
            return;
        }
    }
    // The tests short-circuit, so the exchange is stepped only while it is pending and
    // FinishExchange runs once.
    if (m_online && !m_exchangeDone && m_exchange.Step(CMatchEndExchange::Current())) {
        FinishExchange();
    }
    if (m_unlockPanel != nullptr) {
        // The panel is dropped before the buttons are asked about, since AreButtonsAllowed tests
        // the pointer. The return below also covers this last step, so the buttons are first read
        // on the next one.
        if (!m_unlockPanel->Advance()) {
            m_unlockPanel.reset();
            SetButtonsEnabled(AreButtonsAllowed());
        }
        return;
    }
    // Past this point game is not null, because onTop requires it; the quit branch relies on that.
    if (!onTop || m_continueButton == nullptr) {
        return;
    }
    if (m_tabs != nullptr) {
        m_tabs->Update();
        if (m_tabs->GetCurrentIndex() == kProgressTab) {
            m_progressPanel->Update();
        } else {
            m_playersPanel->Update();
        }
    }
    m_continueButton->Update();
    if (m_secondButton != nullptr) {
        m_secondButton->Update();
    }
    // Continue wins when both buttons are activated in the same step.
    const bool next = m_continueButton->IsActivated();
    const bool quit = !next && m_secondButton != nullptr && m_secondButton->IsActivated();
    // Cleared after reading, so that one command makes one press, and before Leave, after which no
    // member may be touched.
    m_continueButton->SetActivationForced(false);
    if (quit) {
        // Quitting only opens the question here. This state stays below the dialog, and if it
        // comes back on top the countdown goes on from where it stopped.
        game->GetStateStack().PushState(new CConfirmDialogState(kQuitQuestion, CConfirmDialogState::KIND_QUIT));
    } else if (next) {
        Leave();
    }
}

void CMatchResultsState::Leave() {
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    // Set before the stack changes, while this object surely still exists.
    m_leaving = true;
    // A client already closed its connection in Enter, so this is left to the host.
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame(); session != nullptr && session->IsServer()) {
        CloseConnection(*session);
    }
    if (COnlineHub* hub = COnlineHub::Get(); hub != nullptr && m_online) {
        // The test is strictly greater: rank 89 gives false and rank 90 gives true.
        hub->GetLobby().SetPlayAgain(m_tournamentRank > kResultsLastRankToStop);
    }
    CStateStack& stack = game->GetStateStack();
    // The cast gives null when the state below is missing or of another kind, and the exit then
    // goes through the menus' loading instead.
    auto* playing = dynamic_cast<CGameplayState*>(GetPreviousState(0));
    if (playing != nullptr && ShouldAskForRating(true)) {
        // The pop removes this state, not the one below, so the local playing pointer stays valid
        // for the next line; members are no longer used.
        stack.PopState();
        playing->SetPendingState(new CRatePromptState(true, true, false));
        return;
    }
    // The clear destroys this state: nothing of it is touched after.
    stack.Clear();
    stack.PushState(new CMenuLoadingState(false, false));
}

void CMatchResultsState::Paint() {
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    if (ChatboardDialog::PaintNoticeInstead(paint)) {
        return;
    }
    // The unlock panel is modal: its own veil covers the summary until the last unlock is confirmed.
    if (m_unlockPanel != nullptr) {
        m_unlockPanel->Paint();
        ChatboardDialog::EndPaint(*this, paint);
        return;
    }
    // The current clip is saved and widened to the whole viewport so that the veil and frames are
    // not cut, then put back before the header and panels are drawn.
    const SClipRect clip = SpriteClipRect;
    const SClipRect viewport{0, 0, paint.width, paint.height};
    SetClipRectFrom(viewport);
    CPainter2D::Get().FillRect2D(kResultsVeil, viewport);
    CSprite* sheet = ChatboardDialog::FindSheet();
    const auto originX = static_cast<float>(m_layout.offsetX + paint.shiftX);
    const auto originY = static_cast<float>(m_layout.offsetY + paint.shiftY);
    // The drawing order makes the layers: page background, tabs, buttons, then the front frame
    // over them.
    if (sheet != nullptr && m_tabs != nullptr) {
        sheet->PaintFrame(m_backgroundFrame, originX, originY, 0, kResultsOpaque);
    }
    if (m_tabs != nullptr) {
        m_tabs->MoveAll(paint.shiftX, paint.shiftY, true);
        m_tabs->Paint(kResultsOpaque);
    }
    for (CButtonSpr* button : {m_continueButton.get(), m_secondButton.get()}) {
        // A disabled button is not drawn at all, so online the buttons appear when the exchange is
        // done. The shift is added to the home position, not the current one, or it would add up
        // from paint to paint.
        if (button != nullptr && button->IsEnabled()) {
            button->SetX(button->GetHomeX() + paint.shiftX);
            button->SetY(button->GetHomeY() + paint.shiftY);
            button->Paint(kResultsOpaque);
        }
    }
    if (sheet != nullptr && m_tabs != nullptr) {
        sheet->PaintFrame(kResultsFrontFrame, originX, originY, 0, kResultsOpaque);
    }
    SetClipRectFrom(clip);
    PaintHeader(paint.shiftX, paint.shiftY);
    if (m_tabs != nullptr) {
        if (m_tabs->GetCurrentIndex() == kProgressTab) {
            m_progressPanel->Paint(kResultsOpaque);
        } else {
            m_playersPanel->Paint(kResultsOpaque);
        }
    }
    ChatboardDialog::EndPaint(*this, paint);
}

// The cached font is shared, so its colour, outline colour and outline width are saved first and
// restored at the end; otherwise other texts would take on the teams' look.
void CMatchResultsState::PaintHeader(int32_t shiftX, int32_t shiftY) {
    CFont* font = CSpriteManager::GetCachedFont(kResultsHeaderFont);
    if (font == nullptr || m_tabs == nullptr) {
        return;
    }
    const uint32_t colour = font->GetColor();
    const uint32_t outlineColour = font->GetOutlineColor();
    const uint8_t outline = font->GetOutline();
    const int32_t line = font->GetLineHeight();
    const int32_t x = m_layout.X(kResultsHeaderX) + shiftX;
    const int32_t y = m_layout.Y(kResultsHeaderY) + shiftY;
    const auto draw = [&](const std::string& text, int32_t atX, int32_t atY) {
        font->DrawString(text.c_str(), atX, atY, kResultsHeaderAnchor, kResultsOpaque, 0, CFont::kWholeText, nullptr,
                         false);
    };
    font->SetColor(kResultsHeaderColour);
    draw(m_timeText, x, y);
    draw(m_goalText, x, y + line);
    if (m_teamMode) {
        const int32_t teamsX = m_layout.X(kResultsTeamsX) + shiftX;
        const struct {
            int32_t label;
            int32_t score;
            uint32_t colour;
            uint32_t outline;
        } teams[] = {{kResultsTeamOneText, m_teamScores[0], kResultsTeamOneColour, kResultsTeamOneOutline},
                     {kResultsTeamTwoText, m_teamScores[1], kResultsTeamTwoColour, kResultsTeamTwoOutline}};
        font->SetOutline(1);
        // The teams use the same two lines as the time and goal: with a line height of 20, team 1
        // is drawn at y and team 2 at y + 20.
        for (size_t team = 0; team < 2; ++team) {
            font->SetColor(teams[team].colour);
            font->SetOutlineColor(teams[team].outline);
            draw(std::string(ChatboardDialog::LocalisedString(teams[team].label)) + " " +
                     std::to_string(teams[team].score),
                 teamsX, y + static_cast<int32_t>(team) * line);
        }
    }
    font->SetColor(colour);
    font->SetOutlineColor(outlineColour);
    font->SetOutline(outline);
}
