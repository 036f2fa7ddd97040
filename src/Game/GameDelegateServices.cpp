/*
 * Holds the launch, promotion, rating and conflict flags shared between threads, and gives the
 * game plain functions for reaching the delegate, the system and the social views. The flags are
 * atomics and the texts sit behind s_textLock, so they leave as copies. Some calls move to the
 * main thread through RunOnMainThread, waited for or not, while others reach the delegate directly
 * on the caller's thread. Calls that go through the delegate do nothing when there is none.
 * ResetGameDelegateServices puts the shared state back to its start values.
 */
#include "Game/GameDelegateServices.h"

#include "Device/DeviceInfo.h"
#include "Game/CGame.h"
#include "Game/DownloadedSaveKeeper.h"
#include "Game/GameDelegate.h"
#include "Game/GameDelegateHelpers.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CStringTable.h"
#include "Multiplayer/COnlineHub.h"
#include "Render/GameVersion.h"
#include "Save/CloudSaveServices.h"
#include "Save/SaveFileContainer.h"
#include "Screens/MatchInvite.h"
#include "Store/FreemiumXPMViewController.h"
#include "Store/sendInfoInterface.h"

#include "bkot/TrackingManager.h"
#include "platform/app/NSThread.h"
#include "platform/app/NSUserDefaults.h"
#include "platform/app/UIApplication.h"
#include "platform/motion/UIAccelerometer.h"
#include "social/KelvoPlayRequest.h"
#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace {

// Thirty readings a second while the game uses the sensor, one a second otherwise.
constexpr double kAccelerometerOnInterval = 1.0 / 30.0;
constexpr double kAccelerometerOffInterval = 1.0;

// True until told otherwise. This and the flags below are stored with release and loaded with
// acquire, so a thread that sees a flag set also sees what was written before it.
std::atomic<bool> s_firstLaunch{true};
std::atomic<bool> s_playedInCampaign{false};
std::atomic<bool> s_launchedOnNewDay{false};
std::atomic<int32_t> s_launchKind{0};
std::atomic<bool> s_launchedFromPromotion{false};
std::atomic<bool> s_storeRequest{false};
std::atomic<bool> s_multiplayerRatingPrompt{false};
std::atomic<bool> s_singlePlayerRatingPrompt{false};
std::atomic<bool> s_lowMemoryCheckArmed{false};
std::atomic<bool> s_conflictShown{false};
std::atomic<int32_t> s_kelvoStartMode{0};

// The texts: the device token (written by the main thread, read by the game thread), the invitation
// user name and the promotion.
std::mutex s_textLock;
std::string s_deviceToken;
std::string s_invitationUserName;
std::string s_promotedGame;
std::string s_promotionCategory;

// The size counts a closing zero as in a char array: with size 16, a text of 15 characters stays
// whole and one of 16 is cut to 15. The size must be at least 1.
std::string CutTo(const std::string& text, std::size_t size) {
    return text.size() < size ? text : text.substr(0, size - 1);
}

bool IsPadShapedScreen() {
    // Each social call asks this anew to choose between the two view controllers, so all of them
    // have to get the same answer for start and quit to meet the same one.
    return IsIPadAspectRatio();
}

} // namespace

// Constants and helpers.

const char* GetGameCode() {
    // Goes by the device family and not by the screen shape that the social views use.
    return GetDeviceFamily() == EDF_IPAD ? "VS3I" : "VSK3";
}

const char* GetLinkLanguageCode(int32_t language) {
    static constexpr const char* kCodes[] = {"EN", "FR", "DE", "SP", "IT", "JP", "KR", "CN", "BR", "RU"};
    // Languages outside the table fall back to English: 3 gives "SP", while 255, not chosen yet,
    // gives "EN". The limit of 10 must grow together with the table.
    return language >= 0 && language < 10 ? kCodes[language] : kCodes[0];
}

