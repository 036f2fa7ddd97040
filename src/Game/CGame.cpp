/*
 * Builds the application object, hooks it into the subsystems through global host pointers and
 * callbacks, and implements its coin balance, display events, pause and resume, and level
 * tracking. Display events arrive through OnEvent and change the driver's screens under
 * m_displayMutex; a pending flag and a condition let drawing wait for a set-up to end. Pause saves
 * the statistics, settings and tracking queues, and Resume reads the statistics back before it
 * reports them. The instance lives in g_game, which GetGame fills and the destructor clears, so
 * callbacks ask for it with GetGameIfCreated and cope with null.
 */
#include "Game/CGame.h"

#include "AI/RegisterAIComponents.h"
#include "Anim/RegisterAnimationComponents.h"
#include "Data/CSaveCipher.h"
#include "Data/ProtectValue.h"
#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "Events/GlobalEventManager.h"
#include "Game/GameDelegateServices.h"
#include "Game/GameLevelHost.h"
#include "Game/GamePlayerHost.h"
#include "Game/GameProgressHost.h"
#include "Game/MatchLevelTracking.h"
#include "Game/ScriptedControls.h"
#include "Game/ScriptedViewClosing.h"
#include "Game/ScriptedViewSteps.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CGameTiltProcessor.h"
#include "HUD/CLevelUi.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CStringTable.h"
#include "HUD/CTutorial.h"
#include "HUD/LayoutScale.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Menu/CMenuManager.h"
#include "Menu/RegisterMenuObjects.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Objects/CDecalManager.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/CWeaponUpgrades.h"
#include "Player/RegisterPlayerComponents.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/CLevelCatalogue.h"
#include "Progress/CLevelStateTable.h"
#include "Progress/CPlayerStats.h"
#include "Render/CEffectsManager.h"
#include "Render/CPostEffectManager.h"
#include "Render/CTrailManager.h"
#include "Save/SaveFileContainer.h"
#include "Screens/CKelvoLoginState.h"
#include "Screens/MenuScriptApi.h"
#include "Screens/gxGameState.h"
#include "Script/LevelScriptApi.h"
#include "Sound/CMotionProcessor.h"
#include "Sound/CSoundManager.h"
#include "Store/CInAppStoreController.h"
#include "Store/sendInfoInterface.h"
#include "bkot/TrackingManager.h"

#include "bkf/DebugOutput.h"
#include "bkf/Text.h"
#include "bkf/Thread.h"
#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Stays null while the constructor runs, because GetGame assigns it after new returns.
CGame* g_game = nullptr;
// The application's answers to the progress services (texts, level files).
GameProgressHost s_progressHost;
// The application's side of a level's construction and teardown (sprite sheets, texts, device motion).
GameLevelHost s_levelHost;
GamePlayerHost s_playerHost;

// A decoy coin balance is drawn below this bound (the generator's 16 bits never reach it).
constexpr int kCoinDecoyBound = 99999999;

// Null while there is no engine device, so callers test the result before each use.
vantor::video::IVideoDriver* GetVideoDriver() {
    vantor::CDevice* device = GetEngineDevice();
    return device != nullptr ? device->getVideoDriver() : nullptr;
}

// The tracking code of a single-player level by its name's string id (the catalogue's); 0 for the levels
// that are not reported.
int32_t LevelTrackingCode(int32_t nameId) {
    // The codes do not follow the order of the ids (304 gives 28342, 305 gives 28339) and the ids
    // have gaps, so the code cannot be computed from the id. SendLevelTrackingEvent sends nothing
    // for 0.
    switch (nameId) {
    case 303:
        return 28341;
    case 304:
        return 28342;
    case 305:
        return 28339;
    case 306:
        return 28340;
    case 307:
        return 28343;
    case 308:
        return 28344;
    case 310:
        return 28345;
    case 311:
        return 28346;
    case 314:
        return 28347;
    case 315:
        return 28348;
    default:
        return 0;
    }
}

