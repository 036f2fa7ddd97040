#include "social/BKXPlayerUser.h"

#include "platform/app/NSBundle.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace kelvo {

namespace {

// The number after "PRX:" on its own line; 0 when there is none.
int32_t ReadGameId(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("PRX:", 0) == 0) {
            return static_cast<int32_t>(std::strtol(line.c_str() + 4, nullptr, 10));
        }
    }
    return 0;
}

} // namespace

BKXPlayerUser::BKXPlayerUser() {
    const std::string bundle = platform::app::NSBundle::mainBundle().bundlePath();
    if (!bundle.empty()) {
        m_gameId = ReadGameId(bundle + "/oconf.bar");
    }
}

} // namespace kelvo
