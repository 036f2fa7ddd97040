/*
 * Shows the standings of a running multiplayer match on a panel over it. Enter fetches the sheet,
 * the fonts and the layout and builds the close button, the ranking panel and the goal text.
 * Update runs the match first, then stores the time and team scores as text; Paint only draws what
 * was stored. The fonts come from the sprite manager's cache, so PaintTexts puts their look back
 * after changing it. Exit drops the button and the panel, and the code that uses them checks for
 * null.
 */
#include "Screens/CMpScoreState.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CPlayerRankingPanel.h"
#include "Screens/ChatboardDialog.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kScorePanelFrame = 111;
constexpr int32_t kScoreCaption = 516;
constexpr int32_t kScoreCloseLabel = 325;
constexpr int32_t kScoreTimeLabel = 1713;
constexpr int32_t kScoreFirstTeamCaption = 1192;
constexpr int32_t kScoreSecondTeamCaption = 1191;
// Colour words, bytes red, green, blue, alpha in memory order.
constexpr uint32_t kScoreCaptionColour = 0xFFFFFFFFu;
// Read from the low byte up: 0xFFF1C074 is red 0x74, green 0xC0, blue 0xF1 and alpha 0xFF.
constexpr uint32_t kScoreLabelColour = 0xFFF1C074u;
constexpr uint32_t kScoreFirstTeamColour = 0xFFEDAF39u;
constexpr uint32_t kScoreFirstTeamGradient = 0xFFFFFD97u;
constexpr uint32_t kScoreSecondTeamColour = 0xFF686CFFu;
constexpr uint32_t kScoreSecondTeamGradient = 0xFF698AFFu;
constexpr uint32_t kScoreCloseTextColour = 0xFFF4DA76u;
constexpr uint32_t kScoreCloseOutlineColour = 0xFFFFFECBu;
// Left-aligned, right-aligned; both centred vertically.
constexpr int32_t kScoreLeftAnchor = 0x21;
constexpr int32_t kScoreRightAnchor = 0x24;
// The Korean texts are taller: on small screens the team lines move apart.
constexpr int32_t kScoreKoreanLanguage = 6;

// A font's look, kept while the screen draws with it.
struct SScoreFontLook {
    uint32_t colour = 0;
    uint32_t gradient = 0;
    uint8_t useGradient = 0;
    int spacing = 0;

    // The values are listed in the order of the fields above; reordering the fields means
    // reordering them here too.
    static SScoreFontLook Of(const CFont& font) {
        return {font.GetColor(), font.GetGradientColor(), font.GetUseGradient(), font.GetCharSpacing()};
    }
    void RestoreTo(CFont& font) const {
        font.SetColor(colour);
        font.SetGradientColor(gradient);
        font.SetUseGradient(useGradient);
        font.SetCharSpacing(static_cast<int16_t>(spacing));
    }
};

void DrawScoreText(CFont* font, const char* text, int32_t x, int32_t y, int32_t anchor) {
    if (font != nullptr) {
        font->DrawString(text, x, y, anchor, 255, 0, CFont::kWholeText, nullptr, false);
    }
}

} // namespace

CMpScoreState::CMpScoreState() = default;

CMpScoreState::~CMpScoreState() = default;

int CMpScoreState::Enter() {
    m_sprite = ChatboardDialog::FindSheet();
    m_smallFont = CSpriteManager::GetCachedFont(2);
    m_mediumFont = CSpriteManager::GetCachedFont(ChatboardDialog::kMediumFont);
    m_layout = ComputeCurrentPauseMenuLayout();
    // This is the button's home place; Paint adds the viewport's shift to it.
    m_closeButton =
        std::make_unique<CButtonSpr>(m_layout.X(462), m_layout.Y(516), ChatboardDialog::kSprite,
                                     ChatboardDialog::kOkFrame, ChatboardDialog::kOkPressedFrame, kScoreCloseLabel, 1);
    m_closeButton->SetTextAnchor(ChatboardDialog::kCentredAnchor);
    m_closeButton->SetTextColour(kScoreCloseTextColour);
    m_closeButton->SetOutlinedText(true, kScoreCloseOutlineColour);
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // Without a session the ranking panel is built as for a local match.
    const bool online = session != nullptr && !session->IsLocalConnection();
    const CButton::Rect panel{static_cast<int16_t>(m_layout.X(82)), static_cast<int16_t>(m_layout.Y(128)),
                              static_cast<int16_t>(m_layout.X(870)), static_cast<int16_t>(m_layout.Y(492))};
    m_ranking = std::make_unique<CPlayerRankingPanel>(panel, online);
    // The goal is read only here, on entry. A limit of 25 shows "25"; a limit of 0, or no session,
    // shows the unlimited text.
    const int32_t scoreLimit = session != nullptr ? session->GetScoreLimit() : 0;
    m_goalText = scoreLimit == 0 ? ChatboardDialog::LocalisedString(kUnlimitedText) : std::to_string(scoreLimit);
    // Stands until Update finds a time limit above 0.
    m_timeText = ChatboardDialog::LocalisedString(kUnlimitedText);
    return 1;
}