// Packs the local day into one number whose order is the order of the days. A tm_year of 100,
// tm_mon of 1 and tm_mday of 5 give 2000 * 10000 + 2 * 100 + 5 = 20000205.
int32_t FormatLaunchDate(std::time_t when) {
    std::tm local{};
    // The variant that fills the caller's own struct, so threads do not share a static result.
    localtime_r(&when, &local);
    // The calendar year, month and day: a week-based year would date the last days of December into
    // the next year.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Letters, digits and "-_.~" pass and every other byte becomes % and two hex digits: a slash,
// 0x2F, becomes "%2F". Encode a value only once, because a second pass turns "%2F" into "%252F".
std::string PercentEncode(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : value) {
        // Where char is signed, bytes from 0x80 up would be negative and the shift below would
        // index before the table.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.' || byte == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

bool IsOpenableLink(const std::string& url) {
    for (const char* scheme : {"https://", "itms-apps://"}) {
        const std::size_t length = std::char_traits<char>::length(scheme);
        if (url.size() > length && url.compare(0, length, scheme) == 0) {
            // No blanks or control characters: one address, nothing smuggled after it.
            for (const char c : url) {
                // Without the cast, bytes above 0x7F could be negative and would count as control
                // characters.
                if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
                    return false;
                }
            }
            return true;
        }
    }
    return false;
}

// The text is copied while the frame mutex is held, because the found pointer belongs to the
// table. A missing game, table or entry gives an empty text.
std::string GetGameText(int index) {
    std::string text;
    LockFrameMutex();
    if (CGame* game = GetGameIfCreated()) {
        if (const CStringTable* table = game->GetCurrentStringTable()) {
            if (const char* found = table->GetString(index)) {
                text = found;
            }
        }
    }
    UnlockFrameMutex();
    return text;
}

int32_t GetGameLanguage() {
    LockFrameMutex();
    const CGame* game = GetGameIfCreated();
    // Without a game the answer is the same as when the player has not chosen a language.
    const int32_t language = game != nullptr ? game->GetLanguage() : CGame::kLanguageNotChosen;
    UnlockFrameMutex();
    return language;
}

void QueueDelegateTrackingEvent(int32_t eventType, std::initializer_list<int32_t> values) {
    // The tracker belongs to the game thread; from the main thread the event waits for the frame to end.
    LockFrameMutex();
    // Without a tracker the event is dropped and not kept for later.
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(eventType, 0, values);
    }
    UnlockFrameMutex();
}

void RunOnMainThread(std::function<void()> function, bool wait) {
    // A caller that waits must not hold anything the main thread may need, such as the frame
    // mutex, or both would stand still.
    platform::app::NSThread::performOnMainThread(std::move(function), wait);
}

// The delegate is looked up when the work runs, not when it is queued. The caller does not wait,
// so the work must capture its data by value.
void GameDelegate::RunOnDelegate(std::function<void(GameDelegate&)> work) {
    RunOnMainThread(
        [work = std::move(work)] {
            if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
                work(*delegate);
            }
        },
        false);
}

// Launch book-keeping.

bool IsFirstLaunch() {
    return s_firstLaunch.load(std::memory_order_acquire);
}

void SetFirstLaunch(bool firstLaunch) {
    s_firstLaunch.store(firstLaunch, std::memory_order_release);
}

bool IsPlayedInCampaign() {
    return s_playedInCampaign.load(std::memory_order_acquire);
}

// Saved in the user defaults before the flag is raised, so a thread that reads true can rely on
// the stored mark as well.
void SetPlayedInCampaign() {
    platform::app::NSUserDefaults& defaults = platform::app::NSUserDefaults::standardUserDefaults();
    defaults.setBool("PlayedInCampaign", true);
    defaults.synchronize();
    s_playedInCampaign.store(true, std::memory_order_release);
}

bool IsLaunchedOnNewDay() {
    return s_launchedOnNewDay.load(std::memory_order_acquire);
}

