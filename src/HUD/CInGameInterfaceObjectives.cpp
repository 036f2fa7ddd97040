// The overlay's objectives panel: its fade and its layout in the upper left corner.
#include "HUD/CInGameInterface.h"

#include "Device/DeviceInfo.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "HUD/CControlScheme.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "Level/ILevelHost.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMaxAlpha = 255;
// The time for a full fade between 0 and 255, in either direction.
constexpr double kFadeMs = 500.0;
constexpr int32_t kEmptyBoxFrame = 16;
constexpr int32_t kTickedBoxFrame = 17;
constexpr int32_t kTitleIconFrame = 18;
constexpr int32_t kHintText = 458;
constexpr int kObjectiveLineAnchor = 0x10;
constexpr int kCentredVertically = 0x20;
constexpr int32_t kObjectiveMediumFont = 1;
constexpr int32_t kObjectiveSmallFont = 2;

bool IsLargeScreen() {
    return IsIPadScreen() || ScreenWidth >= 1920;
}

// The text wrapped into the width: a buffer with room for every byte plus a line break per word.
std::string Wrapped(CFont& font, const std::string& text, int width) {
    std::vector<char> buffer(text.size() * 2 + 2, '\0');
    font.WrapText(text.c_str(), buffer.data(), buffer.size(), width, ' ');
    // The returned string ends at the first zero byte of the buffer, so its size is that of the
    // wrapped text and can be passed on as the draw length.
    return buffer.data();
}

int TextHeight(CFont& font, const std::string& text) {
    int width = 0;
    int height = 0;
    font.GetTextSize(text.c_str(), width, height, nullptr);
    return height;
}

} // namespace