// Save writers below the application tell it through the save container that the saves changed.
void MarkSavesChanged() {
    // GetGame would construct a whole application just to set a flag, so a save made without one
    // is ignored here.
    if (CGame* game = GetGameIfCreated()) {
        game->SetSavesChanged();
    }
}

// A hosting transport reads no game messages while the game loads or shows the match results.
bool IsLoadingOrShowingResults() {
    CGame* game = GetGameIfCreated();
    // The top state alone counts: a loading screen covered by another state gives false, and so
    // does an empty stack.
    const gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    return top != nullptr && (top->IsType(CGame::STATE_LOADING) || top->IsType(CGame::STATE_MATCH_RESULTS));
}

} // namespace

bool g_showFrameRate = false;
bool g_showNpcList = false;
bool g_fastForward = false;

// The host pointers handed out here refer to objects of static storage in this file, so they
// outlive the instance. The destructor must take back what is installed here, so a new hook needs
// its counterpart there.
CGame::CGame()
    : m_weaponUpgrades(std::make_unique<CWeaponUpgrades>()), m_levelStateTable(std::make_unique<CLevelStateTable>()) {
    // Ties the condition to the mutex that guards m_displaySetupPending, the flag its waiters
    // test.
    m_displaySetupDone.Init(&m_displayMutex);
    // Puts protected values in all the slots, so that GetCoinsCount reads 0 before any statistics
    // are loaded.
    SetCoinsCount(0);
    SetSavesChangedHandler(&MarkSavesChanged);
    SetProgressHost(&s_progressHost);
    SetLevelHost(&s_levelHost);
    SetLevelUiFactory(&CLevelUi::Create);
    SetMenuScriptApiRegistration(&RegisterMenuScriptApi);
    SetPlayerHost(&s_playerHost);
    Comms::SetLoadingOrResultsQuery(&IsLoadingOrShowingResults);
    InstallScriptedControls();
    InstallScriptedViewClosing();
    InstallScriptedViewSteps();
}

// Statistics are written before ShutdownServices deletes the services. g_game is cleared last, so
// code that runs during the shutdown still finds this object through GetGameIfCreated.
CGame::~CGame() {
    Comms::SetLoadingOrResultsQuery(nullptr);
    UninstallScriptedControls();
    UninstallScriptedViewClosing();
    UninstallScriptedViewSteps();
    SaveStatisticsIfRead();
    sendInfoInterface::FinishProfileFetch();
    ShutdownServices();
    // Each pointer is cleared only if it still holds this file's own object, so a host that
    // someone else installed in the meantime stays in place.
    if (GetProgressHost() == &s_progressHost) {
        SetProgressHost(nullptr);
    }
    if (GetLevelHost() == &s_levelHost) {
        SetLevelHost(nullptr);
        SetLevelUiFactory(nullptr);
    }
    if (GetMenuScriptApiRegistration() == &RegisterMenuScriptApi) {
        SetMenuScriptApiRegistration(nullptr);
    }
    if (GetPlayerHost() == &s_playerHost) {
        SetPlayerHost(nullptr);
    }
    if (g_game == this) {
        g_game = nullptr;
    }
}

bool CGame::Init(bkf::CreationSettings& settings) {
    // The component factories learn the records and behaviours built so far before any library loads.
    RegisterComponentRecords();
    RegisterObjectComponents();
    RegisterAnimationComponents();
    RegisterAIComponents();
    RegisterPlayerComponents();
    RegisterVehicleComponents();
    RegisterMultiplayerComponents();
    RegisterMenuObjects();
    // An instance that exists already is kept, and m_deviceOptions then stays empty because this
    // object does not own it.
    if (DeviceOptions::GetInstance() == nullptr) {
        m_deviceOptions = std::make_unique<DeviceOptions>();
    }
    bkf::Strcpy_s(settings.title, sizeof settings.title, "Vesk 3");
    settings.colorBits = 16;
    settings.depthBits = 24;
    settings.updateMode = 2;
    settings.driverMask = 3;
    settings.initialOrientation = 1;
    settings.allowedOrientations = 0; // the framework makes it landscape only
    settings.profile = "iphone4";
    settings.stencil = false; // the device profile decides once it exists
    settings.flag5 = true;
    settings.flag6 = false;
    settings.creationFlag = true;
    // The settings go to the framework here, so they have to be filled in before this call.
    bkf::App::Init(settings);
    return true;
}

