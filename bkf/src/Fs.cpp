#include "bkf/Fs.h"

#include "bkf/Format.h"
#include "bkf/Globals.h"
#include "bkf/Text.h"

namespace bkf {

Fs::Fs() {
    GetGlobals()->fs = this;
}

Fs::~Fs() {
    if (GetGlobals()->fs == this) {
        GetGlobals()->fs = nullptr;
    }
}

void Fs::SetDataPath(const char* path) {
    if (path != nullptr) {
        Strcpy_s(m_dataPath, kPathSize, path);
    }
}

void Fs::SetSavePath(const char* path) {
    if (path == nullptr) {
        return;
    }
    Strcpy_s(m_savePath, kPathSize, path);
    const std::size_t length = Strlen(m_savePath);
    const bool endsWithSeparator = length > 0 && m_savePath[length - 1] == '/';
    Sprintf_s(m_privateDataPath, "%s%s__data__", m_savePath, endsWithSeparator || length == 0 ? "" : "/");
}

void Fs::SetTempPath(const char* path) {
    if (path != nullptr) {
        Strcpy_s(m_tempPath, kPathSize, path);
    }
}

} // namespace bkf