void SetLaunchedOnNewDay(bool newDay) {
    s_launchedOnNewDay.store(newDay, std::memory_order_release);
}

int32_t GetLaunchKind() {
    return s_launchKind.load(std::memory_order_acquire);
}

void SetLaunchKind(int32_t kind) {
    s_launchKind.store(kind, std::memory_order_release);
}

bool IsLaunchedFromPromotion() {
    return s_launchedFromPromotion.load(std::memory_order_acquire);
}

void SetLaunchedFromPromotion(bool launched) {
    s_launchedFromPromotion.store(launched, std::memory_order_release);
}

// Push notifications.

std::optional<std::string> GetDeviceTokenText() {
    std::lock_guard<std::mutex> hold(s_textLock);
    // An empty text means that no token has been set, and callers get that as nullopt.
    if (s_deviceToken.empty()) {
        return std::nullopt;
    }
    return s_deviceToken;
}

// Changes only its own copy: a stored "0af3" is returned as "0AF3", while GetDeviceTokenText keeps
// giving small letters.
std::optional<std::string> GetRemoteNotificationToken() {
    std::optional<std::string> token = GetDeviceTokenText();
    if (token) {
        for (char& c : *token) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return token;
}

// Turns each byte into two hex digits, high half first, so 0x0A and 0xF3 give "0af3". A refused
// call keeps the old token; a count of 0 is accepted and clears it.
bool SetDeviceToken(const uint8_t* bytes, std::size_t count) {
    if (count > kMaxDeviceTokenBytes || (bytes == nullptr && count != 0)) {
        return false;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    // Taken only once the text is complete, so readers wait no longer than the move.
    std::lock_guard<std::mutex> hold(s_textLock);
    s_deviceToken = std::move(text);
    return true;
}

std::string GetInvitationUserName() {
    std::lock_guard<std::mutex> hold(s_textLock);
    return s_invitationUserName;
}

void SetInvitationUserName(const std::string& name) {
    std::lock_guard<std::mutex> hold(s_textLock);
    s_invitationUserName = CutTo(name, kInvitationUserNameSize);
}

// Accelerometer and status bar.

void SetAccelerometerEnabled(bool on) {
    platform::motion::UIAccelerometer& accelerometer = platform::motion::UIAccelerometer::sharedAccelerometer();
    accelerometer.setUpdateInterval(on ? kAccelerometerOnInterval : kAccelerometerOffInterval);
    // Switching off also takes the delegate away, so readings stop reaching it and do not merely
    // come more slowly.
    accelerometer.setDelegate(on ? GameDelegate::sharedInstance() : nullptr);
}

void SetStatusBarOrientationAsync(bool flipped) {
    const int orientation = flipped ? 3 : 4;
    // Recorded at once on the calling thread, so GetInterfaceOrientation already gives the new
    // value before the main thread has turned the status bar.
    GameDelegate::SetInterfaceOrientation(orientation);
    RunOnMainThread(
        [orientation] {
            if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
                application->setStatusBarOrientation(orientation);
            }
        },
        false);
}

void RestoreStatusBarOrientation() {
    // On other screen shapes the call does nothing.
    if (!IsPadShapedScreen()) {
        return;
    }
    RunOnMainThread(
        [] {
            if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
                // Read when the work runs, so a change made after the call still wins.
                application->setStatusBarOrientation(GameDelegate::GetInterfaceOrientation());
            }
        },
        false);
}

// Alerts and the low-disk check.

void ShowAlert(const char* message, const char* title, const char* button) {
    // A std::string must not be built from null, so a missing text becomes an empty one. Mind the
    // order: the message comes first here, but the delegate's showAlert takes the title first.
    const std::string messageText = message != nullptr ? message : "";
    const std::string titleText = title != nullptr ? title : "";
    const std::string buttonText = button != nullptr ? button : "";
    RunOnMainThread(
        [=] {
            if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
                delegate->showAlert(titleText, messageText, buttonText);
            }
        },
        true);
}