void CGame::RunLoop() {
    bkf::App::RunLoop();
}

// Hides the balance in a randomly chosen slot and rewrites all the others. With value 500 and
// index 7, slot 7 holds the protected 500 and the other 31 hold protected random numbers.
void CGame::SetCoinsCount(int32_t value) {
    m_coinSlotIndex = RandomInt(kCoinSlotCount);
    for (int slot = 0; slot < kCoinSlotCount; ++slot) {
        // Decoys pass through the same protection with the same flag as the balance, so the slots
        // do not differ in form.
        const int32_t stored = slot == m_coinSlotIndex ? value : RandomInt(kCoinDecoyBound);
        m_coinSlots[slot] = static_cast<uint32_t>(ProtectValue(stored, true));
    }
    // The check word is derived from the slot just written, not from the argument, so it matches
    // what GetCoinsCount returns. The false flag selects the other protection scheme.
    const int32_t plain = UnprotectValue(static_cast<int>(m_coinSlots[m_coinSlotIndex]), true);
    m_coinCheckWord = static_cast<uint32_t>(ProtectValue(plain, false));
}

int32_t CGame::GetCoinsCount() const {
    return UnprotectValue(static_cast<int>(m_coinSlots[m_coinSlotIndex]), true);
}

void CGame::ModifyCoinsCount(int32_t delta) {
    // The sum is made in unsigned arithmetic, where overflow wraps instead of being undefined.
    // With a balance of 100 and a delta of -150, 100 + 4294967146 gives 4294967246, which converts
    // back to -50.
    SetCoinsCount(static_cast<int32_t>(static_cast<uint32_t>(GetCoinsCount()) + static_cast<uint32_t>(delta)));
}

void CGame::SetFrameRate(int32_t rate) {
    m_frameRate = rate;
    // Whole milliseconds, rounded down: 30 gives 33 and 60 gives 16. A rate of 0 gives 0 instead
    // of a division by zero.
    m_frameTime = rate != 0 ? 1000 / rate : 0;
}

const char* CGame::GetLanguageCode(int32_t language) {
    static const char* const kCodes[] = {"en", "fr", "de", "es", "it", "ja", "ko", "zh", "pt", "ru"};
    // kLanguageNotChosen (255) falls outside the range, so the code is "en" until the player has
    // chosen.
    return language >= 1 && language <= 9 ? kCodes[language] : kCodes[0];
}

void CGame::SetTrackingCodes(bool flag, int which) {
    // A nonzero which sets entry 0, where the flag picks the code; zero sets entry 1 to a fixed
    // code and the flag plays no part.
    if (which != 0) {
        m_trackingCodes[0] = flag ? TRACK_CODE_NOTIFIED : TRACK_CODE_FIRST;
    } else {
        m_trackingCodes[1] = TRACK_CODE_SECOND;
    }
}

// Compares the display a layout kind is assigned to with the one being drawn. With the external
// layout, kind 0 is assigned to 1 and is active only while display 1 is drawn, whereas kind 1
// holds kEveryDisplay and is active on both.
bool CGame::IsLayoutVariantActive(int kind) const {
    // A kind outside the table is never looked up; it counts as active only while
    // m_renderedDisplay is -1.
    if (kind < 0 || kind >= kLayoutKindCount) {
        return m_renderedDisplay == -1;
    }
    return m_layoutKinds[kind] == m_renderedDisplay || m_layoutKinds[kind] == kEveryDisplay;
}

