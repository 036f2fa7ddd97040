/*
 * Holds what the views tell the social feature (the current user, the stored login, the save file
 * to move) and creates the single bridge of each build. User data and transfer requests are only
 * recorded here under m_lock; ServicePass, on the loop's thread, picks them up and talks to the
 * service. The login file goes through s_documentsLock instead, and the two locks are not held
 * together. Views reach the bridge through Obtain, which creates it, or Instance, which only looks
 * it up.
 */
#include "social/KelvoBridge.h"

#include "social/KelvoFiles.h"
#include "social/ProfileRecord.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/app/WriteFileAtomically.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr char kProfileFile[] = "profile.sav";

} // namespace

std::mutex KelvoBridge::s_documentsLock;

KelvoBridge::KelvoBridge(std::unique_ptr<kelvo::BKXPlayerUser> user) : m_user(std::move(user)) {
    m_user->SetObserver(this);
}

std::string KelvoBridge::DocumentsPath(const char* name) {
    // Without a sandbox there is no Documents folder: the files are then missing, never written to "/".
    const std::string home = platform::app::NSHomeDirectory();
    // The empty string tells callers there is no place to write; they test for it before calling
    // WriteFileAtomically.
    return home.empty() ? std::string() : home + "/Documents/" + name;
}

void KelvoBridge::RequestStop() {
    {
        // The flag is atomic, yet it is set under the lock: the loop tests it under m_lock before
        // sleeping, so the store cannot fall between that test and the wait and lose its wake-up.
        std::lock_guard<std::mutex> hold(m_lock);
        stopRequested.store(1, std::memory_order_release);
    }
    m_wake.notify_all();
}

void KelvoBridge::SetUserUid(const char* uid) {
    // The client is not told here. ServicePass hands the stored values over before it starts a
    // job, so a request already in flight keeps the user it began with.
    std::lock_guard<std::mutex> hold(m_lock);
    m_userUid = uid != nullptr ? uid : "";
}

void KelvoBridge::SetUserId(const char* id) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_userId = id != nullptr ? id : "";
}

std::string KelvoBridge::userUid() const {
    // Returns a copy made under the lock, as another thread may reassign the string right after.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_userUid;
}

std::string KelvoBridge::userId() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_userId;
}

bool KelvoBridge::SaveUserInfo(bool stayLoggedIn, const char* name, const char* password) {
    // The password never reaches the disk in the clear: no key, no save.
    const std::string record = kelvo::ProfileRecord::Encode(stayLoggedIn, name, password);
    std::lock_guard<std::mutex> hold(s_documentsLock);
    const std::string path = DocumentsPath(kProfileFile);
    // Tested left to right, so an empty record or path ends here before any write and an existing
    // profile stays as it was.
    if (record.empty() || path.empty() || !platform::app::WriteFileAtomically(path, record, path + ".tmp")) {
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
        // The lock covers the read alone. SaveUserInfo below takes the same non-recursive mutex,
        // so holding it any longer would deadlock when an old record is rewritten.
        std::lock_guard<std::mutex> hold(s_documentsLock);
        if (!kelvo::ReadWholeFile(DocumentsPath(kProfileFile), record)) {
            bkf::DebugPrintf("LoadProfile(), File %s not found \n", kProfileFile);
            return false;
        }
    }
    // Decoding goes into local buffers first, which keeps the caller's buffers untouched when the
    // record is refused.
    char storedName[kLoginFieldBytes];
    char storedPassword[kLoginFieldBytes];
    bool firstLayout = false;
    if (!kelvo::ProfileRecord::Decode(record, storedName, sizeof(storedName), storedPassword, sizeof(storedPassword),
                                      &firstLayout)) {
        OPENSSL_cleanse(record.data(), record.size());
        bkf::DebugPrintf("LoadProfile(), File %s is not a login record \n", kProfileFile);
        return false;
    }
    // A record of the first layout (its password unauthenticated) is written anew in the current one.
    if (firstLayout) {
        // The byte after the header is taken as the stay-logged-in choice; the size test makes
        // sure it exists. A failed rewrite does not fail the read, and the next read tries again.
        const bool remember = record.size() > kelvo::ProfileRecord::kHeaderBytes &&
                              record[kelvo::ProfileRecord::kHeaderBytes] != 0 && storedPassword[0] != '\0';
        if (SaveUserInfo(remember, storedName, storedPassword)) {
            bkf::Printf("[social] the login record was sealed anew");
        }
    }
    OPENSSL_cleanse(record.data(), record.size());
    std::memset(name, 0, nameSize);
    std::memset(password, 0, passwordSize);
    // Copying at most size - 1 bytes into a zeroed buffer keeps the ending zero: a 10-character
    // name in an 8-byte buffer becomes 7 characters and a zero.
    std::memcpy(name, storedName, std::min(strnlen(storedName, sizeof(storedName)), nameSize - 1));
    std::memcpy(password, storedPassword, std::min(strnlen(storedPassword, sizeof(storedPassword)), passwordSize - 1));
    OPENSSL_cleanse(storedPassword, sizeof(storedPassword));
    return true;
}