void CheckLowMemoryAsync() {
    // Returns without waiting, so the check may not have run yet when the caller goes on.
    GameDelegate::RunOnDelegate([](GameDelegate& delegate) { delegate.checkLowMemory(); });
}

bool GetLowMemoryCheckDone() {
    // Despite the name, this is the flag of the disk space check; only the armed flag below is
    // kept in this unit.
    return IsLowDiskCheckDone();
}

void SetLowMemoryCheckDone(bool done) {
    SetLowDiskCheckDone(done);
}

bool IsLowMemoryCheckArmed() {
    return s_lowMemoryCheckArmed.load(std::memory_order_acquire);
}

void SetLowMemoryCheckArmed(bool armed) {
    s_lowMemoryCheckArmed.store(armed, std::memory_order_release);
}

// The iCloud copy of the save reads the same flag when it decides between the two copies.
bool GetUseICloudData() {
    return GetPlayerChoseICloudSave();
}

void SetUseICloudData(bool use) {
    SetPlayerChoseICloudSave(use);
}

bool WasICloudConflictShown() {
    return s_conflictShown.load(std::memory_order_acquire);
}

void SetICloudConflictShown(bool shown) {
    s_conflictShown.store(shown, std::memory_order_release);
}

void ShowInAppPurchaseAlert(bool waiting) {
    RunOnMainThread(
        [waiting] {
            if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
                // True shows the waiting alert and false the timeout one. The caller blocks until
                // the main thread has run this.
                if (waiting) {
                    delegate->showInAppPurchaseWaiting(delegate);
                } else {
                    delegate->showInAppPurchaseTimeout(delegate);
                }
            }
        },
        true);
}

void DismissInAppPurchaseAlert() {
    // Called on the caller's own thread, unlike the showing of the alert above.
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        delegate->dismissInAppPurchaseAlert();
    }
}

// Links, store and price list.

void RequestPriceData() {
    // The connection's callbacks come on the run loop of the thread that calls this, so that
    // thread must keep one running to get the prices.
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        delegate->requestPriceData();
    }
}

void OpenCustomerCare() {
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        delegate->enterCustomerCare();
    }
}

void OpenTwitter(int32_t language) {
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        delegate->enterTwitter(language);
    }
}

void FollowReviewLink(int32_t language) {
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        delegate->followReviewLink(language);
    }
    // Lowered even when no delegate was there to open the page, so the prompts do not come back
    // until RequestGameRating raises them.
    s_multiplayerRatingPrompt.store(false, std::memory_order_release);
    s_singlePlayerRatingPrompt.store(false, std::memory_order_release);
}

void EnterAppStore(int32_t language) {
    // Cleared before the store is opened, so one pending request leads to one visit.
    SetStoreRequest(false);
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        delegate->enterAppStore(language);
    }
}

// The promotion is set before the request is raised, so whoever sees the request finds the game's
// own code and "UPDATE" ready for the store link.
void RequestUpdateStore() {
    SetPromotion(GetGameCode(), "UPDATE");
    SetStoreRequest(true);
}

bool IsStoreRequestPending() {
    return s_storeRequest.load(std::memory_order_acquire);
}

void SetStoreRequest(bool pending) {
    s_storeRequest.store(pending, std::memory_order_release);
}

std::string GetPromotedGame() {
    std::lock_guard<std::mutex> hold(s_textLock);
    return s_promotedGame;
}

std::string GetPromotionCategory() {
    std::lock_guard<std::mutex> hold(s_textLock);
    return s_promotionCategory;
}

// Both texts change under one lock. Only the game code is cut to a fixed size; the category is
// kept whole.
void SetPromotion(const std::string& game, const std::string& category) {
    std::lock_guard<std::mutex> hold(s_textLock);
    s_promotedGame = CutTo(game, kPromotionCodeSize);
    s_promotionCategory = category;
}

