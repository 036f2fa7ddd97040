#pragma once

// The check every run against the online stand-in ends with: the password the scripts type, the web service's
// session token and the back end's access tokens are in no log and in no file of the sandbox in the clear.

#include "tests/src/Game/RunFramePixels.h"
#include "tools/online/StandInTokens.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace gametest {

// The password tools/bundle/online.input types.
inline constexpr const char* kOnlineRoadPassword = "Lk9vRiverStone42";

// The first secret the text holds in the clear, or an empty text.
inline std::string FirstSecretIn(std::string_view text) {
    for (const char* secret : {kOnlineRoadPassword, tools::online::kStandInWebToken}) {
        if (text.find(secret) != std::string_view::npos) {
            return secret;
        }
    }
    const std::string_view prefix = tools::online::kStandInBackEndTokenPrefix;
    for (size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
        const size_t digit = at + prefix.size();
        if (digit < text.size() && std::isdigit(static_cast<unsigned char>(text[digit])) != 0) {
            return std::string(text.substr(at, prefix.size() + 1));
        }
    }
    return {};
}

// Adds a failure for each log, and each file of the sandbox, that holds a secret in the clear; answers the number
// of files looked at.
inline size_t ExpectNoSecretInTheClear(std::initializer_list<std::string_view> logs,
                                       const std::filesystem::path& sandbox) {
    int index = 0;
    for (const std::string_view log : logs) {
        EXPECT_EQ(FirstSecretIn(log), "") << "log " << index << ":\n" << log;
        ++index;
    }
    const std::map<std::string, std::string> files = ReadFiles(sandbox);
    for (const auto& [path, bytes] : files) {
        EXPECT_EQ(FirstSecretIn(bytes), "") << path;
    }
    return files.size();
}

} // namespace gametest
