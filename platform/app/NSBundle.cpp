#include "platform/app/NSBundle.h"

#include <filesystem>

namespace platform::app {

namespace {
std::string& SandboxRoot() {
    static std::string root;
    return root;
}
} // namespace

NSBundle& NSBundle::mainBundle() {
    static NSBundle bundle;
    return bundle;
}

void NSBundle::setSandboxDirectory(const std::string& root) {
    if (root.empty()) {
        SandboxRoot().clear();
        mainBundle().m_bundlePath.clear();
        return;
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(root, error).lexically_normal();
    std::string text = absolute.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    SandboxRoot() = text;
    mainBundle().m_bundlePath = text + "/" + kBundleName;
}

const std::string& NSBundle::sandboxDirectory() {
    return SandboxRoot();
}

std::string NSHomeDirectory() {
    return NSBundle::sandboxDirectory();
}

} // namespace platform::app
