#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tests {

// A fresh sandbox folder for one test, as on the device: Vesk3.app/, Documents/ and temp/. Removed
// with everything in it when the test ends.
class TempSandbox {
public:
    TempSandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-sandbox-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_root = pattern;
            std::filesystem::create_directories(m_root / "Vesk3.app");
            std::filesystem::create_directories(m_root / "Documents");
            std::filesystem::create_directories(m_root / "temp");
        }
    }
    ~TempSandbox() {
        std::error_code ignored;
        if (!m_root.empty()) {
            std::filesystem::remove_all(m_root, ignored);
        }
    }
    TempSandbox(const TempSandbox&) = delete;
    TempSandbox& operator=(const TempSandbox&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Bundle() const { return m_root / "Vesk3.app"; }
    std::filesystem::path Documents() const { return m_root / "Documents"; }
    std::filesystem::path Temp() const { return m_root / "temp"; }

    // Writes the bytes to a file below the root (folders made as needed) and answers its path.
    std::filesystem::path Write(const std::string& relative, const std::string& content) const {
        const std::filesystem::path path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream file(m_root / relative, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return std::move(bytes).str();
    }

private:
    std::filesystem::path m_root;
};

} // namespace tests
