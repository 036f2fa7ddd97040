#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// The plain functions through which the game reaches its application delegate, and the process-wide
// values the delegate keeps for the game: the launch book-keeping, the push device token, the store
// and rating requests, the low-disk check, the iCloud conflict choice and the social view's start
// mode. The byte values are atomic: each is written by one side at a time (the main thread for launch,
// notifications and alerts, the game thread for its requests). Functions that need the platform's user
// interface hand their work to the main thread, waiting for it or not as each says.

// --- Constants of the game --------------------------------------------------------------------------
// The game's identifier number, compared with the "fromPRX" of a play invitation.
inline constexpr int32_t kGameIdentifierNumber = 1457;
// The device token text holds 2 hexadecimal digits per byte and its terminator.
inline constexpr std::size_t kDeviceTokenTextSize = 128;
inline constexpr std::size_t kMaxDeviceTokenBytes = (kDeviceTokenTextSize - 1) / 2;
// The invitation user name keeps at most 31 characters.
inline constexpr std::size_t kInvitationUserNameSize = 32;
// Texts copied from a push payload into the game (promotion code) and alerts (texts, button titles).
inline constexpr std::size_t kPromotionCodeSize = 32;
inline constexpr std::size_t kPushTextSize = 256;
// Below this many free bytes in Documents the low-disk alert is shown.
inline constexpr double kLowDiskThresholdBytes = 1048576.0;
// Game texts of the delegate's alerts.
enum EDelegateText : int {
    TEXT_NO_CONNECTION = 811,
    TEXT_NO_CONNECTION_BUTTON = 386,
    TEXT_PURCHASE_WAITING = 1768,
    TEXT_PURCHASE_TIMEOUT = 547,
    TEXT_LOW_DISK = 1835,
};
// Tracking events and codes of the delegate.
enum EDelegateTracking : int32_t {
    TRACK_PUSH_NOTIFICATION = 22381,
    TRACK_PUSH_PLAY = 22381,
    TRACK_PUSH_PROMOTION = 22382,
    TRACK_PUSH_OTHER = 22383,
    TRACK_INVITATION_ACCEPTED = 22373,
    TRACK_CLOUD_SAVE = 28205,
    TRACK_CLOUD_SAVE_CODE_1 = 28561,
    TRACK_CLOUD_SAVE_CODE_2 = 28566,
    TRACK_CLOUD_SAVE_CODE_3 = 28564,
};

// "VSK3" on an iPhone or iPod touch, "VS3I" on an iPad.
const char* GetGameCode();
// "EN", "FR", "DE", "SP", "IT", "JP", "KR", "CN", "BR", "RU" by language index; "EN" outside 0 to 9.
const char* GetLinkLanguageCode(int32_t language);
// The date as the launch book-keeping stores it: yyyyMMdd with the calendar year, in local time.
int32_t FormatLaunchDate(std::time_t when);
// The value text with every byte but A-Z, a-z, 0-9, '-', '_', '.' and '~' written as %XX.
std::string PercentEncode(const std::string& value);
// True for the URLs the game may hand to the system: https and the store's own "itms-apps" scheme.
bool IsOpenableLink(const std::string& url);

// --- Launch book-keeping ------------------------------------------------------------------------------
// True on the application's very first launch (the user default "NotFirstLaunch" was not set).
// Initially true.
bool IsFirstLaunch();
void SetFirstLaunch(bool firstLaunch);
// The user default "PlayedInCampaign" as read at launch or set since.
bool IsPlayedInCampaign();
// Sets the user default "PlayedInCampaign" (synchronised) and the value.
void SetPlayedInCampaign();
// Set when "LastLaunchDate" was missing or another day than today at launch.
bool IsLaunchedOnNewDay();
void SetLaunchedOnNewDay(bool newDay);
// How the application was launched: 0 normally, 1 by a play invitation, 2 by one while the game was in
// the background, 3 by a promotion, 4 by one while the game was in the background.
int32_t GetLaunchKind();
void SetLaunchKind(int32_t kind);
// Set when the application was launched from a promotion; the first resume reports it once and clears it.
bool IsLaunchedFromPromotion();
void SetLaunchedFromPromotion(bool launched);

