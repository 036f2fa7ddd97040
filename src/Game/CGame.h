#pragma once

#include "Data/CDataStream.h"
#include "Render/CCustomObjectFactory.h"
#include "Screens/CCheckpointMap.h"
#include "Screens/CGameSettings.h"
#include "Screens/CStateStack.h"
#include "Screens/StateTypeIds.h"
#include "bkf/App.h"
#include "bkf/Condition.h"
#include "bkf/Mutex.h"
#include "vantor/video/IRenderTarget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CConsumableInventory;
class CDecalManager;
class DeviceOptions;
class CEffectsManager;
class CInAppStoreController;
class CLevelCatalogue;
class CMenuManager;
class CMotionProcessor;
class COnlineHub;
class ConclaveManager;
class CPhysicsWorld;
class CLevelStateTable;
class CPlayerStats;
class CRootTouchZone;
class CSaveCipher;
class CSoundManager;
class CSpriteManager;
class CStringTable;
class CTiltProcessor;
class CTrailManager;
class CTutorial;
class CWeaponUpgrades;
class GameMpManager;
class GlobalEventManager;
class gxGameState;

namespace bkot {
class TrackingManager;
}
namespace vantor {
class CDevice;
}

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

    // State kinds the frame asks the top state for (the screens' own ids, and those of the online states).
    enum EStateKind : int {
        STATE_LOGO = StateTypeId::kLogoVideo,
        STATE_IN_GAME = StateTypeId::kGameplay,
        STATE_PAUSE = StateTypeId::kPauseMenu,
        STATE_LOADING = StateTypeId::kLoading,
        STATE_MATCH_RESULTS = StateTypeId::kMatchResults,
        STATE_MESSAGE = StateTypeId::kMessageNotice,
        STATE_CONTROLS = StateTypeId::kControlsCustomize,
        STATE_SOCIAL = StateTypeId::kKelvo,
        STATE_SOCIAL_LOADING = 34,
        STATE_TITLE = StateTypeId::kTitleSplash,
        STATE_RESUMABLE = 39,
        STATE_STARTUP_DATA = StateTypeId::kStartupData,
        STATE_MENU_LOADING = StateTypeId::kMenuLoading,
        STATE_MAIN_MENU = StateTypeId::kMainMenu,
        STATE_CHAT = 75,
        STATE_MP_OVERLAY = 76,
        STATE_MP_MENU = 77,
    };

    // The application's save files (all but "a2" in the save container).
    static constexpr const char* kProfileFile = "../Documents/a1.dat";
    static constexpr int32_t kProfileFormat = 161;
    static constexpr const char* kLayoutFile = "../Documents/a2.dat";
    static constexpr const char* kStatisticsFile = "../Documents/a5.dat";
    static constexpr int32_t kStatisticsFormat = 3;
    static constexpr const char* kCheckpointFile = "../Documents/a9.dat";
    static constexpr int32_t kCheckpointFormat = 55;
    static constexpr int kCheckpointCapacity = 16384;

    // Start-up tracking events and codes.
    enum EStartupTracking : int32_t {
        TRACK_STATISTICS_LOADED = 22368,
        TRACK_FIRST_LAUNCH = 22370,
        TRACK_LAUNCH_DETAIL = 22375,
        TRACK_LAUNCH_INVITATION = 22376,
        TRACK_LAUNCH_PROMOTION = 22377,
        TRACK_CODE_LAUNCH_1 = 22381,
        TRACK_CODE_LAUNCH_2 = 22382,
        TRACK_CODE_LAUNCH_3 = 22383,
        TRACK_VALUE_INVITATION = 22384,
        TRACK_VALUE_OTHER = 22385,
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
    // Shuts the services down (ShutdownServices) first.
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
    // Draws the engine scene through the driver when it has an active camera.
    void DrawEngineScene();

    // --- Start-up ------------------------------------------------------------------------------------
    // Run once by the game thread after the engine device exists: the working directory becomes the
    // bundle, then LoadCorePacks.
    void Startup(vantor::CDevice& device);
    // The first stage: the save cipher, the screen size, the input, sound and effect services, the
    // multiplayer, lobby, back-end, physics, tutorial, decal and trail services, the first packs, the
    // tracker, the first screen state, the settings, the store glue, the statistics and consumables.
    void LoadCorePacks(vantor::CDevice& device);
    // Right after Startup: the clip rectangle, the level catalogue and the menu manager.
    void CreateLevelServices();
    // The second stage, run by the loading screen: the remaining packs, the device profiles, the effects,
    // the statistics, the language choice, the main text table and the sound levels.
    void LoadGameData();
    // Run by the loading screen after the object library loaded: hands the designer records of the
    // library's fixed templates to their services.
    void BindTemplateData();
    // The one sound manager (and with it the audio engine), made by the first screen as it enters; none
    // when a sound manager exists already. ShutdownServices destroys it.
    void CreateSoundManager();
    // The first menus after loading.
    void StartMenus();
    void StartFrontEnd();
    // The level the command line asked for (--level NAME): its loading screen replaces the top state (or is
    // pushed on an empty stack) and true is returned;
    // a name the bundle has no "NAME.lvc" for ends the run with status 1 and a message. False without one.
    bool StartRequestedLevel();
    // Deletes the services start-up made, in their order (the settings are saved first).
    void ShutdownServices();

    // Loads the named text table of the current language (or its "NAMES" table) into the current text
    // table: appending with append, replacing otherwise. Nothing without a language unless
    // namesTable. Tables whose files do not all open are skipped.
    void LoadLanguageTable(const char* name, bool namesTable, bool append);
    // Three empty text tables, the first one current (start-up makes them).
    void CreateStringTables();
    // Empties the second and third text tables.
    void UnloadExtraTables();
    static constexpr int kStringTableCount = 3;
    CStringTable* GetStringTable(int index) const;
    CStringTable* GetCurrentStringTable() const { return m_currentStringTable; }
    // Makes the table of that index (0 the main one, 1 and 2 the level's) the current one.
    void SelectStringTable(int index) {
        if (index >= 0 && index < kStringTableCount) {
            m_currentStringTable = m_stringTables[index].get();
        }
    }
    // The text of a string id in the current table; empty without one.
    const char* GetString(int32_t stringId) const;
    // The string id of a "STR_" key in the current table, -1 when none.
    int32_t GetStringByKey(const char* key) const;
    // Copies the "STR_" key of a string id in the current table into the buffer (see CStringTable::GetKeyName);
    // empty without a table.
    void GetStringCopy(int32_t stringId, char* buffer, size_t size) const;
    // The level-pack names of "locations.bin".
    const std::vector<vantor::core::stringc>& GetPackNames() const { return m_packNames; }

    // The spinning frames of the loading screen at (x, y), "loading.bsprite".
    void DrawLoadingAnimation(int32_t x, int32_t y);
    struct SLoadingSpinner {
        float speed = 0.0f;
        float angle = 0.0f;
        float timeLeft = 0.0f;
    };
    static constexpr int kLoadingSpinnerCount = 6;
    const SLoadingSpinner& GetLoadingSpinner(int index) const { return m_loadingSpinners[index]; }

    // --- Saves ---------------------------------------------------------------------------------------
    // Profile "a1": with headerOnly only the name and value (a new profile), else the player's state too.
    bool SaveProfile(const char* name, int32_t value, bool headerOnly);
    bool LoadProfile();
    bool DeleteProfile();
    // With a name the profile, else the checkpoint.
    bool Save(const char* name, int32_t value);
    // The checkpoint, else the profile.
    bool Load(bool useMemory);
    // Statistics "a5": the coin balance, the play time since the last report and the time of writing.
    bool SaveStatistics();
    bool LoadStatistics();
    // True once the statistics were read, or start-up's second stage found none to read. Until then
    // the balance in memory is not the player's, and the pause and the shut-down leave "a5" alone.
    bool AreStatisticsRead() const { return m_statisticsRead; }
    // Checkpoint "a9": kept in memory, and in the file while a profile is active.
    bool SaveCheckpoint();
    bool LoadCheckpoint(bool useMemory);
    bool HasCheckpoint();
    bool DeleteCheckpoint();
    // The checkpoint number of the saved checkpoint; -1 without one.
    int32_t GetCheckpointLevel();
    void ClearCheckpointStream();
    const CDataStream& GetCheckpointStream() const { return m_checkpointStream; }
    bool IsLoadingCheckpoint() const { return m_loadingCheckpoint; }
    CWeaponUpgrades* GetWeaponUpgrades() const { return m_weaponUpgrades.get(); }

    // A byte of the application's options that the settings file carries.
    bool GetGlobalOption() const { return m_globalOption; }
    void SetGlobalOption(bool option) { m_globalOption = option; }

    // What the front end chose for the level it starts: the difficulty the level code reads; no-save,
    // while set, writes no progress to the player's files; campaign, set when the level is played as part
    // of the campaign (new game, continue), clear for a single level replayed from the level list; it is
    // the saves' profile-active flag (GameSaves.h).
    int32_t GetDifficulty() const { return m_difficulty; }
    void SetDifficulty(int32_t difficulty) { m_difficulty = difficulty; }
    bool IsNoSave() const { return m_noSave; }
    void SetNoSave(bool noSave) { m_noSave = noSave; }
    bool IsCampaign() const;
    void SetCampaign(bool campaign);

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
    // The bullet-time scale: 1.0 at normal speed; a kill while it is not 1.0 counts as a bullet-time kill.
    float GetBulletTimeScale() const { return m_bulletTimeScale; }
    void SetBulletTimeScale(float scale) { m_bulletTimeScale = scale; }
    // How long the bullet time a level script started lasts (ms).
    int32_t GetBulletTimeDuration() const { return m_bulletTimeDuration; }
    void SetBulletTimeDuration(int32_t durationMs) { m_bulletTimeDuration = durationMs; }
    int32_t GetSlowMotionTimeLeft() const { return m_slowMotionTimeLeft; }
    // The slow-motion ramp the level runs the factor along: from the start factor to the target one.
    void SetSlowMotionRamp(float start, float target) {
        m_slowMotionStart = start;
        m_slowMotionTarget = target;
    }
    float GetSlowMotionStart() const { return m_slowMotionStart; }
    float GetSlowMotionTarget() const { return m_slowMotionTarget; }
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

    // The current viewport against the 480 x 320 design screen: its width / 480 and its height / 320.
    float GetScaleX() const;
    float GetScaleY() const;
    // A point of the design screen on the current viewport: scaled evenly by the smaller scale, centred along
    // the side left over.
    int32_t ToScreenX(int32_t x) const;
    int32_t ToScreenY(int32_t y) const;

    // Stores the orientation in the settings and hands it to the video driver.
    void SetOrientation(int32_t value);
    void SetOrientationFlipped(bool flipped) { SetOrientation(flipped ? 3 : 1); }
    // While a level runs, its controls take the player's stored layout and controls side again.
    void ApplyControlsLayout();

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

    CInAppStoreController* GetStoreGlue() const { return m_storeGlue.get(); }
    void SetStoreGlue(std::unique_ptr<CInAppStoreController> glue);

    // The debug overlay's texts, rebuilt each frame while their switch is on.
    const std::string& GetFrameRateLine() const { return m_frameRateLine; }
    const std::string& GetNpcLine() const { return m_npcLine; }

private:
    // Queues the three launch-detail events when the application was launched by an invitation or a
    // promotion.
    void TrackLaunchDetails(bkot::TrackingManager& tracker) const;
    void OnPause();
    void OnResume();
    // Writes "a5" unless the statistics were never read (a pause or an exit before the game data).
    void SaveStatisticsIfRead();
    void RunResumeStep(gxGameState* top);
    // The frame's store prompt (a promotion's store page) and rating prompt (the review link).
    void RunStoreAndRatingPrompts();
    void RunFastForward(gxGameState* top);
    // One extra update of the top state with its events, sounds muted.
    void RunFastForwardStep();
    bool OnDisplayEvent(bkf::CoreEvent::DisplayPayload& display);
    // A running level's post effects take the size of the display now drawn.
    void ResizeLevelPostEffects(int32_t width, int32_t height);
    // Display mutex held: waits, at most the time-out, for a reported set-up to finish.
    void WaitForDisplaySetup();
    void SetDisplaySetupPending(bool pending);

    // Made first, so that the engine device built later gets the game's file system and scene manager.
    CCustomObjectFactory m_objectFactory;
    CDataStream m_checkpointStream{kCheckpointCapacity};
    CCheckpointMap m_checkpointMap;
    std::unique_ptr<CWeaponUpgrades> m_weaponUpgrades;
    bool m_loadingCheckpoint = false;
    bool m_globalOption = false;
    int32_t m_difficulty = 0;
    bool m_noSave = false;

    // The services start-up makes, deleted by ShutdownServices.
    std::unique_ptr<DeviceOptions> m_deviceOptions;
    std::unique_ptr<CSaveCipher> m_saveCipher;
    std::unique_ptr<CRootTouchZone> m_rootTouchZone;
    std::unique_ptr<CTiltProcessor> m_tiltProcessor;
    std::unique_ptr<CMotionProcessor> m_motionProcessor;
    std::unique_ptr<CSoundManager> m_soundManager;
    std::unique_ptr<CStringTable> m_stringTables[kStringTableCount];
    CStringTable* m_currentStringTable = nullptr;
    std::unique_ptr<CSpriteManager> m_spriteManager;
    std::unique_ptr<GlobalEventManager> m_globalEventManager;
    std::unique_ptr<CEffectsManager> m_effectsManager;
    std::unique_ptr<GameMpManager> m_multiplayerManager;
    std::unique_ptr<COnlineHub> m_lobbyClient;
    std::unique_ptr<ConclaveManager> m_backEndManager;
    std::unique_ptr<CPhysicsWorld> m_physicsWorld;
    std::unique_ptr<CTutorial> m_tutorial;
    std::unique_ptr<CDecalManager> m_decalManager;
    std::unique_ptr<CTrailManager> m_trailManager;
    std::unique_ptr<CPlayerStats> m_playerStats;
    // The level's record that its checkpoints carry.
    std::unique_ptr<CLevelStateTable> m_levelStateTable;
    std::unique_ptr<CConsumableInventory> m_consumables;
    std::unique_ptr<CLevelCatalogue> m_levelCatalogue;
    std::unique_ptr<CMenuManager> m_menuManager;
    std::vector<vantor::core::stringc> m_packNames;
    SLoadingSpinner m_loadingSpinners[kLoadingSpinnerCount];

    CStateStack m_stateStack;
    std::unique_ptr<CInAppStoreController> m_storeGlue;
    int32_t m_frameRate = 0;
    int32_t m_frameTime = 0;
    uint32_t m_coinCheckWord = 0;
    int32_t m_playTimeSinceReport = 0;
    int32_t m_minutesSinceLastSave = 0;
    bool m_statisticsRead = false;
    int32_t m_externalDisplayTime = 0;
    int32_t m_trackingCodes[2] = {TRACK_CODE_FIRST, TRACK_CODE_SECOND};
    uint8_t m_resumeStep = 0;
    int32_t m_frameCounter = 0;
    int32_t m_gameTime = 0;
    int32_t m_frameGameDelta = 0;
    int32_t m_frameRealDelta = 0;
    int32_t m_lastFrameTime = 0;
    float m_slowMotionFactor = 1.0f;
    float m_bulletTimeScale = 1.0f;
    int32_t m_bulletTimeDuration = 0;
    int32_t m_slowMotionTimeLeft = 0;
    float m_slowMotionStart = 1.0f;
    float m_slowMotionTarget = 1.0f;
    uint32_t m_coinSlots[kCoinSlotCount] = {};
    int32_t m_coinSlotIndex = 0;
    int32_t m_returnToMenuRequest = 0;
    bool m_userInfoSent = false;
    int32_t m_language = kLanguageNotChosen;
    bool m_holdPresentation = false;
    bool m_emptyStackLogged = false;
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
