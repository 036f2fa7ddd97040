#pragma once

#include "Render/CCustomObjectFactory.h"
#include "Screens/CGameSettings.h"
#include "Screens/CStateStack.h"
#include "bkf/App.h"
#include "bkf/Condition.h"
#include "bkf/Mutex.h"
#include "vantor/video/IRenderTarget.h"

#include <cstdint>
#include <memory>
#include <string>

class CInAppStoreManager;
class gxGameState;

// The game's one application object: every game subsystem reaches the state stack, the language,
// the coin balance, the frame timing and the display state through it. It fills the framework's
// creation settings, answers the framework's events and runs one game frame per framework update.
class CGame : public bkf::App {
public:
    static constexpr int kCoinSlotCount = 32;
    static constexpr int kLayoutKindCount = 7;
    // A layout kind drawn on every display.
    static constexpr int kEveryDisplay = 10000;
    static constexpr int32_t kLanguageNotChosen = 255;
    // Design size of the HUD layouts.
    static constexpr int kLayoutWidth = 480;
    static constexpr int kLayoutHeight = 320;
    // Clamp of each frame's game and real deltas, and the fast-forward step.
    static constexpr int32_t kMaxFrameDeltaMs = 100;
    static constexpr int32_t kFastForwardDeltaMs = 200;
    // How long a frame waits for the external screen's set-up to be reported finished.
    static constexpr unsigned int kDefaultDisplaySetupTimeoutMs = 2000;

    // State kinds the frame asks the top state for.
    enum EStateKind : int {
        STATE_LOGO = 1,
        STATE_IN_GAME = 2,
        STATE_PAUSE = 3,
        STATE_MAIN_MENU = 4,
        STATE_LOADING = 8,
        STATE_MATCH_RESULTS = 13,
        STATE_MESSAGE = 14,
        STATE_CONTROLS = 18,
        STATE_SOCIAL = 23,
        STATE_SOCIAL_LOADING = 34,
        STATE_TITLE = 37,
        STATE_RESUMABLE = 39,
        STATE_STARTUP_DATA = 42,
        STATE_MENU_LOADING = 44,
        STATE_CHAT = 75,
        STATE_MP_OVERLAY = 76,
        STATE_MP_MENU = 77,
    };

    // Tracking: event types and the codes this object sends.
    enum ETracking : int32_t {
        TRACK_LEVEL_REPORT = 28195,
        TRACK_EXTERNAL_DISPLAY = 28206,
        TRACK_DISPLAY_CONNECTED = 28567,
        TRACK_DISPLAY_DISCONNECTED = 28568,
        TRACK_RETURN_TO_FOREGROUND = 22369,
        TRACK_ACTION_PAUSE = 28316,
        TRACK_ACTION_QUIT = 28694,
        TRACK_CODE_NOTIFIED = 28571,
        TRACK_CODE_FIRST = 28569,
        TRACK_CODE_SECOND = 28570,
    };

    CGame();
    ~CGame() override;

    // Framework slots.
    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    bool Init(bkf::CreationSettings& settings) override;
    void RunLoop() override;
    void Update() override { UpdateFrame(); }

    // One game frame; 1 when the top state changed during it (nothing drawn, nothing popped), else 0.
    int UpdateFrame();
    // The middle of the frame: the framework's update and the game services' per-frame steps.
    void RunGameFrame(int32_t gameDelta, int32_t realDelta);
    // Draws the top state on every display.
    void RenderFrame();
    // Draws the top state on the device's own screen with the given clear flags.
    void RenderMainDisplay(uint32_t clearFlags);

    CStateStack& GetStateStack() { return m_stateStack; }
    CGameSettings& GetSettings() { return m_settings; }

    // Coin balance: never held in plain. Each change moves the balance to a fresh random slot among
    // 32 and refreshes the decoys in the others.
    void SetCoinsCount(int32_t value);
    int32_t GetCoinsCount() const;
    // The balance may go below 0.
    void ModifyCoinsCount(int32_t delta);
    // The balance unprotected from its slot and protected with the save scheme, for display.
    const uint32_t* GetCoinCheckWord() const { return &m_coinCheckWord; }
    int32_t GetCoinSlotIndex() const { return m_coinSlotIndex; }
    uint32_t GetCoinSlot(int index) const { return m_coinSlots[index]; }

