#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CFont;
class CSprite;

// What one message of the in-game overlay shows; the kind tells how its texts, frames and values are laid out.
enum EOverlayKind : int32_t {
    E_OVERLAY_KILL = 0,        // killer and victim names, separator and kill icon; killer and victim ids
    E_OVERLAY_SIGNATURE = 1,   // signature name and killer name, the signature frame; killer id
    E_OVERLAY_CHAT = 2,        // the phrase and its frame; speaking player id
    E_OVERLAY_ACHIEVEMENT = 3, // header and achievement text, the achievement icon
    E_OVERLAY_GAME_ACTION = 4, // action text, maybe an icon; score value
    E_OVERLAY_NOTICE = 5,      // notice text, maybe an icon
    E_OVERLAY_TEXT = 6,        // a formatted text alone
};

// Texts with the font each is drawn with, frames with the sheet each belongs to (null when the sheet is not
// cached: painters skip it), and values whose meaning depends on the kind. Fonts and sheets belong to the
// sprite cache.
struct SOverlayEntry {
    int32_t kind = E_OVERLAY_TEXT;
    std::vector<std::string> texts;
    std::vector<CFont*> fonts;
    std::vector<int32_t> frames;
    std::vector<CSprite*> sprites;
    std::vector<int32_t> values;
};

// One queued message: only the head of a list is on screen (the first two of the chat list).
struct STimedOverlayEntry {
    SOverlayEntry entry;
    int32_t timeLeftMs = 0;
    int32_t durationMs = 0;
    float offsetX = 0.0f;
    // Set on the first chat entry while a second one shows, which moves it down the screen.
    float offsetY = 0.0f;
};

using OverlayEntryList = std::list<STimedOverlayEntry>;

// A status icon: a frame of "game_actions_icons.bsprite".
struct SStatusIcon {
    int32_t frame = 0;
};

// The overlay's state in a running level: made empty with the level, gone with it.
struct SOverlayState {
    OverlayEntryList killFeed;
    OverlayEntryList signatures;
    OverlayEntryList chat;
    OverlayEntryList actions;
    std::vector<SStatusIcon> leftIcons;
    std::vector<SStatusIcon> rightIcons;
    // The match-start countdown text, zero-terminated; empty when there is none.
    std::array<char, 200> matchMessage{};
    // The centring offsets last applied to the skip button, which follows the screen's place in the viewport.
    int32_t skipButtonOffsetX = 0;
    int32_t skipButtonOffsetY = 0;
};