void CGame::SetStoreGlue(std::unique_ptr<CInAppStoreController> glue) {
    // Takes ownership and destroys the previous glue; null is accepted, as OnEvent tests for it.
    m_storeGlue = std::move(glue);
}

void CGame::PushRenderTarget(const vantor::Ptr<vantor::video::IRenderTarget>& target) {
    if (vantor::video::IVideoDriver* driver = GetVideoDriver()) {
        driver->pushRenderTarget(target);
    }
}

vantor::Ptr<vantor::video::IRenderTarget> CGame::PopRenderTarget() {
    vantor::video::IVideoDriver* driver = GetVideoDriver();
    // Without a driver the result is null, which matches PushRenderTarget dropping its target in
    // that case.
    return driver != nullptr ? driver->popRenderTarget() : nullptr;
}

float CGame::GetScaleX() const {
    return GetLayoutScaleX();
}

float CGame::GetScaleY() const {
    return GetLayoutScaleY();
}

int32_t CGame::ToScreenX(int32_t x) const {
    return LayoutToScreenX(x);
}

int32_t CGame::ToScreenY(int32_t y) const {
    return LayoutToScreenY(y);
}

void CGame::ApplyControlsLayout() {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    s_levelHost.ApplyControlsLayout();
    level->ApplyControlsSide();
}

void CGame::SetOrientation(int32_t value) {
    // Stored before the driver is looked up, so the choice is kept even when there is no driver
    // yet.
    m_settings.orientation = value;
    if (vantor::video::IVideoDriver* driver = GetVideoDriver()) {
        // Off the render thread the screens may be changing under a display event.
        if (bkf::HasCurrentGLContext()) {
            // A thread with a current GL context is treated as the drawing one, which may already
            // hold m_displayMutex for its pass, so no lock is taken.
            driver->setOrientation(value);
        } else {
            m_displayMutex.Lock();
            driver->setOrientation(value);
            m_displayMutex.Unlock();
        }
    }
    // The argument is false for orientation 1 and true for any other, such as the 3 that
    // SetOrientationFlipped passes.
    SetStatusBarOrientationAsync(value != 1);
    // The login panel's native fields follow the screen.
    if (auto* login = dynamic_cast<CKelvoLoginState*>(m_stateStack.GetTop())) {
        login->RequestTextFieldRefresh();
    }
}

// Framework events.

bool CGame::OnEvent(bkf::CoreEvent::DataType& event) {
    switch (event.type) {
    case bkf::CoreEvent::AET_ORIENTATION:
        std::puts("bkf::AET_ORIENTATION");
        return false;
    case bkf::CoreEvent::AET_SYSTEM:
        // The glue is absent until SetStoreGlue has been called, and the event can come earlier.
        // Each later return to the foreground initialises the store again.
        if (event.payload.code == bkf::CoreEvent::kWillEnterForeground && m_storeGlue != nullptr) {
            m_storeGlue->InitStore();
        }
        return false;
    case bkf::CoreEvent::AET_DISPLAY:
        return OnDisplayEvent(event.payload.display);
    default:
        return false;
    }
}

