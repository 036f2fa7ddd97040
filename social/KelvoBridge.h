#pragma once

#include "social/BKXPlayerUser.h"
#include "social/LoginLimits.h"
#include "social/TrophyList.h"

#include "platform/app/VirtualClockHold.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The social feature's bridge between its views and the web service: the stored login
// ("profile.sav"), the earned trophies ("trophy.sav"), the save-file transfer requests and the
// service loop that the views' manager thread runs. One per build (KelvoStateKELVO on iPhone,
// KelvoStateKELVOIPAD on iPad), made once and kept until the process ends.
//
// Threads: the game thread and the main thread call the login and trophy operations, the manager
// thread runs ServiceLoop. Both builds' bridges keep their files in the one Documents folder, so the
// files are read and written under one lock that every bridge shares (s_documentsLock); the bridge's
// own state is under its lock, and the flags are atomic.
class KelvoBridge : public kelvo::BKXPlayerObserver {
public:
    // A buffer for the stored user name or password: the longest the game takes and its ending zero.
    static constexpr std::size_t kLoginFieldBytes = kelvo::kLoginTextBufferBytes;
    static constexpr std::size_t kTrophyRecordBytes = 1024;
    static constexpr std::size_t kTrophyHeaderBytes = 15;
    // Trophy numbers 0 to kTrophyCount - 1 have a byte in the record.
    static constexpr int32_t kTrophyCount = static_cast<int32_t>(kTrophyRecordBytes - kTrophyHeaderBytes - 4);
    static constexpr std::size_t kFileNameBytes = 1024;
    // The photo bytes a new bridge holds until the avatar chooser gives it a picture.
    static constexpr std::size_t kInitialImageBytes = 16000;
    // The length of the PNG bytes the avatar chooser last made, one for both builds. The upload
    // sends at most the bytes the bridge's imageBuffer holds.
    static std::atomic<int32_t> avatarPngLength;

    ~KelvoBridge() override = default;
    KelvoBridge(const KelvoBridge&) = delete;
    KelvoBridge& operator=(const KelvoBridge&) = delete;

    // The service loop runs while this is 0.
    std::atomic<uint8_t> stopRequested{0};
    // Asks the service loop for one trophy-list upload, or one avatar upload.
    std::atomic<uint8_t> uploadTrophiesPending{0};
    std::atomic<uint8_t> uploadAvatarPending{0};

    // Runs on the calling thread until stopRequested is set. Each pass drives the request in flight
    // and, when none is, starts the next pending job: the avatar upload, the trophy list, the save
    // upload, the save download (a job waits while another request is in flight, and while the
    // settings name no service address). Between passes it
    // waits on the bridge's condition, briefly while a request is in flight.
    void ServiceLoop();
    // The avatar chooser's PNG bytes replace the photo the avatar upload sends (imageBuffer).
    void ReplaceImageBuffer(std::vector<uint8_t> png);
    std::vector<uint8_t> imageBuffer() const;
    // What the bridge asks the feature's controller to show or do (an alert text; "reloadPage"; the
    // chooser's picture made into imageBuffer before an avatar upload); the controller sets this, and
    // it is called on the service loop's thread.
    void SetControllerRequests(std::function<void(const std::string&)> alert, std::function<void()> reloadPage,
                               std::function<void()> convertAvatar = {});
    // Sets stopRequested and wakes the loop.
    void RequestStop();
    // How many service loops are running now.
    int runningLoops() const { return m_runningLoops.load(std::memory_order_acquire); }

    void SetUserUid(const char* uid);
    void SetUserId(const char* id);
    std::string userUid() const;
    std::string userId() const;

    // Writes the login record; the password is kept only when stayLoggedIn, and sealed. False (and a
    // log line) when the file cannot be written.
    bool SaveUserInfo(bool stayLoggedIn, const char* name, const char* password);
    // Reads the login record into the buffers (each zero-filled, at most size - 1 bytes copied, the
    // password only when it was kept). False with the buffers untouched when a buffer is missing or
    // of size 0, or no valid record exists.
    bool ReadUserInfo(char* name, std::size_t nameSize, char* password, std::size_t passwordSize);
    // Marks the trophy as earned in "trophy.sav". False for a number without room in the record or
    // a file that cannot be written.
    bool NotifyTrophy(int32_t trophy);
    // Makes the record's flags those of the user (the flags already earned are kept).
    bool BindTrophyAccount(int32_t userId);
    // The record's flags, when the record is whole and bound to the user.
    bool LoadTrophyFlags(int32_t userId, std::vector<uint8_t>& flags) const;
    // The trophies of the service's list the user has earned here, and their points; -1 (no awards)
    // when the record belongs to another account or nothing is earned.
    int32_t UploadTrophyData(const std::vector<kelvo::TrophyInfo>& list, int32_t userId,
                             kelvo::TrophyAwards& awards) const;