// Rating prompts.

void RequestGameRating() {
    s_multiplayerRatingPrompt.store(true, std::memory_order_release);
    s_singlePlayerRatingPrompt.store(true, std::memory_order_release);
}

// Asks only while a request is pending and that mode's stored mark is missing, so a rated mode
// stays quiet even after RequestGameRating.
bool ShouldAskForRating(bool multiplayer) {
    platform::app::NSUserDefaults& defaults = platform::app::NSUserDefaults::standardUserDefaults();
    if (multiplayer) {
        return s_multiplayerRatingPrompt.load(std::memory_order_acquire) && !defaults.boolForKey("GameRatedMP");
    }
    return s_singlePlayerRatingPrompt.load(std::memory_order_acquire) && !defaults.boolForKey("GameRatedSP");
}

void SetGameRated(bool multiplayer, bool thisModeOnly) {
    platform::app::NSUserDefaults& defaults = platform::app::NSUserDefaults::standardUserDefaults();
    // Skipped only for single player with thisModeOnly, and the test below mirrors it. Multiplayer
    // with thisModeOnly marks GameRatedMP alone; without thisModeOnly both keys are marked.
    if (!(!multiplayer && thisModeOnly)) {
        defaults.setBool("GameRatedMP", true);
        defaults.synchronize();
    }
    if (!(multiplayer && thisModeOnly)) {
        defaults.setBool("GameRatedSP", true);
        defaults.synchronize();
    }
}

// Cross-promotion and social views.

void StartXpm(int32_t code) {
    RunOnMainThread(
        [code] {
            if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
                delegate->StartXPM(code);
            }
        },
        true);
}

bool IsInXpm() {
    return FreemiumXPMViewController::sharedSingleton().isInXPM();
}

void XpmSendGameInfo(bool foreground) {
    // Before the player has chosen a language this sends 255 as it is.
    const int32_t language = GetGameLanguage();
    char version[16] = {};
    GetGameVersionString(version, sizeof(version));
    const char* code = GetGameCode();
    std::printf("XPMTrackingSendGameInfo: %d, %s, %s, %d )\n", language, version, code, foreground ? 1 : 0);
    sendInfoInterface sender;
    sender.XPMSendGameInfo(language, version, code, foreground);
}

void SetKelvoStartMode(int32_t mode) {
    s_kelvoStartMode.store(mode, std::memory_order_release);
}

int32_t GetKelvoStartMode() {
    return s_kelvoStartMode.load(std::memory_order_acquire);
}

// Both hooks go in before the views start, so a save or an invitation that arrives early already
// finds its handler.
void GameDelegate::StartKelvo(int32_t language) {
    // A save the social service sends back is kept only as a save of the game.
    InstallDownloadedSaveKeeper();
    // An invitation to play sent from the social views becomes the game's pending match invitation.
    SetKelvoPlayRequestHook(
        [](int32_t kind, const std::string& userName) { SetPendingMatchInvite(kind, userName.c_str()); });
    // Without a registered token the views get an empty text.
    const std::string token = GetDeviceTokenText().value_or("");
    // Only mode 1 asks for the account page; other values start the views normally.
    const bool createAccount = GetKelvoStartMode() == 1;
    platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication();
    if (IsPadShapedScreen()) {
        if (application != nullptr) {
            // Refreshed from the status bar, because startKELVO below is given the recorded
            // orientation. Without an application object the last recorded one is used.
            SetInterfaceOrientation(application->statusBarOrientation());
        }
        kelvoViewControllerIPad& social = kelvoViewControllerIPad::sharedSingleton();
        social.startKELVO(language, m_glView.get(), application, token, GetInterfaceOrientation(), createAccount);
        social.setSaveFileName("save.dat");
    } else {
        kelvoViewController& social = kelvoViewController::sharedSingleton();
        social.startKELVO(language, m_glView.get(), application, token, createAccount);
        social.setSaveFileName("save.dat");
    }
}

