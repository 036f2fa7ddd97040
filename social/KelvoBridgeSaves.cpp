// The bridge's save-file copies: a file the page names is kept in Documents under its lower-cased
// plain name, and travels to and from the user's server-side store as a Base64 value.
#include "social/KelvoBridge.h"

#include "social/KelvoFiles.h"
#include "social/KelvoTransferTexts.h"

#include "bkf/DebugOutput.h"
#include "platform/app/WriteFileAtomically.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

bool KelvoBridge::SaveFile(const char* pageName, const std::vector<uint8_t>& bytes) {
    // Refused before anything is opened, so an empty upload cannot replace an existing save.
    if (bytes.empty()) {
        bkf::DebugPrintf("[KelvoState]SaveFile(), Error data!\n");
        return false;
    }
    const std::optional<std::string> name = kelvo::SaveFileName(pageName != nullptr ? pageName : "");
    // A refused name and a missing sandbox both end as an empty path, so the one test below covers
    // both.
    const std::string path = name ? DocumentsPath(name->c_str()) : std::string();
    const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::lock_guard<std::mutex> hold(s_documentsLock);
    if (path.empty() || !platform::app::WriteFileAtomically(path, contents, path + ".tmp")) {
        bkf::DebugPrintf("[KelvoState]SaveFile(), Error creating file %s \n", pageName != nullptr ? pageName : "");
        return false;
    }
    return true;
}

bool KelvoBridge::LoadFile(const char* pageName, std::vector<uint8_t>& bytes) const {
    const std::optional<std::string> name = kelvo::SaveFileName(pageName != nullptr ? pageName : "");
    std::string contents;
    std::lock_guard<std::mutex> hold(s_documentsLock);
    // The name is tested first because dereferencing an empty optional is undefined. On failure
    // the caller's bytes keep their old content.
    if (!name || !kelvo::ReadWholeFile(DocumentsPath(name->c_str()), contents)) {
        bkf::DebugPrintf("LoadFile(), Error creating file %s \n", pageName != nullptr ? pageName : "");
        return false;
    }
    bytes.assign(contents.begin(), contents.end());
    return true;
}

bool KelvoBridge::UploadValue(std::string& value) const {
    std::vector<uint8_t> bytes;
    // requestedFileName has released m_lock by the time LoadFile takes the Documents lock, which
    // keeps the two from nesting.
    if (!LoadFile(requestedFileName().c_str(), bytes)) {
        return false;
    }
    value = kelvo::EncodeStoreValue(bytes);
    return true;
}

namespace {

// One keeper serves both builds' bridges, so it has a lock of its own rather than a bridge's
// m_lock.
std::mutex g_keeperLock;
KelvoBridge::DownloadedSaveKeeper g_keeper;

} // namespace

void KelvoBridge::SetDownloadedSaveKeeper(DownloadedSaveKeeper keeper) {
    std::lock_guard<std::mutex> hold(g_keeperLock);
    // An empty function uninstalls the keeper; downloads are then refused.
    g_keeper = std::move(keeper);
}

bool KelvoBridge::SaveDownloadedValue(std::string_view value) {
    std::vector<uint8_t> bytes;
    // A value that decodes to no bytes is refused like a malformed one, so the keeper is never
    // handed an empty save.
    if (!kelvo::DecodeStoreValue(value, bytes) || bytes.empty()) {
        bkf::Printf("[social] the downloaded save is refused: its value is no save data");
        return false;
    }
    const std::string requested = requestedFileName();
    const std::optional<std::string> name = kelvo::SaveFileName(requested);
    if (!name) {
        bkf::Printf("[social] the downloaded save is refused: %.64s is no plain file name", requested.c_str());
        return false;
    }
    DownloadedSaveKeeper keeper;
    {
        std::lock_guard<std::mutex> hold(g_keeperLock);
        // Copied under the lock and called after it is released, so a slow keeper blocks nobody
        // and may itself call SetDownloadedSaveKeeper without deadlocking.
        keeper = g_keeper;
    }
    if (!keeper) {
        bkf::Printf("[social] the downloaded save %s is refused: no save check is installed", name->c_str());
        return false;
    }
    // The view points into the local vector and is valid only during this call; a keeper that
    // needs the bytes later must copy them.
    return keeper(*name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
