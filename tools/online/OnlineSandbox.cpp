/*
 * Edits a settings file in three steps: ReadWholeFile gives its text, WithSettings sets the keys,
 * and WriteWholeFile puts the result back.
 */
#include "tools/online/OnlineSandbox.h"

#include <fstream>
#include <sstream>

namespace vesk::online {

std::string WithSettings(const std::string& settingsText, const std::vector<BundleSetting>& settings) {
    std::string text;
    std::istringstream lines(settingsText);
    std::string line;
    while (std::getline(lines, line)) {
        bool replaced = false;
        for (const BundleSetting& setting : settings) {
            // The colon belongs to the match, so the key "Port" does not remove a line "PortName:
            // 1".
            replaced = replaced || line.rfind(setting.key + ":", 0) == 0;
        }
        if (!replaced && !line.empty()) {
            text += line + "\n";
        }
    }
    for (const BundleSetting& setting : settings) {
        text += setting.key + ": " + setting.value + "\n";
    }
    return text;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    // A failure here is not checked at once; without the directory the stream cannot open, and the
    // flush below reports it.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The inner block closes the file before the rename. A reader of the final path therefore
        // does not meet a half-written file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) {
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace vesk::online
