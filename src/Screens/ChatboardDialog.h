#pragma once

#include <cstdint>

class CSprite;
class gxGameState;
struct SClipRect;

namespace vantor::video {
class IVideoDriver;
}

// What the dialogs drawn over a running level share: the chat board sheet with its dialog frame, the veil over
// the game below and their texts in the medium font.
namespace ChatboardDialog {

inline constexpr const char* kSprite = "Chatboard.bsprite";
inline constexpr int32_t kDialogFrame = 112;
// Black at alpha 180.
inline constexpr uint32_t kVeilColour = 0xB4000000u;
inline constexpr int kMediumFont = 1;
// The notices' OK button: its frames at rest and pressed, and its feedback kind.
inline constexpr int32_t kOkFrame = 26;
inline constexpr int32_t kOkPressedFrame = 27;
inline constexpr int32_t kOkFeedbackKind = 1;
// Centred on the point both ways.
inline constexpr int32_t kCentredAnchor = 0x22;

// The cached chat board sheet, or null.
CSprite* FindSheet();
// The localised string, "" without it.
const char* LocalisedString(int32_t stringId);
// A multiplayer match over an online connection that belongs to a tournament.
bool IsOnlineTournamentMatch();
// Sends the level tracking event with the session's multiplayer flag.
void SendTrackingEvent(int32_t event, bool tournament);
// Leaves everything for the menus: the stack is cleared (which ends the running level with the level's own
// state) and the menus load alone on it. The caller, cleared with the rest, must touch nothing of itself after.
void ReturnToMenus();
// Fills the rectangle from (0, 0) with the veil, whatever clip the game below left in force; the clip is kept.
void FillVeil(int32_t width, int32_t height);
// The frame is drawn for the external display (a 2048-pixel-wide screen in display mode 1), where only a
// notice is shown.
bool IsExternalDisplayFrame();
// That notice: the veil over 1280 x 720 and its text in the middle.
void PaintExternalDisplayNotice();
// The text in the medium font with the anchor flags (nothing while the font is not loaded).
void DrawText(const char* text, int32_t x, int32_t y, int32_t anchor);

// A dialog's paint: the video driver (null without one), the viewport's size and the shift that centres the
// stored screen size on it.
struct SPaint {
    vantor::video::IVideoDriver* driver = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t shiftX = 0;
    int32_t shiftY = 0;
};
// Opens the 2-D scene of a dialog's paint.
SPaint BeginPaint();
// On a frame for the external display: the notice is painted and the scene closed (the dialog then paints
// nothing more); false on any other frame.
bool PaintNoticeInstead(const SPaint& paint);
// The state's queued additive frames, then the scene closes.
void EndPaint(gxGameState& state, const SPaint& paint);
// The clip becomes the rectangle moved by the shift.
void SetShiftedClip(const SClipRect& clip, int32_t shiftX, int32_t shiftY);

} // namespace ChatboardDialog