// Moves the panel on by one frame and tells whether to paint it. While display time is left, the
// panel fades in and then stays at full alpha; after that it fades out, and the frame in which it
// reaches 0 also removes the flagged objectives.
bool CInGameInterface::AgeObjectives(CLevel::SObjectives& panel, int32_t elapsedMs) {
    const double step = elapsedMs * kMaxAlpha / kFadeMs;
    if (panel.displayTimeMs >= 1) {
        panel.displayTimeMs -= elapsedMs;
        if (panel.panelAlpha <= kMaxAlpha - 1) {
            // The fraction is cut off each frame: at 16 ms the step is 16 * 255 / 500 = 8.16, so
            // the alpha rises by 8 a frame, while fading out it falls by 9, from 255 to 246.
            const auto alpha = static_cast<int32_t>(panel.panelAlpha + step);
            panel.panelAlpha = alpha >= kMaxAlpha + 1 ? kMaxAlpha : std::min(alpha, kMaxAlpha);
        }
        return panel.panelAlpha != 0;
    }
    if (panel.panelAlpha < 1) {
        return false;
    }
    panel.panelAlpha = static_cast<int32_t>(panel.panelAlpha - step);
    if (panel.panelAlpha >= 1) {
        return true;
    }
    panel.panelAlpha = 0;
    // Faded out: the objectives flagged for removal go, last first, with their flags.
    for (size_t i = panel.secondary.size(); i-- > 0;) {
        if (i < panel.remove.size() && panel.remove[i]) {
            panel.secondary.erase(panel.secondary.begin() + static_cast<std::ptrdiff_t>(i));
            // The same index is erased from each flag list, so the flags still belong to their
            // objectives afterwards.
            for (std::vector<bool>* flags : {&panel.done, &panel.succeeded, &panel.remove}) {
                if (i < flags->size()) {
                    flags->erase(flags->begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
    }
    return false;
}

// Changes two things that outlive the call, the host's selected text table and the font's outline,
// and puts both right before it ends. The early return comes before either change; a new exit
// further down would have to restore them.
void CInGameInterface::PaintObjectives(const CLevel::SObjectives& panel) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    ILevelHost* host = GetLevelHost();
    CSprite* sheet = sprites != nullptr ? sprites->GetSprite(CControlScheme::kSpriteFile) : nullptr;
    CFont* font =
        sprites != nullptr ? sprites->GetFont(IsLargeScreen() ? kObjectiveSmallFont : kObjectiveMediumFont) : nullptr;
    if (sheet == nullptr || font == nullptr || host == nullptr) {
        return;
    }
    const int alpha = panel.panelAlpha;
    const int left = LayoutToScreenX(40);
    const int top = LayoutToScreenY(100);
    const float scaleY = GetLayoutScaleY();
    const int minimumRow = static_cast<int>((IsIPadScreen() ? 10.0f : 12.0f) * scaleY);
    const int wrapWidth = static_cast<int>(static_cast<float>(ScreenWidth - left) - 5.0f * GetLayoutScaleX());

    host->SelectTextTable(ILevelHost::kLevelTextTable);
    sheet->PaintFrame(kTitleIconFrame, static_cast<float>(left - sheet->GetFrameWidth(kTitleIconFrame)),
                      static_cast<float>(top), 0, alpha);
    // Half the height of one capital letter, subtracted from each text's position to line its
    // first row up with the box.
    const int half = TextHeight(*font, "A") / 2;
    const uint8_t outline = font->GetOutline();
    font->SetOutline(1);
    // The texts sit a little above their boxes, less so on the large screens.
    const float baseScale = font->GetUniformScale();
    // Dividing by the font's own scale makes the offset smaller for an enlarged font. With a
    // vertical scale of 2 and a font scale of 1 it is -3 on large screens and -6 on others.
    const int nudge = static_cast<int>((IsLargeScreen() ? -1.5f : -3.0f) * scaleY / baseScale);

    // Draws one text and returns the height of its row, not a position. The minimum keeps a
    // one-line text from letting the next box move up too close.
    const auto drawWrapped = [&](const std::string& text, int y) {
        const std::string wrapped = Wrapped(*font, text, wrapWidth);
        font->DrawString(wrapped.c_str(), left, y + nudge - half, kObjectiveLineAnchor, alpha, 0,
                         static_cast<int>(wrapped.size()), nullptr, false);
        return std::max(minimumRow, TextHeight(*font, wrapped));
    };
    // From here on rowY is an offset from the top, so positions below always add the two. A
    // primary text with a row height of 24 puts the first box at top + 24.
    int rowY = drawWrapped(host->GetText(panel.primaryTextId), top);
    const int boxWidth = sheet->GetFrameWidth(kTickedBoxFrame);
    for (size_t i = 0; i < panel.secondary.size(); ++i) {
        // An objective without an entry in the done list is shown unticked.
        const bool done = i < panel.done.size() && panel.done[i];
        sheet->PaintFrame(done ? kTickedBoxFrame : kEmptyBoxFrame, static_cast<float>(left - boxWidth),
                          static_cast<float>(top + rowY), 0, alpha);
        rowY += drawWrapped(host->GetText(panel.secondary[i]), top + rowY);
    }
    // The objective texts above come from the level table, the hint from the main one, so the
    // switch back must come before the hint is read.
    host->SelectTextTable(ILevelHost::kMainTextTable);
    if (panel.showHint) {
        const std::string hint = host->GetText(kHintText);
        // The hint starts half a box further left than the boxes: with a box width of 20 they
        // start at left - 20 and the hint at left - 30.
        font->DrawString(hint.c_str(), left - 3 * boxWidth / 2, top + rowY + nudge, kCentredVertically, alpha, 0,
                         static_cast<int>(hint.size()), nullptr, false);
    }
    font->SetOutline(outline);
}

void CInGameInterface::DrawObjectives() {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    const CGame* game = GetGameIfCreated();
    CLevel::SObjectives& panel = level->GetObjectives();
    // Ageing comes first because it decides whether there is anything to paint. Without a game
    // object the elapsed time is 0, so the panel neither fades nor uses up its display time.
    if (AgeObjectives(panel, game != nullptr ? game->GetFrameTime() : 0)) {
        PaintObjectives(panel);
    }
}