void KelvoBridge::RequestTransfer(const char* fileName, std::atomic<bool>& flag) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_fileName.assign(fileName != nullptr ? fileName : "",
                          fileName != nullptr ? strnlen(fileName, kFileNameBytes - 1) : 0);
        // A running service loop will carry the transfer: the virtual clock waits for it. The flag is raised
        // under the lock, so a pass that ends meanwhile sees the job and keeps the hold.
        if (runningLoops() > 0 && !m_transferHold) {
            // Without a running loop there would be nobody to release the hold, so none is taken.
            // A second request keeps the existing hold and its start time, so repeated requests
            // cannot stretch the wall-time limit.
            m_transferHold = std::make_unique<platform::app::VirtualClockHold>();
            m_transferHoldSince = std::chrono::steady_clock::now();
        }
        // Raised after the name is stored, so the pass that takes the flag finds the name that
        // belongs to it.
        flag.store(true, std::memory_order_release);
    }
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
// Each User type gets its own lock and pointer, so the two builds' bridges stay separate.
template <class User> std::atomic<KelvoBuildBridge<User>*> KelvoBuildBridge<User>::s_singleton{nullptr};

template <class User> KelvoBuildBridge<User>* KelvoBuildBridge<User>::Instance() {
    KelvoBuildBridge* bridge = s_singleton.load(std::memory_order_acquire);
    if (bridge == nullptr) {
        // The assert line is only printed and execution goes on, so callers must handle null.
        bkf::Printf("assert %s failed(%d) %s ", "0 != Singleton", 172, "social/KelvoBridge.h");
    }
    return bridge;
}

template <class User> KelvoBuildBridge<User>& KelvoBuildBridge<User>::Obtain() {
    if (KelvoBuildBridge* bridge = s_singleton.load(std::memory_order_acquire)) {
        return *bridge;
    }
    std::lock_guard<std::mutex> hold(s_creation);
    // Looked up again under the lock, since another thread may have created the bridge after the
    // first look. The release store pairs with the acquire loads, so whoever sees the pointer sees
    // a fully built object.
    KelvoBuildBridge* bridge = s_singleton.load(std::memory_order_acquire);
    if (bridge == nullptr) {
        // Kept until the process ends: the manager thread and the game may reach it at any time.
        bridge = new KelvoBuildBridge();
        s_singleton.store(bridge, std::memory_order_release);
    }
    return *bridge;
}

// The member definitions are visible only here, so another build's User type needs its own line
// here.
template class KelvoBuildBridge<kelvo::BKXPlayerUser>;
template class KelvoBuildBridge<kelvo::BKXPlayerUserIPad>;
