// The overlay's message lists on screen: kill feed, kill signature, chat phrases and action pop-ups with their
// counting score. Only the heads of the lists show (the first two chat entries), each with its fades.
#include "HUD/CInGameInterface.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CheckedFormat.h"
#include "HUD/LayoutScale.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

// Used at both ends of an entry's life, so an entry shorter than 1,000 ms starts its fade-out
// before its fade-in is over.
constexpr int32_t kEntryFadeMs = 500;
constexpr int kEntryWholeText = 0x10000;
// The score pops during the first 16 % of its entry's life.
constexpr float kScorePopEnd = 0.16f;
constexpr int32_t kOnlineScoreTextId = 1112;
constexpr int32_t kScoreFontKind = 1;

// Pairs one entry with its alpha for the length of a DrawEntry call; it holds the entry by
// reference and must not outlive it. An index past the end of the entry's lists reads as no font,
// an empty text, no picture or 0, so the layouts below need no checks of their own.
struct SEntryPen {
    const SOverlayEntry& entry;
    int32_t alpha;

    CFont* Font(size_t index) const { return index < entry.fonts.size() ? entry.fonts[index] : nullptr; }
    const char* Text(size_t index) const { return index < entry.texts.size() ? entry.texts[index].c_str() : ""; }
    // The frame numbers and sprites are parallel lists: a picture exists only when both have the
    // index and the sprite is not null.
    bool HasFrame(size_t index) const {
        return index < entry.frames.size() && index < entry.sprites.size() && entry.sprites[index] != nullptr;
    }
    int32_t Value(size_t index) const { return index < entry.values.size() ? entry.values[index] : 0; }

    void Paint(size_t index, int32_t x, int32_t y) const {
        if (HasFrame(index)) {
            entry.sprites[index]->PaintFrame(entry.frames[index], static_cast<float>(x), static_cast<float>(y), 0,
                                             alpha);
        }
    }
    // 0 without a picture, so offsets built on it collapse and the texts close up around the
    // entry's point.
    int32_t FrameWidth(size_t index) const {
        return HasFrame(index) ? entry.sprites[index]->GetFrameWidth(entry.frames[index]) : 0;
    }
    int32_t FrameHeight(size_t index) const {
        return HasFrame(index) ? entry.sprites[index]->GetFrameHeight(entry.frames[index]) : 0;
    }
    void Draw(CFont* font, const char* text, int32_t x, int32_t y, int32_t anchor) const {
        if (font != nullptr) {
            font->DrawString(text, x, y, anchor, alpha, 0, kEntryWholeText, nullptr, false);
        }
    }
    void DrawText(size_t index, int32_t x, int32_t y, int32_t anchor) const {
        Draw(Font(index), Text(index), x, y, anchor);
    }
    int32_t TextWidth(size_t index) const {
        int width = 0;
        int height = 0;
        if (CFont* font = Font(index)) {
            font->GetTextSize(Text(index), width, height, nullptr);
        }
        return width;
    }
};

// The entry's alpha and progress from its times: 500 ms in, 500 ms out (out wins).
void EntryFades(const STimedOverlayEntry& queued, int32_t& alpha, float& progress) {
    // A 2,000 ms entry with 1,750 ms left has 250 ms behind it, which gives alpha 250 * 255 / 500
    // = 127.
    const int32_t elapsed = queued.durationMs - queued.timeLeftMs;
    alpha = 255;
    if (elapsed < kEntryFadeMs) {
        alpha = elapsed * 255 / kEntryFadeMs;
    }
    // Tested second so that the fade-out replaces the fade-in where both apply: a 600 ms entry
    // with 400 ms left gets 204, not the 102 of its fade-in.
    if (queued.timeLeftMs < kEntryFadeMs) {
        alpha = queued.timeLeftMs * 255 / kEntryFadeMs;
    }
    // The elapsed time exceeds the duration only once the time left is below zero; progress is
    // then held at 1.
    progress = queued.durationMs < elapsed ? 1.0f
                                            : static_cast<float>(elapsed) / static_cast<float>(queued.durationMs);
}

