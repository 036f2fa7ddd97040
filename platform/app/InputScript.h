#pragma once

#include "platform/app/NotificationPayload.h"
#include "platform/app/UIScreen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::app {

// What a run can be told to do at a frame: a life-cycle change, a finger, a sensor sample, a device
// rotation or an external display.
enum class InputAction {
    BecomeActive,
    ResignActive,
    EnterBackground,
    EnterForeground,
    MemoryWarning,
    Terminate,
    TouchBegan,
    TouchMoved,
    TouchEnded,
    TouchCancelled,
    Motion,       // roll, pitch, yaw in radians
    Acceleration, // x, y, z in g
    Orientation,  // device orientation 0 to 6
    ScreenConnect,
    ScreenDisconnect,
    Notification,      // a push notification with its payload
    AlertAnswer,       // the user presses a button of the alert that is up
    Type,              // the user types text on the keyboard
    Control,           // an on-screen game control: its name in answer, x and y (when it takes them) in values
    ViewClose,         // the user closes a view the game opened over itself: "xpm" or "social" in answer
    ViewTap,           // the user taps the view over the game at x, y (points, in values)
    ViewLink,          // the user follows a link of the view's web page to the path in answer, on the page's host
    ViewDump,          // the view over the game is written as text (its view tree) to the file in answer
    AudioInterruption, // the audio session is interrupted ("begin") or the interruption ends ("end"), in answer
    Music,             // the user's music application: "playing", "paused", "stopped", "song" (its id in
                       // values[0]) or "library" in answer
    PeerPicker,        // the user picks a peer by display name in the peer picker, or "cancel", in answer
    Wait,              // the script waits until the game has its player in play ("play" in answer) or shows a
                       // menu screen in front ("screen" in answer, its id in values[0])
    Picture,           // the main screen's next frame is written as a PNG to the file in answer
};

struct InputStep {
    uint64_t frame = 0; // carried out once this many frames have run
    InputAction action = InputAction::BecomeActive;
    int finger = 0;              // touches: which finger
    double values[3] = {};       // touches: x, y in points; sensors: the three values
    std::vector<CGSize> modes;   // screen-connect: the display's modes in pixels
    NotificationPayload payload; // notification
    std::string answer;          // alert: a button index or title; type: the text
};

// The input script: one step a line, "FRAME ACTION ARGUMENTS", '#' starts a comment.
//   FRAME active | resign | background | foreground | memory | terminate
//   FRAME touch-began|touch-moved|touch-ended|touch-cancelled FINGER X Y   (points of the main screen)
//   FRAME motion ROLL PITCH YAW
//   FRAME acceleration X Y Z
//   FRAME orientation N          (0 unknown, 1 portrait, 2 upside down, 3 and 4 landscape, 5 face up, 6 face down)
//   FRAME screen-connect WxH[,WxH...]
//   FRAME screen-disconnect
//   FRAME notification KEY=VALUE ...   (a push notification; see ParseNotificationPayload)
//   FRAME alert BUTTON           (the button index or title; answers the oldest alert up, or the next one shown)
//   FRAME type TEXT              (typed into the text field being edited; "\n" presses return, "\b" deletes)
//   FRAME control NAME [X Y]     (a game control: move X Y, look X Y (stick deflections -1..1), move-release,
//                                 look-release, fire, fire-release, fire2, fire2-release, double-tap, iron-sight,
//                                 jump, restart (the mission-failed screen's restart button); handed to the
//                                 control hook the game installs)
//   FRAME view-close xpm|social  (the user closes the cross-promotion or the social feature's view; handed to the
//                                 view hook the game installs)
//   FRAME view-tap X Y           (the user taps the view the game shows over itself, e.g. the social feature's, at
//                                 the point X Y of the screen; handed to the view-step hook the game installs)
//   FRAME view-link PATH         (the user follows a link to PATH, e.g. "/kelvo/account/signal-upload", in the web
//                                 page of that view, on the page's own host; the same hook)
//   FRAME view-dump FILE         (that view's tree as text, one view a line, into FILE, relative to the sandbox
//                                 unless absolute; the same hook)
//   FRAME audio-interruption begin|end  (a call or an alarm takes the audio session, and gives it back)
//   FRAME music playing|paused|stopped  (the user's own music player, as the music application drives it)
//   FRAME music song ID          (the music player plays the song of that persistent id, a number from 0)
//   FRAME music library          (the user's media library changes)
//   FRAME picker NAME|cancel     (the peer picker shown, or the next one shown, connects to the peer of that
//                                 display name once it is listed, or is cancelled)
//   FRAME wait play              (from FRAME on the script waits until the game has its player in play, as the
//                                 play hook the game installs answers; the steps after it keep their distance to
//                                 FRAME, so a match that starts late on a busy machine delays them as much)
// Steps come in frame order (steps of one frame in the order they are carried out). False with a message that
// names the line and what is wrong with it for a line that is no step and for a step out of frame order.
bool ParseInputScript(const std::string& text, std::vector<InputStep>& steps, std::string& error);
bool LoadInputScript(const std::string& path, std::vector<InputStep>& steps, std::string& error);
// "640x480,1280x720"; false for an empty or malformed list.
bool ParseScreenModes(const std::string& text, std::vector<CGSize>& modes);
// Whether the control name is one the script knows, and whether it takes X and Y.
bool IsScriptControl(const std::string& name, bool& takesPoint);
// The life-cycle names of the script (active, resign, ...); false for another name.
bool ParseLifecycleAction(const std::string& name, InputAction& action);

} // namespace platform::app