// Connecting and disconnecting raise the pending flag for the external display, connected and
// disconnected change the driver's screens, and an event numbered kSetupNotice lowers the flag.
// True is returned only when a mode was chosen, and the choice travels back to the sender in
// display.selectedMode.
bool CGame::OnDisplayEvent(bkf::CoreEvent::DisplayPayload& display) {
    constexpr int kExternalDisplay = 1;
    // Sent ahead of a queued copy: the set-up that the queued copy reports is over.
    constexpr int kSetupNotice = 17;
    constexpr uint16_t kWantedHeight = 720;

    // The count is capped at the size of the modes array, and a selected index beyond it yields a
    // 0 x 0 mode instead of a read past the end.
    const int modeCount = std::min<int>(display.modeCount, bkf::CoreEvent::kMaxDisplayModes);
    const bkf::CoreEvent::DisplayMode chosen =
        display.selectedMode < modeCount ? display.modes[display.selectedMode] : bkf::CoreEvent::DisplayMode{0, 0};
    switch (display.action) {
    case bkf::CoreEvent::kConnecting:
        bkf::Printf("Display #%d connecting:", display.display);
        if (display.display == kExternalDisplay) {
            // Mode 0 remains selected if no height matches; the event then returns false and no
            // set-up is marked pending. For heights 480, 720 and 1080 the loop stops at index 1.
            display.selectedMode = 0;
            for (int mode = 0; mode < modeCount; ++mode) {
                if (display.modes[mode].height == kWantedHeight) {
                    display.selectedMode = static_cast<uint8_t>(mode);
                    SetDisplaySetupPending(true);
                    return true;
                }
            }
        }
        return false;
    case bkf::CoreEvent::kConnected:
        bkf::Printf("Display #%d connected", display.display);
        if (display.display == kExternalDisplay) {
            // The lock keeps the frame from drawing while the screens change. OnDisplayConnected
            // does not take it itself.
            m_displayMutex.Lock();
            OnDisplayConnected(chosen.width, chosen.height);
            m_displayMutex.Unlock();
        } else if (display.display == kSetupNotice) {
            SetDisplaySetupPending(false);
        }
        return false;
    case bkf::CoreEvent::kDisconnecting:
        bkf::Printf("Display #%d disconnecting", display.display);
        if (display.display == kExternalDisplay) {
            // Raised before the screen goes away, so that drawing waits until the end of the
            // removal is reported.
            SetDisplaySetupPending(true);
        }
        return false;
    case bkf::CoreEvent::kDisconnected:
        bkf::Printf("Display #%d disconnected", display.display);
        if (display.display == kExternalDisplay) {
            m_displayMutex.Lock();
            OnDisplayDisconnected();
            m_displayMutex.Unlock();
        } else if (display.display == kSetupNotice) {
            SetDisplaySetupPending(false);
        }
        return false;
    case bkf::CoreEvent::kResized:
        bkf::Printf("Screen #%d resized to %dx%d", display.display, chosen.width, chosen.height);
        return false;
    default:
        return false;
    }
}

// The flag changes and the condition is signalled under the same mutex that a waiter holds while
// testing the flag, so a wake-up cannot fall between its test and its wait. Only lowering the flag
// wakes waiters.
void CGame::SetDisplaySetupPending(bool pending) {
    m_displayMutex.Lock();
    m_displaySetupPending = pending;
    if (!pending) {
        m_displaySetupDone.Broadcast();
    }
    m_displayMutex.Unlock();
}

bool CGame::IsDisplaySetupPending() {
    m_displayMutex.Lock();
    const bool pending = m_displaySetupPending;
    m_displayMutex.Unlock();
    return pending;
}

void CGame::WaitForDisplaySetup() {
    // Real time, not game time: this bounds how long the game thread can stand still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_displaySetupTimeoutMs);
    // The flag is tested again after each wake-up, and the time left is worked out afresh, so
    // early wake-ups do not extend the limit. With 2000 ms and a wake-up after 500 ms, the next
    // wait lasts at most 1500 ms.
    while (m_displaySetupPending) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Testing left first keeps a negative value from being cast to a huge unsigned wait. After
        // a failed wait the flag is read once more, because the set-up may have ended just as the
        // time ran out.
        if (left <= 0 || (!m_displaySetupDone.Wait(static_cast<unsigned int>(left)) && m_displaySetupPending)) {
            // The display never reported the end of its set-up: draw without waiting for it any longer.
            bkf::Printf("Display set-up not reported within %u ms", m_displaySetupTimeoutMs);
            // Ends the loop and also spares later frames another full wait for the same set-up.
            m_displaySetupPending = false;
        }
    }
}