// The counting score under a game action; the medium font pops from 3.56 times its size back to normal meanwhile.
void DrawCountingScore(const SEntryPen& pen, int32_t x, int32_t lineY, float progress) {
    const int32_t value = pen.Value(0);
    if (value < 1) {
        return;
    }
    CFont* font = CSpriteManager::GetCachedFont(kScoreFontKind);
    if (font == nullptr) {
        return;
    }
    // The font is the sprite manager's cached one, so its scale is kept here and put back after
    // drawing; otherwise the pop would carry over into later texts and compound on the next frame.
    const float base = font->GetUniformScale();
    int32_t shown = value;
    if (progress < kScorePopEnd) {
        // 0.16 * 16 + 1 = 3.56 at progress 0, 2.28 at 0.08, and 1 at 0.16, where the normal size
        // takes over without a jump.
        const float pop = base * ((kScorePopEnd - progress) * 16.0f + 1.0f);
        font->SetScale(pop, pop);
        // 100 * 0.0625 is 6.25, or 1 / 0.16, so the count reaches the full value just as the pop
        // ends: a score of 200 shows about 100 at progress 0.08.
        shown = static_cast<int32_t>(progress * 100.0f * 0.0625f * static_cast<float>(value));
    }
    const GameMpManager* session = GameMpManager::Get();
    std::string text;
    // Only a local connection shows the bare number; without a session the text is appended as it
    // is online.
    if (session != nullptr && session->IsLocalConnection()) {
        text = FormatWithNumber("+%d", shown);
    } else {
        text = FormatWithNumber("+%d", shown) + " " + GetLevelHostText(kOnlineScoreTextId);
    }
    pen.Draw(font, text.c_str(), x, lineY + static_cast<int32_t>(20.0f * GetLayoutScaleX()), 0x12);
    font->SetScale(base, base);
}

} // namespace

void CInGameInterface::DrawEntryList(const OverlayEntryList& list, int32_t area) {
    auto queued = list.begin();
    // Both chat entries start from the same base point in DrawEntry; only their own queued offsets
    // set them apart.
    const size_t shown = area == kChatArea ? 2 : 1;
    for (size_t index = 0; index < shown && queued != list.end(); ++index, ++queued) {
        int32_t alpha = 0;
        float progress = 0.0f;
        EntryFades(*queued, alpha, progress);
        DrawEntry(queued->entry, area, queued->offsetX, queued->offsetY, alpha, progress);
    }
}