// --- Push notifications -------------------------------------------------------------------------------
// The device token as lower-case hexadecimal; none until registration succeeded.
std::optional<std::string> GetDeviceTokenText();
// The same token as upper-case hexadecimal, as the online sign-in sends it; none until registration succeeded.
std::optional<std::string> GetRemoteNotificationToken();
// Two lower-case digits per byte; false (and nothing kept) for a token that does not fit the text.
bool SetDeviceToken(const uint8_t* bytes, std::size_t count);
// The user name of the play invitation whose alert is up; empty when none is.
std::string GetInvitationUserName();
void SetInvitationUserName(const std::string& name);

// --- Accelerometer and status bar --------------------------------------------------------------------
// On: samples every 1/30 s go to the delegate (and on to the tilt processor); off: every 1 s, to nobody.
void SetAccelerometerEnabled(bool on);
// The interface orientation becomes 3 when flipped, else 4; the status bar follows on the main thread.
void SetStatusBarOrientationAsync(bool flipped);
// On an iPad-shaped screen the status bar takes the interface orientation again.
void RestoreStatusBarOrientation();

// --- Alerts and the low-disk check --------------------------------------------------------------------
// An alert with the title, message and one button, shown on the main thread; returns once it is shown.
void ShowAlert(const char* message, const char* title, const char* button);
// The low-disk check on the main thread, not waited for.
void CheckLowMemoryAsync();
// False while the low-disk alert is being raised: saves write nothing then. Initially true. Kept by the
// save container, which the save writers below the application read.
bool GetLowMemoryCheckDone();
void SetLowMemoryCheckDone(bool done);
// Set by the first low-disk check; every later activation runs the check again.
bool IsLowMemoryCheckArmed();
void SetLowMemoryCheckArmed(bool armed);
// Whether the player chose the iCloud copy of the save in the conflict alert.
bool GetUseICloudData();
void SetUseICloudData(bool use);
// The conflict alert is shown at most once per run.
bool WasICloudConflictShown();
void SetICloudConflictShown(bool shown);
// The in-app purchase progress alert: waiting (no button) or timed out (one button); waited for.
void ShowInAppPurchaseAlert(bool waiting);
void DismissInAppPurchaseAlert();

// --- Links, store and price list (run on the calling thread, the game thread) -------------------------
void RequestPriceData();
void OpenCustomerCare();
void OpenTwitter(int32_t language);
// The review link, then both rating prompts are disarmed.
void FollowReviewLink(int32_t language);
// Clears the store request, then the store link.
void EnterAppStore(int32_t language);
// The game's own store page is asked for: promoted game = the game code, category "UPDATE".
void RequestUpdateStore();
bool IsStoreRequestPending();
void SetStoreRequest(bool pending);
std::string GetPromotedGame();
std::string GetPromotionCategory();
void SetPromotion(const std::string& game, const std::string& category);

// --- Rating prompts ------------------------------------------------------------------------------------
// Arms both rating prompts: the frame then opens the store's rating page for the mode being played unless
// its user default says the game was rated.
void RequestGameRating();
// The prompt of the mode is armed and its user default ("GameRatedMP" or "GameRatedSP") is not set.
bool ShouldAskForRating(bool multiplayer);
// Sets "GameRatedMP" unless (single-player and this mode only), then "GameRatedSP" unless
// (multiplayer and this mode only); each synchronised.
void SetGameRated(bool multiplayer, bool thisModeOnly);

// --- Cross-promotion and social views ------------------------------------------------------------------
// The cross-promotion view on the main thread, waited for.
void StartXpm(int32_t code);
bool IsInXpm();
// Reports the game to the cross-promotion service (foreground: coming back from the background).
void XpmSendGameInfo(bool foreground);
void SetKelvoStartMode(int32_t mode);
int32_t GetKelvoStartMode();
// The social view on the main thread, waited for (the social language index); the iPad build on an
// iPad-shaped screen, the iPhone build otherwise.
void StartKelvo(int32_t language);
void QuitKelvo();
bool IsInKelvo();
// The calls the game makes of the social feature from any thread, through the controller of the build:
// a trophy earned; the stored login written (the password kept only when staying logged in); the
// stored login read into the buffers (each at most its size - 1 characters), false with the buffers
// untouched when a buffer is missing or empty or no login is stored.
void NotifyKelvoTrophy(int32_t trophy);
bool KelvoSaveUserInfo(bool stayLoggedIn, const char* name, const char* password);
bool KelvoReadUserInfo(char* name, std::size_t nameSize, char* password, std::size_t passwordSize);
// Gives the online hub the kept login of the screen's build and the push token above.
void InstallOnlineHubHost();

// Every value above back to its initial state (tests).
void ResetGameDelegateServices();
