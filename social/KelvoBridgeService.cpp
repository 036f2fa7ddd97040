// The bridge's service loop: it drives the social client's request in flight, starts the pending jobs
// one request at a time, and acts on the client's outcomes (trophy awards, the downloaded save, the
// controller's alerts).
#include "social/KelvoBridge.h"

#include "social/KelvoTransferTexts.h"
#include "social/KelvoUserRecords.h"
#include "social/TrophyList.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace {

// Between passes the loop waits this long unless it is stopped or given a job; while a request is in
// flight it looks again sooner, as the socket is polled without waiting.
constexpr std::chrono::milliseconds kIdlePause{20};
constexpr std::chrono::milliseconds kBusyPause{1};
// The store key the saves travel under.
constexpr const char* kSaveKey = "saveFile";
// The requests' own time-out runs on the program's clock, which stands while the transfer holds it: the hold
// ends after this much wall time at the latest, so a silent service still times out.
constexpr std::chrono::seconds kTransferHoldWallLimit{60};

} // namespace

void KelvoBridge::ServiceLoop() {
    m_runningLoops.fetch_add(1, std::memory_order_acq_rel);
    while (stopRequested.load(std::memory_order_acquire) == 0) {
        const bool busy = ServicePass();
        std::unique_lock<std::mutex> hold(m_lock);
        // A job that arrives while a request is in flight waits for the request: it wakes nobody early.
        m_wake.wait_for(hold, busy ? kBusyPause : kIdlePause, [this, busy] {
            return stopRequested.load(std::memory_order_acquire) != 0 ||
                   (!busy && (uploadAvatarPending.load(std::memory_order_acquire) != 0 ||
                              uploadTrophiesPending.load(std::memory_order_acquire) != 0 ||
                              m_uploadRequested.load(std::memory_order_acquire) ||
                              m_downloadRequested.load(std::memory_order_acquire)));
        });
    }
    m_runningLoops.fetch_sub(1, std::memory_order_acq_rel);
    std::lock_guard<std::mutex> hold(m_lock);
    m_transferHold.reset();
}

void KelvoBridge::EndTransferHoldWhenDone(bool inFlight, bool jobsCannotRun) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_transferHold) {
        return;
    }
    const bool jobsWaiting =
        m_uploadRequested.load(std::memory_order_acquire) || m_downloadRequested.load(std::memory_order_acquire);
    const bool done = jobsCannotRun || (!inFlight && !jobsWaiting);
    if (done || std::chrono::steady_clock::now() - m_transferHoldSince > kTransferHoldWallLimit) {
        m_transferHold.reset();
    }
}

std::atomic<int32_t> KelvoBridge::avatarPngLength{0};

void KelvoBridge::ReplaceImageBuffer(std::vector<uint8_t> png) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_imageBuffer = std::move(png);
}

std::vector<uint8_t> KelvoBridge::imageBuffer() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_imageBuffer;
}

void KelvoBridge::SetControllerRequests(std::function<void(const std::string&)> alert, std::function<void()> reloadPage,
                                        std::function<void()> convertAvatar) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_alert = std::move(alert);
    m_reloadPage = std::move(reloadPage);
    m_convertAvatar = std::move(convertAvatar);
}

void KelvoBridge::Alert(const std::string& text) {
    std::function<void(const std::string&)> alert;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        alert = m_alert;
    }
    bkf::DebugPrintf("[KelvoState] alert %s\n", text.c_str());
    if (alert) {
        alert(text);
    }
}