    // A save file named by the page, in Documents under its lower-cased plain name (SaveFileName):
    // refused (false, a log line) for another name, no bytes, or a file that cannot be written/read.
    bool SaveFile(const char* pageName, const std::vector<uint8_t>& bytes);
    bool LoadFile(const char* pageName, std::vector<uint8_t>& bytes) const;
    // The requested file as the store value to upload, and a downloaded store value handed to the
    // downloaded-save keeper under the requested file's plain name. False (a log line, nothing written)
    // for a value that is not Base64, a name that is no plain file name, no keeper, or a save the
    // keeper refuses.
    bool UploadValue(std::string& value) const;
    bool SaveDownloadedValue(std::string_view value);
    // Checks a downloaded save as a save read from the disk and replaces the file as saves are
    // written; true when it was kept. The game installs it: the bridge cannot tell a save of the game.
    using DownloadedSaveKeeper = std::function<bool(const std::string& fileName, std::string_view bytes)>;
    static void SetDownloadedSaveKeeper(DownloadedSaveKeeper keeper);

    // Records the save file to move (at most 1023 bytes of the name) and raises the request flag;
    // the service loop does the transfer.
    void RequestUpload(const char* fileName);
    void RequestDownload(const char* fileName);
    bool uploadRequested() const { return m_uploadRequested.load(std::memory_order_acquire); }
    bool downloadRequested() const { return m_downloadRequested.load(std::memory_order_acquire); }
    std::string requestedFileName() const;

    const kelvo::BKXPlayerUser& user() const { return *m_user; }

    // The client's outcomes, heard on the service loop's thread.
    void OnNetworkError() override;
    void OnRequestTimeout(int function) override;
    void OnRequestSuccess(int function, const char* text, int length) override;
    void OnRequestFailure(int function, int code) override;

protected:
    explicit KelvoBridge(std::unique_ptr<kelvo::BKXPlayerUser> user);

private:
    static std::string DocumentsPath(const char* name);
    // Writes "trophy.sav" whole; called under the Documents lock.
    bool WriteTrophyRecord(const std::string& record);
    void RequestTransfer(const char* fileName, std::atomic<bool>& flag);
    // One pass of the service loop, on its thread, without the lock held; true while a request is in
    // flight. A loop that finds another one's pass under way skips its own.
    bool ServicePass();
    // Ends the virtual clock's hold once no transfer is on its way or waiting (or none can run: no service
    // address), or once it has lasted its wall-time limit.
    void EndTransferHoldWhenDone(bool inFlight, bool jobsCannotRun);
    void Alert(const std::string& text);

    // Held for every read and write of the Documents files, by whichever bridge; never taken with m_lock.
    static std::mutex s_documentsLock;

    std::unique_ptr<kelvo::BKXPlayerUser> m_user;
    mutable std::mutex m_lock;
    // Held for a service pass: the user component is driven by one loop at a time.
    std::mutex m_passLock;
    std::condition_variable m_wake;
    std::string m_userUid;
    std::string m_userId;
    std::string m_fileName;
    std::atomic<bool> m_uploadRequested{false};
    std::atomic<bool> m_downloadRequested{false};
    std::atomic<int> m_runningLoops{0};
    // While a transfer the page asked for is on its way, a run under virtual time waits for it; under m_lock.
    std::unique_ptr<platform::app::VirtualClockHold> m_transferHold;
    std::chrono::steady_clock::time_point m_transferHoldSince;
    std::vector<uint8_t> m_imageBuffer = std::vector<uint8_t>(kInitialImageBytes, 0);
    std::function<void(const std::string&)> m_alert;
    std::function<void()> m_reloadPage;
    std::function<void()> m_convertAvatar;
};

// One bridge per build: Obtain makes it once, under a lock, whichever thread asks first.
template <class User> class KelvoBuildBridge final : public KelvoBridge {
public:
    // The bridge, or null (with the platform's assert line) when none was made yet.
    static KelvoBuildBridge* Instance();
    // The bridge, made now when there is none.
    static KelvoBuildBridge& Obtain();

private:
    KelvoBuildBridge() : KelvoBridge(std::make_unique<User>()) {}

    static std::mutex s_creation;
    static std::atomic<KelvoBuildBridge*> s_singleton;
};

using KelvoStateKELVO = KelvoBuildBridge<kelvo::BKXPlayerUser>;
using KelvoStateKELVOIPAD = KelvoBuildBridge<kelvo::BKXPlayerUserIPad>;

extern template class KelvoBuildBridge<kelvo::BKXPlayerUser>;
extern template class KelvoBuildBridge<kelvo::BKXPlayerUserIPad>;