void GameDelegate::QuitKelvo() {
    // Makes the same choice as StartKelvo, so that the controller that was started is the one that
    // quits.
    if (IsPadShapedScreen()) {
        kelvoViewControllerIPad::sharedSingleton().quitKELVO();
    } else {
        kelvoViewController::sharedSingleton().quitKELVO();
    }
}

void StartKelvo(int32_t language) {
    // Waits for the main thread, so the delegate's StartKelvo has finished when this returns.
    RunOnMainThread(
        [language] {
            if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
                delegate->StartKelvo(language);
            }
        },
        true);
}

void QuitKelvo() {
    // Runs on the caller's thread, without the move to the main thread that starting makes.
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        delegate->QuitKelvo();
    }
}

bool IsInKelvo() {
    return IsPadShapedScreen() ? kelvoViewControllerIPad::sharedSingleton().isInKelvo()
                               : kelvoViewController::sharedSingleton().isInKelvo();
}

void NotifyKelvoTrophy(int32_t trophy) {
    if (IsPadShapedScreen()) {
        kelvoViewControllerIPad::sharedSingleton().NotifyTrophy(trophy);
    } else {
        kelvoViewController::sharedSingleton().NotifyTrophy(trophy);
    }
}

bool KelvoSaveUserInfo(bool stayLoggedIn, const char* name, const char* password) {
    return IsPadShapedScreen() ? kelvoViewControllerIPad::sharedSingleton().SaveUserInfo(stayLoggedIn, name, password)
                               : kelvoViewController::sharedSingleton().SaveUserInfo(stayLoggedIn, name, password);
}

// The sizes travel with the buffers, so they must be the real capacities of name and password.
bool KelvoReadUserInfo(char* name, std::size_t nameSize, char* password, std::size_t passwordSize) {
    return IsPadShapedScreen()
               ? kelvoViewControllerIPad::sharedSingleton().ReadUserInfo(name, nameSize, password, passwordSize)
               : kelvoViewController::sharedSingleton().ReadUserInfo(name, nameSize, password, passwordSize);
}

// Gives the online hub plain function pointers, which need no delegate to stay alive. The hub
// therefore gets the token in capital letters, from GetRemoteNotificationToken.
void InstallOnlineHubHost() {
    SOnlineHubHost host;
    host.saveUserInfo = &KelvoSaveUserInfo;
    host.readUserInfo = &KelvoReadUserInfo;
    host.remoteNotificationToken = &GetRemoteNotificationToken;
    COnlineHub::SetHost(host);
}

// Leaves the marks in the user defaults alone: PlayedInCampaign and the two GameRated keys survive
// this call.
void ResetGameDelegateServices() {
    SetLowMemoryCheckDone(true);
    SetFirstLaunch(true);
    // Stored directly because SetPlayedInCampaign can only raise the flag and would also write the
    // user defaults.
    s_playedInCampaign.store(false, std::memory_order_release);
    SetLaunchedOnNewDay(false);
    SetLaunchKind(0);
    SetLaunchedFromPromotion(false);
    SetStoreRequest(false);
    s_multiplayerRatingPrompt.store(false, std::memory_order_release);
    s_singlePlayerRatingPrompt.store(false, std::memory_order_release);
    SetLowMemoryCheckArmed(false);
    SetICloudConflictShown(false);
    SetUseICloudData(false);
    SetKelvoStartMode(0);
    {
        // The block frees the lock before the orientation is set. With the token cleared,
        // GetDeviceTokenText gives nullopt again.
        std::lock_guard<std::mutex> hold(s_textLock);
        s_deviceToken.clear();
        s_invitationUserName.clear();
        s_promotedGame.clear();
        s_promotionCategory.clear();
    }
    // The same value that SetStatusBarOrientationAsync records for flipped.
    GameDelegate::SetInterfaceOrientation(3);
}