void CMpScoreState::Exit() {
    m_closeButton.reset();
    m_ranking.reset();
}

std::string CMpScoreState::FormatTimeLeft(int32_t limitMinutes, int32_t matchTimeMs) {
    // Widened to 64 bits before multiplying, as a limit of 35792 minutes or more would overflow 32
    // bits in milliseconds.
    const int64_t leftMs = static_cast<int64_t>(limitMinutes) * 60000 - matchTimeMs;
    // Part seconds are dropped and an overrun is held at 0. With 10 minutes and 125400 ms played,
    // 474600 ms are left, which is 474 seconds and shows "7:54"; 999 ms left already shows "0:00".
    const int64_t seconds = std::max<int64_t>(0, leftMs / 1000);
    char text[32];
    // Minutes do not roll over into hours: 90 minutes left shows "90:00".
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return text;
}

// The pointer leads into this screen's own buffer, which the next Update rewrites. Team numbers
// other than 1 and 2 give an empty text.
const char* CMpScoreState::GetTeamScoreText(int32_t team) const {
    return team == 1 || team == 2 ? m_teamScores[team - 1] : "";
}

void CMpScoreState::Update() {
    if (gxGameState* match = GetPreviousState(0)) {
        match->Update();
    }
    // That update may have covered or removed this screen.
    CGame* game = GetGameIfCreated();
    // Without a game, top is null and the update ends below, so game can be used unchecked at the
    // pop.
    const gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    if (top == nullptr || !top->IsType(kTypeId)) {
        return;
    }
    if (m_ranking != nullptr) {
        m_ranking->Update();
    }
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // If the session goes away, the last time text stays on the sheet.
    if (session != nullptr && session->GetTimeLimitMinutes() > 0) {
        m_timeText = FormatTimeLeft(session->GetTimeLimitMinutes(), session->GetMatchTime());
    }
    for (int32_t team = 1; team <= 2; ++team) {
        char* text = m_teamScores[team - 1];
        if (session != nullptr && session->IsTeamGameMode()) {
            // The size is taken from the array because text is only a pointer here. At most seven
            // characters fit before the terminator; longer numbers are cut.
            std::snprintf(text, sizeof(m_teamScores[0]), "%d", session->GetTeamScore(team));
        } else {
            // Clears a score left from an earlier update, so none is shown outside the team modes.
            text[0] = '\0';
        }
    }
    if (m_closeButton == nullptr) {
        return;
    }
    m_closeButton->Update();
    if (m_closeButton->IsActivated()) {
        // Nothing of this screen is touched after its pop.
        game->GetStateStack().PopState();
    }
}

