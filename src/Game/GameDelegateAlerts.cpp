// The delegate's alerts: plain alerts for the game, the low-disk check, the iCloud conflict choice,
// the in-app purchase progress, the iCloud completions and the answers of the alerts it shows.

#include "Device/DeviceInfo.h"
#include "Game/CGame.h"
#include "Game/GameDelegate.h"
#include "Game/GameDelegateHelpers.h"
#include "Game/GameDelegateServices.h"
#include "Game/ICloudConflictTexts.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Screens/MatchInvite.h"
#include "Screens/gxGameState.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/app/NSFileManager.h"
#include "platform/app/UIActivityIndicatorView.h"

#include <ctime>

namespace {

// strftime of the date, broken down in GMT, with the line's pattern, into a 256-byte buffer.
std::string FormatConflictLine(const char* pattern, int64_t date) {
    // The date is read as seconds since 1970 and broken down without the device's time zone: 86400
    // with a pattern of "%Y-%m-%d" gives "1970-01-02" everywhere.
    const std::time_t seconds = static_cast<std::time_t>(date);
    std::tm broken{};
    gmtime_r(&seconds, &broken);
    char line[256] = {};
    std::strftime(line, sizeof(line), pattern, &broken);
    return line;
}

} // namespace

void GameDelegate::showAlert(const std::string& title, const std::string& message, const std::string& button) {
    // The null delegate keeps the press away from alertViewClickedButtonAtIndex, whose last branch
    // would take an alert it does not recognise for an invitation or notification.
    platform::app::UIAlertView::create(title, message, nullptr, button)->show();
}

// Low disk.

void GameDelegate::checkLowMemory() {
    SetLowMemoryCheckArmed(true);
    // The comparison is strict, so free space exactly equal to the threshold raises no alert.
    if (getTotalDiskSpaceInBytes() < kLowDiskThresholdBytes) {
        SetLowMemoryCheckDone(false);
        showLowMemory();
    }
    SetLowMemoryCheckDone(true);
}

double GameDelegate::getTotalDiskSpaceInBytes() {
    const std::string documents = platform::app::NSHomeDirectory() + "/Documents";
    double bytes = 0.0;
    platform::app::NSError error;
    if (!platform::app::NSFileManager::freeSpaceOfFileSystemAtPath(documents, bytes, error)) {
        bkf::Printf("Error Obtaining File System Info: Domain = %s, Code = %ld", error.domain.c_str(), error.code);
        return 0.0;
    }
    return bytes;
}

void GameDelegate::showLowMemory() {
    showAlert("", GetGameText(TEXT_LOW_DISK), "Ok");
}

// iCloud.

void GameDelegate::showiCloudConflict(int64_t iCloudDate, int64_t localDate) {
    // This comes before the early return, so even a call that shows nothing leaves the local data
    // chosen.
    SetUseICloudData(false);
    if (!IsICloudSupported() || WasICloudConflictShown()) {
        return;
    }
    // Set only after both checks, so a call without iCloud support does not use up the single
    // showing.
    SetICloudConflictShown(true);
    const SICloudConflictTexts& texts = GetICloudConflictTexts(GetGameLanguage());
    // The three parts are joined without separators; any line break between them has to come from
    // the texts.
    const std::string message = std::string(texts.conflict) + FormatConflictLine(texts.iCloudLine, iCloudDate) +
                                FormatConflictLine(texts.localLine, localDate);
    // The button order is a contract with alertViewClickedButtonAtIndex, which reads index 0 as
    // the iCloud data. The alert is kept in the member because its answer is matched by address.
    m_conflictAlert =
        platform::app::UIAlertView::create(kConflictAlertTitle, message, this, texts.iCloudButton, {texts.localButton});
    m_conflictAlert->setTag(kConflictAlertTag);
    m_conflictAlert->show();
}

void GameDelegate::processQueryResult(const std::vector<std::string>& results, bool updated) {
    m_queryResults = results;
    if (updated) {
        bkf::Printf("\n\n\nQuery update notification, new result count:%d\n\n", static_cast<int>(results.size()));
    }
}


// In-app purchase progress.

void GameDelegate::showInAppPurchaseWaiting(platform::app::UIAlertViewDelegate* delegate) {
    dismissInAppPurchaseAlert();
    // Presses go to the caller's delegate, so the purchase branch below runs only when that
    // delegate is this object or forwards to it.
    m_inAppPurchaseAlert = platform::app::UIAlertView::create("", GetGameText(TEXT_PURCHASE_WAITING), delegate, "");
    m_inAppPurchaseAlert->show();
}

void GameDelegate::showInAppPurchaseTimeout(platform::app::UIAlertViewDelegate* delegate) {
    dismissInAppPurchaseAlert();
    m_inAppPurchaseAlert = platform::app::UIAlertView::create("", GetGameText(TEXT_PURCHASE_TIMEOUT), delegate, "OK");
    m_inAppPurchaseAlert->show();
}

void GameDelegate::dismissInAppPurchaseAlert() {
    // The pointer is not cleared here: the answer branch resets it, or the next purchase alert
    // replaces it.
    if (m_inAppPurchaseAlert) {
        m_inAppPurchaseAlert->dismissWithClickedButtonIndex(0, true);
    }
}

// Answers.

void GameDelegate::alertViewClickedButtonAtIndex(platform::app::UIAlertView& alert, int buttonIndex) {
    // Alerts are told apart by address, not by tag, and an empty member matches none. A branch
    // that resets its member must not use the alert afterwards, as that may have been the last
    // reference.
    if (&alert == m_promotionAlert.get()) {
        if (buttonIndex == 1) {
            SetStoreRequest(true);
        }
        m_promotionAlert.reset();
    } else if (&alert == m_inAppPurchaseAlert.get()) {
        removeLinkSpinner(false);
        m_inAppPurchaseAlert.reset();
    } else if (&alert == m_conflictAlert.get()) {
        // Local data is the default again, so any index other than 0 keeps it.
        SetUseICloudData(false);
        if (buttonIndex == 0) {
            bkf::Printf("choose iCloud data");
            SetUseICloudData(true);
        } else {
            bkf::Printf("choose local data");
        }
        m_conflictAlert.reset();
    } else {
        answerInvitationOrNotification(buttonIndex);
    }
}

void GameDelegate::answerInvitationOrNotification(int buttonIndex) {
    // The answer reaches the game's states: it waits for the frame to end.
    LockFrameMutex();
    // Index 1 accepts the invitation; every other index only pauses a running level. Neither path
    // may return early, because the frame mutex is released at the end.
    if (buttonIndex == 1) {
        SetPendingMatchInvite(INVITE_FROM_LOBBY, GetInvitationUserName().c_str());
        QueueDelegateTrackingEvent(TRACK_INVITATION_ACCEPTED, {TRACK_PUSH_PLAY});
    } else {
        CGame* game = GetGameIfCreated();
        const gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
        // With no game, an empty stack or another state on top, nothing is paused.
        if (top != nullptr && top->IsType(CGame::STATE_IN_GAME)) {
            if (CLevel* level = GetLevel()) {
                level->OpenPauseMenu();
            }
        }
    }
    // Cleared on both paths, and only after the accepting path has read the name, so a later
    // answer cannot reuse it.
    SetInvitationUserName("");
    UnlockFrameMutex();
}