void CGame::OnDisplayConnected(int32_t width, int32_t height) {
    vantor::video::IVideoDriver* driver = GetVideoDriver();
    if (driver == nullptr) {
        return;
    }
    if (driver->attachScreen(1, vantor::core::dimension2d<int>(width, height))) {
        // Starts the count afresh, so the disconnect event reports the length of this connection
        // alone.
        m_externalDisplayTime = 0;
        if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
            tracker->AddEvent(TRACK_EXTERNAL_DISPLAY, 0, {TRACK_DISPLAY_CONNECTED});
        }
    }
    // The driver's own answer decides here, not the result of attachScreen, so a screen that was
    // attached already also switches the layout. The mode test keeps a repeated event from copying
    // the table again.
    if (m_displayMode != 2 && driver->hasScreen(1)) {
        // Indexed by layout kind: kinds 0, 4, 5 and 6 go to display 1, kind 2 to display 0, and
        // kinds 1 and 3 to both.
        static constexpr int32_t kExternalLayout[kLayoutKindCount] = {1, kEveryDisplay, 0, kEveryDisplay, 1, 1, 1};
        m_displayCount = 2;
        std::copy(std::begin(kExternalLayout), std::end(kExternalLayout), m_layoutKinds);
        m_displayMode = 2;
    }
    // Kind 5 controls the post effects: unless it is -1, they take the external display's size.
    if (m_layoutKinds[5] != -1) {
        ResizeLevelPostEffects(width, height);
    }
}

void CGame::OnDisplayDisconnected() {
    vantor::video::IVideoDriver* driver = GetVideoDriver();
    if (driver != nullptr) {
        driver->detachScreen(1);
    }
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(TRACK_EXTERNAL_DISPLAY, 0,
                          {TRACK_DISPLAY_DISCONNECTED, SecondsRoundedUp(m_externalDisplayTime)});
    }
    if (m_displayMode != 1) {
        // Counted after detachScreen, so the removed screen is no longer included.
        m_displayCount = GetScreenCount();
        std::fill(std::begin(m_layoutKinds), std::end(m_layoutKinds), kEveryDisplay);
        m_displayMode = 1;
    } else if (m_layoutKinds[5] == -1) {
        return;
    }
    // Returns the post effects to the device's own screen size.
    ResizeLevelPostEffects(ScreenWidth, ScreenHeight);
}

void CGame::ResizeLevelPostEffects(int32_t width, int32_t height) {
    CPostEffectManager* postEffects = CPostEffectManager::FindInstance();
    if (GetLevel() != nullptr && postEffects != nullptr) {
        postEffects->Resize(width, height);
    }
}

// Pause and resume.

void CGame::Pause() {
    // The in-progress flag stops a second Pause that arrives while OnPause is still running, for
    // instance from something it calls.
    if (!IsGameRunning() || m_pauseInProgress) {
        return;
    }
    m_pauseInProgress = true;
    if (IsGamePaused()) {
        m_pauseInProgress = false;
        return;
    }
    // Set before OnPause, while Resume clears it after OnResume, so the game counts as paused
    // during both the saving and the loading.
    SetGamePaused(true);
    OnPause();
    m_pauseInProgress = false;
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->Suspend();
    }
}

void CGame::OnPause() {
    SaveStatisticsIfRead();
    // Arms the counter that the frame steps through after the resume.
    m_resumeStep = 1;
    SendLevelTrackingEvent(TRACK_ACTION_PAUSE, GameMpManager::IsMultiplayerGame(), false);
    m_settings.Save();
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        // Done last, so that the pause event sent above is among the saved queues.
        tracker->SaveQueues();
    }
}

void CGame::Resume() {
    if (!IsGameRunning() || m_resumeInProgress) {
        return;
    }
    m_resumeInProgress = true;
    if (!IsGamePaused()) {
        m_resumeInProgress = false;
        return;
    }
    // Reads the saved state back while the game still counts as paused; the sound restarts after
    // the flag is cleared.
    OnResume();
    SetGamePaused(false);
    m_resumeInProgress = false;
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->Resume();
    }
}