void CInGameInterface::DrawEntry(const SOverlayEntry& entry, int32_t area, float offsetX, float offsetY,
                                 int32_t alpha, float progress) {
    const CGame* game = GetGameIfCreated();
    if (GetVideoDriverTier() >= 2 && (game == nullptr || game->GetRenderedDisplay() == 0)) {
        // With a second display the lists show there only.
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    const float sx = GetLayoutScaleX();
    float x = 0.0f;
    float y = 0.0f;
    switch (area) {
    // Distances from the screen edge are in layout units: with a scale of 2 and a height of 640
    // the kill feed sits at 540 and the chat at 440, before the entry's offset.
    case kKillArea:
        x = static_cast<float>(width / 2) + offsetX;
        y = static_cast<float>(height) - 50.0f * sx + offsetY;
        break;
    case kChatArea:
        x = static_cast<float>(width / 2) + offsetX;
        y = static_cast<float>(height) - 100.0f * sx + offsetY;
        break;
    case kSignatureArea:
        x = static_cast<float>(width / 2) + offsetX;
        // The scale is cut to its whole part before it multiplies the 30, so a scale of 1.5 moves
        // the entry down by 30 pixels, not 45.
        y = static_cast<float>(height / 2) + offsetY + 30.0f * static_cast<float>(static_cast<int32_t>(sx));
        break;
    case kActionArea:
        x = static_cast<float>(width / 2) + offsetX;
        y = static_cast<float>(LayoutToScreenY(89)) + offsetY;
        break;
    default:
        break;
    }
    const auto ix = static_cast<int32_t>(x);
    const auto iy = static_cast<int32_t>(y);
    const auto gap = static_cast<int32_t>(5.0f * sx);
    const float smallGap = 5.0f * sx;
    const SEntryPen pen{entry, alpha};
    // The players' avatar pictures are not part of the session yet: every entry is laid out without them.
    switch (entry.kind) {
    case E_OVERLAY_KILL: {
        pen.Paint(0, ix, iy);
        // The names stand clear of the icon by half its width plus the gap: a 40 pixel icon at
        // scale 1 puts them at 25 pixels to either side. Without an icon only the gap remains.
        const int32_t iconWidth = pen.HasFrame(1) ? pen.FrameWidth(1) : 0;
        pen.Paint(1, ix, iy);
        // When both values are equal the left text is left out and only the icon and the right
        // text show.
        if (pen.Value(0) != pen.Value(1)) {
            pen.DrawText(0, ix - iconWidth / 2 - gap, iy, 0x24);
        }
        pen.DrawText(1, ix + iconWidth / 2 + gap, iy, 0x21);
        break;
    }
    case E_OVERLAY_SIGNATURE: {
        // Shifted by half the frame's size, unlike the pictures of the other kinds, which are
        // painted at the entry's point itself.
        pen.Paint(0, ix - pen.FrameWidth(0) / 2, iy - pen.FrameHeight(0) / 2);
        const auto box = static_cast<int32_t>(200.0f * sx);
        if (CFont* font = pen.Font(0)) {
            const std::string source = pen.Text(0);
            // Twice the text's length plus one leaves room for breaks and the terminator; an empty
            // text still gets one byte.
            std::vector<char> wrapped(source.size() * 2 + 1, '\0');
            font->WrapText(source.c_str(), wrapped.data(), wrapped.size(), box, ' ');
            pen.Draw(font, wrapped.data(), ix, iy, 0x22);
        }
        pen.DrawText(1, ix, static_cast<int32_t>(y - 22.0f * sx), 0x22);
        break;
    }
    case E_OVERLAY_CHAT: {
        pen.Paint(0, ix, iy);
        // Centres the gap and the text as one block: a gap of 5 and a text 95 wide put the block's
        // left edge 50 pixels left of the centre and the text at 45.
        const int32_t left = ix - (gap + pen.TextWidth(0)) / 2;
        pen.DrawText(0, left + gap, static_cast<int32_t>(y - 2.0f * sx), 0x21);
        break;
    }
    case E_OVERLAY_ACHIEVEMENT: {
        pen.Paint(0, ix, iy);
        // The header hangs below the picture's lower half; without a picture it moves up to just
        // the gap below the entry's point.
        const auto headerY = static_cast<int32_t>(y + static_cast<float>(pen.FrameHeight(0) / 2) + smallGap);
        pen.DrawText(0, ix, headerY, 0x12);
        pen.DrawText(1, ix, static_cast<int32_t>(static_cast<float>(headerY) + 20.0f * sx), 0x12);
        break;
    }
    case E_OVERLAY_GAME_ACTION:
    case E_OVERLAY_NOTICE: {
        int32_t half = 0;
        if (pen.HasFrame(0)) {
            pen.Paint(0, ix, iy);
            half = pen.FrameHeight(0) / 2;
        }
        const auto lineY = static_cast<int32_t>(y + static_cast<float>(half) + smallGap);
        pen.DrawText(0, ix, lineY, 0x12);
        // Both kinds share the layout, but only a game action carries the counting score, which
        // needs the entry's progress for its pop.
        if (entry.kind == E_OVERLAY_GAME_ACTION) {
            DrawCountingScore(pen, ix, lineY, progress);
        }
        break;
    }
    case E_OVERLAY_TEXT:
        pen.DrawText(0, ix, iy, 0x12);
        break;
    default:
        break;
    }
}