bool KelvoBridge::ServicePass() {
    std::unique_lock<std::mutex> pass(m_passLock, std::try_to_lock);
    if (!pass.owns_lock()) {
        return false;
    }
    m_user->Update();
    // Without a service address in the settings nothing could be sent: the jobs wait.
    if (m_user->IsBusy() || m_user->config().url.empty()) {
        EndTransferHoldWhenDone(m_user->IsBusy(), m_user->config().url.empty());
        return m_user->IsBusy();
    }
    // The page's user, handed over with its flag.
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_user->SetUser(m_userUid.c_str());
        m_user->SetUserId(m_userId.c_str());
    }
    if (uploadAvatarPending.exchange(0, std::memory_order_acq_rel) != 0) {
        std::function<void()> convert;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            convert = m_convertAvatar;
        }
        if (convert) {
            convert();
        }
        std::vector<uint8_t> picture;
        {
            // The shared length may come from the other build's chooser: never more than the buffer.
            std::lock_guard<std::mutex> hold(m_lock);
            const auto length = static_cast<std::size_t>(std::max(0, avatarPngLength.load(std::memory_order_acquire)));
            picture.assign(m_imageBuffer.begin(),
                           m_imageBuffer.begin() + static_cast<std::ptrdiff_t>(std::min(length, m_imageBuffer.size())));
        }
        m_user->sendUploadUserPhoto(kelvo::EncodePhoto(picture.data(), picture.size()));
    } else if (uploadTrophiesPending.exchange(0, std::memory_order_acq_rel) != 0) {
        bkf::DebugPrintf("upload trophy\n");
        m_user->sendGetGameTrophyList(-1);
    } else if (m_uploadRequested.exchange(false, std::memory_order_acq_rel)) {
        std::string value;
        if (UploadValue(value)) {
            m_user->sendSetUserStoreData(kSaveKey, value);
        } else {
            Alert("No file to upload");
        }
    } else if (m_downloadRequested.exchange(false, std::memory_order_acq_rel)) {
        m_user->sendGetUserStoreData(kSaveKey, userId());
    }
    EndTransferHoldWhenDone(m_user->IsBusy(), false);
    return m_user->IsBusy();
}

void KelvoBridge::OnNetworkError() {
    OnRequestFailure(0, -2);
}

void KelvoBridge::OnRequestTimeout(int function) {
    OnRequestFailure(function, 41);
}

void KelvoBridge::OnRequestSuccess(int function, const char* text, int length) {
    namespace records = kelvo::UserRecords;
    bkf::DebugPrintf("[KelvoState] OnRequestSuccess, fun_id = %d\n", function);
    const std::string_view reply(text != nullptr ? text : "",
                                 text != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0);
    switch (function) {
    case records::kGetUserStoreData:
        if (SaveDownloadedValue(m_user->storeData())) {
            Alert("Download done");
        }
        break;
    case records::kSetUserStoreData:
        Alert("UploadDone done");
        bkf::DebugPrintf("[FUNCTION_SET_USER_STORE_DATA]  OK!\n");
        break;
    case records::kUploadUserPhoto: {
        bkf::DebugPrintf("[KelvoStateUser] upload avatar OK!!!\n");
        std::function<void()> reload;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            reload = m_reloadPage;
        }
        if (reload) {
            reload();
        }
        break;
    }
    case records::kAwardTrophy:
        bkf::DebugPrintf("[FUNCTION_AWARD_TROPHY] OK!\n");
        break;
    case records::kGetGameTrophyList: {
        bkf::DebugPrintf("[KelvoStateLogin] Get current game all trophy list OK!\n");
        const std::vector<kelvo::TrophyInfo> list = kelvo::ParseTrophyList(reply);
        bkf::DebugPrintf("[KelvoStateLogin] trophy count %d!\n", static_cast<int>(list.size()));
        const int32_t userId = m_user->GetUserId();
        BindTrophyAccount(userId);
        kelvo::TrophyAwards awards;
        if (UploadTrophyData(list, userId, awards) >= 0) {
            bkf::DebugPrintf("sendAwardTrophy! \n");
            m_user->sendAwardTrophy(awards.ids);
        }
        break;
    }
    default:
        break;
    }
}

void KelvoBridge::OnRequestFailure(int function, int code) {
    namespace records = kelvo::UserRecords;
    if (function == records::kSetUserStoreData) {
        Alert("Upload failed failed");
    } else if (function == records::kGetUserStoreData) {
        Alert(code == 64 ? "No file to download" : "Download failed");
    }
}