void CGame::OnResume() {
    // Comes first because the event below reports the play time, which is part of the statistics.
    // The credits are reloaded before it for the same reason.
    LoadStatistics();
    if (m_weaponUpgrades != nullptr) {
        m_weaponUpgrades->LoadCredits();
    }
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        const int32_t credits = m_weaponUpgrades != nullptr ? m_weaponUpgrades->GetCredits() : 0;
        const int32_t playSeconds = SecondsRoundedUp(m_playTimeSinceReport);
        if (IsLaunchedFromPromotion()) {
            // Cleared once used, so the next resume is reported as an ordinary return to the
            // foreground.
            SetLaunchedFromPromotion(false);
            tracker->AddEvent(TRACK_LAUNCH_PROMOTION, 1,
                              {TRACK_CODE_LAUNCH_2, credits, playSeconds, m_minutesSinceLastSave});
        } else {
            tracker->AddEvent(TRACK_RETURN_TO_FOREGROUND, 1, {credits, playSeconds, m_minutesSinceLastSave});
        }
    }
    // Reset only after playSeconds was taken from it, so each report covers the time since the
    // previous one.
    m_playTimeSinceReport = 0;
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        TrackLaunchDetails(*tracker);
        tracker->SetFlushBatches(true);
    }
}

void CGame::SendLevelTrackingEvent(int32_t action, bool multiplayer, bool tournament) {
    // Looks through the whole stack, not just the top, so a level covered by a pause menu is still
    // reported.
    if (!m_stateStack.ContainsKind(STATE_IN_GAME)) {
        return;
    }
    bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance();
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    if (tracker == nullptr) {
        return;
    }
    // Handled before the catalogue is tested for null, so a match report does not depend on having
    // one; Send receives the pointer as it is. The tournament flag matters only on this branch.
    if (multiplayer) {
        if (const GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
            MatchLevelTracking::Send(*tracker, *session, catalogue, action, tournament);
        }
        return;
    }
    if (catalogue == nullptr) {
        return;
    }
    // The campaign level's name id selects the code. Id 303 and a level time that rounds up to 90
    // seconds give {28341, 90, action, 0}.
    const int32_t levelCode = LevelTrackingCode(catalogue->GetLevelNameIdA(catalogue->GetCurrentCampaignLevel()));
    if (levelCode == 0) {
        return;
    }
    const CLevel* level = GetLevel();
    // Reports 0 seconds when the in-game state is on the stack but no level exists.
    const int32_t playSeconds = level != nullptr ? SecondsRoundedUp(level->GetLevelTime()) : 0;
    constexpr int32_t kCredits = 0;
    tracker->AddEvent(TRACK_LEVEL_REPORT, 0, {levelCode, playSeconds, action, kCredits});
}

// The instance.

CGame* GetGame() {
    if (g_game == nullptr) {
        g_game = new CGame();
    }
    return g_game;
}

CGame* GetGameIfCreated() {
    return g_game;
}

void DestroyGame() {
    if (g_game != nullptr) {
        // g_game is not reset here; the destructor does that, after which GetGame would make a new
        // instance.
        g_game->DeleteObject();
    }
}

bkf::App* CreateGameApplication() {
    CGame* game = GetGame();
    // Stored before the framework gets the pointer back, so code on this thread can find the
    // application under the key from then on.
    bkf::Thread::SetLocal(0, game);
    bkf::SetDebugOutputEnabled(true);
    return game;
}

int GetScreenCount() {
    const vantor::video::IVideoDriver* driver = GetVideoDriver();
    // Screen 1 is the external one that OnDisplayConnected attaches; without a driver the count is
    // 1.
    return driver != nullptr && driver->hasScreen(1) ? 2 : 1;
}
