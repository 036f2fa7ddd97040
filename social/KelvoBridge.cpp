#include "social/KelvoBridge.h"

#include "social/ProfileSeal.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/app/WriteFileAtomically.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr char kProfileFile[] = "profile.sav";
constexpr char kTrophyFile[] = "trophy.sav";
// The login record: this text with its zero, the flag byte, then the name and password fields.
constexpr char kProfileHeader[] = "_Kelvo_Profile_";
constexpr std::size_t kProfileHeaderBytes = sizeof(kProfileHeader);
constexpr std::size_t kProfileBytes = kProfileHeaderBytes + 1 + 2 * KelvoBridge::kLoginFieldBytes;
constexpr char kTrophyHeader[] = "_Trophy_Header_";
// Between passes the service loop waits this long unless it is stopped.
constexpr std::chrono::milliseconds kServicePause{20};

bool ReadWholeFile(const std::string& path, std::string& contents) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Copies the text into the field, cut at the field's size, zero-filled after its end.
void FillField(uint8_t (&field)[KelvoBridge::kLoginFieldBytes], const char* text) {
    std::memset(field, 0, sizeof(field));
    if (text != nullptr) {
        std::memcpy(field, text, strnlen(text, sizeof(field)));
    }
}

// Copies the field's text into the buffer: at most size - 1 bytes, the rest zeros.
void CopyOut(const uint8_t* field, char* buffer, std::size_t size) {
    std::memset(buffer, 0, size);
    const std::size_t length = strnlen(reinterpret_cast<const char*>(field), KelvoBridge::kLoginFieldBytes);
    std::memcpy(buffer, field, std::min(length, size - 1));
}

} // namespace

KelvoBridge::KelvoBridge(std::unique_ptr<kelvo::BKXPlayerUser> user) : m_user(std::move(user)) {}

std::string KelvoBridge::DocumentsPath(const char* name) {
    // Without a sandbox there is no Documents folder: the files are then missing, never written to "/".
    const std::string home = platform::app::NSHomeDirectory();
    return home.empty() ? std::string() : home + "/Documents/" + name;
}

void KelvoBridge::ServiceLoop() {
    m_runningLoops.fetch_add(1, std::memory_order_acq_rel);
    std::unique_lock<std::mutex> hold(m_lock);
    while (stopRequested.load(std::memory_order_acquire) == 0) {
        // The web jobs (trophy list, avatar and save-file transfers) are serviced here once the user
        // component speaks to the web service; until then the requests wait.
        m_wake.wait_for(hold, kServicePause, [this] { return stopRequested.load(std::memory_order_acquire) != 0; });
    }
    hold.unlock();
    m_runningLoops.fetch_sub(1, std::memory_order_acq_rel);
}

void KelvoBridge::RequestStop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        stopRequested.store(1, std::memory_order_release);
    }
    m_wake.notify_all();
}

void KelvoBridge::SetUserUid(const char* uid) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_userUid = uid != nullptr ? uid : "";
}

void KelvoBridge::SetUserId(const char* id) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_userId = id != nullptr ? id : "";
}

std::string KelvoBridge::userUid() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_userUid;
}

std::string KelvoBridge::userId() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_userId;
}

bool KelvoBridge::SaveUserInfo(bool stayLoggedIn, const char* name, const char* password) {
    uint8_t nameField[kLoginFieldBytes];
    uint8_t passwordField[kLoginFieldBytes];
    FillField(nameField, name);
    FillField(passwordField, stayLoggedIn ? password : nullptr);
    // The password never reaches the disk in the clear: no key, no save.
    if (stayLoggedIn && !kelvo::ProfileSeal::Apply(true, passwordField)) {
        bkf::DebugPrintf("SaveProfile(), Error   file %s \n", kProfileFile);
        return false;
    }
    std::string record(kProfileHeader, kProfileHeaderBytes);
    record += static_cast<char>(stayLoggedIn ? 1 : 0);
    record.append(reinterpret_cast<const char*>(nameField), sizeof(nameField));
    record.append(reinterpret_cast<const char*>(passwordField), sizeof(passwordField));

    std::lock_guard<std::mutex> hold(m_lock);
    const std::string path = DocumentsPath(kProfileFile);
    if (path.empty() || !platform::app::WriteFileAtomically(path, record, path + ".tmp")) {
        bkf::DebugPrintf("SaveProfile(), Error   file %s \n", kProfileFile);
        return false;
    }
    return true;
}