void CMpScoreState::Paint() {
    if (gxGameState* match = GetPreviousState(0)) {
        // Painted before the veil, which then covers the match but not the sheet.
        match->Paint();
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    if (ChatboardDialog::IsExternalDisplayFrame()) {
        // The external display shows only the caption over the match.
        ChatboardDialog::FillVeil(1280, 720);
        ChatboardDialog::DrawText(ChatboardDialog::LocalisedString(kScoreCaption), 640, 360,
                                  ChatboardDialog::kCentredAnchor);
        // This early way out also needs EndPaint, to close the BeginPaint above.
        ChatboardDialog::EndPaint(*this, paint);
        return;
    }
    ChatboardDialog::FillVeil(paint.width, paint.height);
    if (m_sprite != nullptr) {
        m_sprite->PaintFrame(kScorePanelFrame, static_cast<float>(m_layout.offsetX + paint.shiftX),
                             static_cast<float>(m_layout.offsetY + paint.shiftY), 0, 255);
    }
    PaintTexts(paint.shiftX, paint.shiftY);
    if (m_closeButton != nullptr) {
        // Counted from the home place each time, so the shift does not add up from frame to frame.
        m_closeButton->SetX(m_closeButton->GetHomeX() + paint.shiftX);
        m_closeButton->SetY(m_closeButton->GetHomeY() + paint.shiftY);
        m_closeButton->Paint(255);
    }
    ChatboardDialog::EndPaint(*this, paint);
}

void CMpScoreState::PaintTexts(int32_t shiftX, int32_t shiftY) {
    // Both fonts are needed: with one missing, no text is drawn, nor the ranking panel, which is
    // painted from here.
    if (m_smallFont == nullptr || m_mediumFont == nullptr) {
        return;
    }
    // Both looks are taken before the first change; the early return above comes before them, so
    // it has nothing to restore.
    const SScoreFontLook small = SScoreFontLook::Of(*m_smallFont);
    const SScoreFontLook medium = SScoreFontLook::Of(*m_mediumFont);
    // Tightens the letters with the layout's scale, cut toward zero: scale 1 gives -3, scale 0.5
    // gives -1.
    const auto spacing = static_cast<int16_t>(-3.0f * m_layout.scale);
    m_smallFont->SetCharSpacing(spacing);
    m_mediumFont->SetCharSpacing(spacing);
    // Takes a place in layout units and turns it into pixels, with the viewport's shift added.
    const auto at = [&](float x, float y, CFont* font, const char* text, int32_t anchor) {
        DrawScoreText(font, text, m_layout.X(x) + shiftX, m_layout.Y(y) + shiftY, anchor);
    };
    m_mediumFont->SetColor(kScoreCaptionColour);
    at(420, 76, m_mediumFont, ChatboardDialog::LocalisedString(kScoreCaption), kScoreLeftAnchor);
    if (m_ranking != nullptr) {
        m_ranking->Paint(255);
    }
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    m_smallFont->SetColor(kScoreLabelColour);
    at(128, 520, m_smallFont, ChatboardDialog::LocalisedString(kScoreTimeLabel), kScoreLeftAnchor);
    // Anchored on the right, so the value ends at 418 and grows to the left, toward its label.
    at(418, 520, m_smallFont, m_timeText.c_str(), kScoreRightAnchor);
    if (session != nullptr) {
        // The goal's label depends on the game mode, so without a session it is left out while the
        // goal itself is still drawn.
        const int32_t goalLabel = GameMpManager::GetGoalLabelTextId(session->GetGameMode());
        at(128, 556, m_smallFont, ChatboardDialog::LocalisedString(goalLabel), kScoreLeftAnchor);
    }
    at(418, 556, m_smallFont, m_goalText.c_str(), kScoreRightAnchor);
    if (session != nullptr && session->IsTeamGameMode()) {
        PaintTeamLines(shiftX, shiftY);
    }
    // Comes after the team lines, which leave their colours and the gradient switched on in the
    // small font.
    small.RestoreTo(*m_smallFont);
    medium.RestoreTo(*m_mediumFont);
}

void CMpScoreState::PaintTeamLines(int32_t shiftX, int32_t shiftY) {
    const CGame* game = GetGameIfCreated();
    // Applies only at a layout scale below 1; the lines then stand at 57 and 79, 22 units apart,
    // instead of at 60 and 76, 16 apart.
    const bool korean = game != nullptr && game->GetLanguage() == kScoreKoreanLanguage && m_layout.scale < 1.0f;
    // Each row ties a caption to the team number whose score it shows; team 2 is the upper line.
    const struct {
        int32_t caption;
        int32_t team;
        float y;
        uint32_t colour;
        uint32_t gradient;
    } lines[] = {
        {kScoreSecondTeamCaption, 2, korean ? 57.0f : 60.0f, kScoreSecondTeamColour, kScoreSecondTeamGradient},
        {kScoreFirstTeamCaption, 1, korean ? 79.0f : 76.0f, kScoreFirstTeamColour, kScoreFirstTeamGradient},
    };
    m_smallFont->SetUseGradient(1);
    for (const auto& line : lines) {
        m_smallFont->SetColor(line.colour);
        m_smallFont->SetGradientColor(line.gradient);
        DrawScoreText(m_smallFont, ChatboardDialog::LocalisedString(line.caption), m_layout.X(132) + shiftX,
                      m_layout.Y(line.y) + shiftY, kScoreLeftAnchor);
        DrawScoreText(m_smallFont, GetTeamScoreText(line.team), m_layout.X(352) + shiftX, m_layout.Y(line.y) + shiftY,
                      kScoreLeftAnchor);
    }
}