    void SetFrameRate(int32_t rate);
    int32_t GetFrameRate() const { return m_frameRate; }
    int32_t GetFrameTime() const { return m_frameTime; }

    // Language index 0 to 9, kLanguageNotChosen before the player chose one.
    int32_t GetLanguage() const { return m_language; }
    void SetLanguage(int32_t language) { m_language = language; }
    // Two-letter code: "en" for 0 and any index outside 1 to 9.
    static const char* GetLanguageCode(int32_t language);

    // Frame timing, read by the whole game.
    int32_t GetFrameCounter() const { return m_frameCounter; }
    int32_t GetGameTime() const { return m_gameTime; }
    int32_t GetFrameGameDelta() const { return m_frameGameDelta; }
    int32_t GetFrameRealDelta() const { return m_frameRealDelta; }
    int32_t GetLastFrameTime() const { return m_lastFrameTime; }
    void SetLastFrameTime(int32_t time) { m_lastFrameTime = time; }
    // Slow motion, set by the level: the factor multiplies the game delta while time is left.
    void SetSlowMotion(float factor, int32_t durationMs) {
        m_slowMotionFactor = factor;
        m_slowMotionTimeLeft = durationMs;
    }
    float GetSlowMotionFactor() const { return m_slowMotionFactor; }
    int32_t GetSlowMotionTimeLeft() const { return m_slowMotionTimeLeft; }
    int32_t GetPlayTimeSinceReport() const { return m_playTimeSinceReport; }
    int32_t GetExternalDisplayTime() const { return m_externalDisplayTime; }

    // 0 idle; armed to 1 by a pause, then counts the frames after the resume.
    uint8_t GetResumeStep() const { return m_resumeStep; }
    bool IsPresentationHeld() const { return m_holdPresentation; }
    // Screens ask for states to be popped after the frame's drawing.
    void AddPendingPops(int32_t count) { m_pendingPops += count; }
    int32_t GetPendingPops() const { return m_pendingPops; }
    void SetSavesChanged() { m_savesChanged = true; }
    bool AreSavesChanged() const { return m_savesChanged; }
    int32_t GetReturnToMenuRequest() const { return m_returnToMenuRequest; }
    void SetReturnToMenuRequest(int32_t request) { m_returnToMenuRequest = request; }
    bool IsUserInfoSent() const { return m_userInfoSent; }
    int32_t GetMinutesSinceLastSave() const { return m_minutesSinceLastSave; }
    void SetMinutesSinceLastSave(int32_t minutes) { m_minutesSinceLastSave = minutes; }

    // Tracking codes read by the store glue.
    void SetTrackingCodes(bool flag, int which);
    int32_t GetTrackingCode(int index) const { return m_trackingCodes[index]; }

    // Displays.
    bool IsLayoutVariantActive(int kind) const;
    int32_t GetLayoutKind(int kind) const { return m_layoutKinds[kind]; }
    int32_t GetDisplayMode() const { return m_displayMode; }
    int32_t GetDisplayCount() const { return m_displayCount; }
    int32_t GetRenderedDisplay() const { return m_renderedDisplay; }
    void OnDisplayConnected(int32_t width, int32_t height);
    void OnDisplayDisconnected();
    // True while a display's set-up is reported under way and rendering waits for it.
    bool IsDisplaySetupPending();
    void SetDisplaySetupTimeoutMs(unsigned int milliseconds) { m_displaySetupTimeoutMs = milliseconds; }

    // Stores the orientation in the settings and hands it to the video driver.
    void SetOrientation(int32_t value);
    void SetOrientationFlipped(bool flipped) { SetOrientation(flipped ? 3 : 1); }

    // Pause and resume, asked by the game thread's frame for the platform delegate.
    void Pause();
    void Resume();
    // A level report: action code, multiplayer game, tournament match.
    void SendLevelTrackingEvent(int32_t action, bool multiplayer, bool tournament);

    // The menu system's render targets.
    void PushRenderTarget(const vantor::Ptr<vantor::video::IRenderTarget>& target);
    vantor::Ptr<vantor::video::IRenderTarget> PopRenderTarget();

    CGame* GetSelf() { return this; }
    bool IsFeatureAvailable() const { return true; }

