// The bridge's save-file copies: a file the page names is kept in Documents under its lower-cased
// plain name, and travels to and from the user's server-side store as a Base64 value.
#include "social/KelvoBridge.h"

#include "social/KelvoFiles.h"
#include "social/KelvoTransferTexts.h"

#include "bkf/DebugOutput.h"
#include "platform/app/WriteFileAtomically.h"

#include <string_view>

bool KelvoBridge::SaveFile(const char* pageName, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        bkf::DebugPrintf("[KelvoState]SaveFile(), Error data!\n");
        return false;
    }
    const std::optional<std::string> name = kelvo::SaveFileName(pageName != nullptr ? pageName : "");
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
    if (!name || !kelvo::ReadWholeFile(DocumentsPath(name->c_str()), contents)) {
        bkf::DebugPrintf("LoadFile(), Error creating file %s \n", pageName != nullptr ? pageName : "");
        return false;
    }
    bytes.assign(contents.begin(), contents.end());
    return true;
}

bool KelvoBridge::UploadValue(std::string& value) const {
    std::vector<uint8_t> bytes;
    if (!LoadFile(requestedFileName().c_str(), bytes)) {
        return false;
    }
    value = kelvo::EncodeStoreValue(bytes);
    return true;
}

bool KelvoBridge::SaveDownloadedValue(std::string_view value) {
    std::vector<uint8_t> bytes;
    if (!kelvo::DecodeStoreValue(value, bytes)) {
        bkf::DebugPrintf("[KelvoState]SaveFile(), Error data!\n");
        return false;
    }
    return SaveFile(requestedFileName().c_str(), bytes);
}