bool KelvoBridge::ReadUserInfo(char* name, std::size_t nameSize, char* password, std::size_t passwordSize) {
    if (name == nullptr || nameSize == 0 || password == nullptr || passwordSize == 0) {
        return false;
    }
    std::string record;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!ReadWholeFile(DocumentsPath(kProfileFile), record)) {
            bkf::DebugPrintf("LoadProfile(), File %s not found \n", kProfileFile);
            return false;
        }
    }
    if (record.size() < kProfileBytes || std::memcmp(record.data(), kProfileHeader, kProfileHeaderBytes) != 0) {
        bkf::DebugPrintf("LoadProfile(), File %s is not a login record \n", kProfileFile);
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.data()) + kProfileHeaderBytes;
    const bool stayLoggedIn = bytes[0] != 0;
    uint8_t passwordField[kLoginFieldBytes] = {};
    if (stayLoggedIn) {
        std::memcpy(passwordField, bytes + 1 + kLoginFieldBytes, kLoginFieldBytes);
        kelvo::ProfileSeal::Apply(false, passwordField);
    }
    CopyOut(bytes + 1, name, nameSize);
    CopyOut(passwordField, password, passwordSize);
    std::memset(passwordField, 0, sizeof(passwordField));
    return true;
}

bool KelvoBridge::NotifyTrophy(int32_t trophy) {
    if (trophy < 0 || trophy >= kTrophyCount) {
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    const std::string path = DocumentsPath(kTrophyFile);
    std::string record;
    if (!ReadWholeFile(path, record)) {
        bkf::DebugPrintf("[NotifyTrophy] No trophy profile, Create a new profile!\n");
        record.clear();
    } else if (record.size() != kTrophyRecordBytes ||
               std::memcmp(record.data(), kTrophyHeader, kTrophyHeaderBytes) != 0) {
        bkf::DebugPrintf("[NotifyTrophy] Header check failed! Clear ALL RECORD!\n");
        record.clear();
    }
    if (record.empty()) {
        record.assign(kTrophyRecordBytes, '\0');
        std::memcpy(record.data(), kTrophyHeader, kTrophyHeaderBytes);
        std::memset(record.data() + kTrophyHeaderBytes, 0xFF, 4);
    }
    record[kTrophyHeaderBytes + 4 + static_cast<std::size_t>(trophy)] = 1;
    if (path.empty() || !platform::app::WriteFileAtomically(path, record, path + ".tmp")) {
        bkf::DebugPrintf("SaveTrophyData(), Error creating file %s \n", kTrophyFile);
        return false;
    }
    return true;
}

void KelvoBridge::RequestTransfer(const char* fileName, std::atomic<bool>& flag) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_fileName.assign(fileName != nullptr ? fileName : "",
                          fileName != nullptr ? strnlen(fileName, kFileNameBytes - 1) : 0);
    }
    flag.store(true, std::memory_order_release);
    m_wake.notify_all();
}

void KelvoBridge::RequestUpload(const char* fileName) {
    RequestTransfer(fileName, m_uploadRequested);
}

void KelvoBridge::RequestDownload(const char* fileName) {
    RequestTransfer(fileName, m_downloadRequested);
}

std::string KelvoBridge::requestedFileName() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_fileName;
}

template <class User> std::mutex KelvoBuildBridge<User>::s_creation;
template <class User> std::atomic<KelvoBuildBridge<User>*> KelvoBuildBridge<User>::s_singleton{nullptr};

template <class User> KelvoBuildBridge<User>* KelvoBuildBridge<User>::Instance() {
    KelvoBuildBridge* bridge = s_singleton.load(std::memory_order_acquire);
    if (bridge == nullptr) {
        bkf::Printf("assert %s failed(%d) %s ", "0 != Singleton", 172, "social/KelvoBridge.h");
    }
    return bridge;
}

template <class User> KelvoBuildBridge<User>& KelvoBuildBridge<User>::Obtain() {
    if (KelvoBuildBridge* bridge = s_singleton.load(std::memory_order_acquire)) {
        return *bridge;
    }
    std::lock_guard<std::mutex> hold(s_creation);
    KelvoBuildBridge* bridge = s_singleton.load(std::memory_order_acquire);
    if (bridge == nullptr) {
        // Kept until the process ends: the manager thread and the game may reach it at any time.
        bridge = new KelvoBuildBridge();
        s_singleton.store(bridge, std::memory_order_release);
    }
    return *bridge;
}

template class KelvoBuildBridge<kelvo::BKXPlayerUser>;
template class KelvoBuildBridge<kelvo::BKXPlayerUserIPad>;