    CInAppStoreManager* GetStoreGlue() const { return m_storeGlue.get(); }
    void SetStoreGlue(std::unique_ptr<CInAppStoreManager> glue);

    // The debug overlay's texts, rebuilt each frame while their switch is on.
    const std::string& GetFrameRateLine() const { return m_frameRateLine; }
    const std::string& GetNpcLine() const { return m_npcLine; }

private:
    void OnPause();
    void OnResume();
    void RunResumeStep(gxGameState* top);
    void RunFastForward(gxGameState* top);
    void RunFastForwardStep(gxGameState* top);
    bool OnDisplayEvent(bkf::CoreEvent::DisplayPayload& display);
    // Display mutex held: waits, at most the time-out, for a reported set-up to finish.
    void WaitForDisplaySetup();
    void SetDisplaySetupPending(bool pending);

    // Made first, so that the engine device built later gets the game's file system and scene manager.
    CCustomObjectFactory m_objectFactory;
    CStateStack m_stateStack;
    std::unique_ptr<CInAppStoreManager> m_storeGlue;
    int32_t m_frameRate = 0;
    int32_t m_frameTime = 0;
    uint32_t m_coinCheckWord = 0;
    int32_t m_playTimeSinceReport = 0;
    int32_t m_minutesSinceLastSave = 0;
    int32_t m_externalDisplayTime = 0;
    int32_t m_trackingCodes[2] = {TRACK_CODE_FIRST, TRACK_CODE_SECOND};
    uint8_t m_resumeStep = 0;
    int32_t m_frameCounter = 0;
    int32_t m_gameTime = 0;
    int32_t m_frameGameDelta = 0;
    int32_t m_frameRealDelta = 0;
    int32_t m_lastFrameTime = 0;
    float m_slowMotionFactor = 1.0f;
    int32_t m_slowMotionTimeLeft = 0;
    uint32_t m_coinSlots[kCoinSlotCount] = {};
    int32_t m_coinSlotIndex = 0;
    int32_t m_returnToMenuRequest = 0;
    bool m_userInfoSent = false;
    int32_t m_language = kLanguageNotChosen;
    bool m_holdPresentation = false;
    int32_t m_displayMode = 0;
    int32_t m_renderedDisplay = 0;
    int32_t m_displayCount = 2;
    int32_t m_layoutKinds[kLayoutKindCount] = {kEveryDisplay, kEveryDisplay, kEveryDisplay, kEveryDisplay,
                                               kEveryDisplay, kEveryDisplay, kEveryDisplay};
    // Guards the video driver's screens between the display events (main thread) and the frame's
    // drawing. It is held only for the length of one event or one drawing pass: a set-up reported
    // under way is a flag that drawing waits on, with a time-out, so that a display event that never
    // comes cannot stop the game.
    bkf::Mutex m_displayMutex{0};
    bkf::Condition m_displaySetupDone;
    bool m_displaySetupPending = false;
    unsigned int m_displaySetupTimeoutMs = kDefaultDisplaySetupTimeoutMs;
    bool m_savesChanged = false;
    int32_t m_pendingPops = 0;
    CGameSettings m_settings;
    std::string m_frameRateLine;
    std::string m_npcLine;
    bool m_pauseInProgress = false;
    bool m_resumeInProgress = false;
};

// The instance, made on first use.
CGame* GetGame();
// The instance, or null when none exists (never creates one).
CGame* GetGameIfCreated();
// Destroys the instance, if there is one.
void DestroyGame();
// The framework's hook for the first activation: the instance, kept under key 0 of the calling
// thread, with the framework's debug output switched on.
bkf::App* CreateGameApplication();

// The layout scaled uniformly from the 480 x 320 design size to the current render target, centred.
float GetScreenScaleX();
float GetScreenScaleY();
int ScaleLayoutX(int x);
int ScaleLayoutY(int y);
// 2 while an external display is set up, else 1.
int GetScreenCount();

// True when the state is one of the multiplayer states; false for no state.
bool IsMultiplayerState(const gxGameState* state);
// Plays the title music unless it is already playing.
void EnsureTitleMusic();

// The debug overlay's switches, off by default.
extern bool g_showFrameRate;
extern bool g_showNpcList;
// Set while the frame fast-forwards a cinematic.
extern bool g_fastForward;
