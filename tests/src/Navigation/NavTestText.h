#pragma once

// Text helpers of the navigation tests: record bytes written as hex, and the log lines a call prints.
#include "bkf/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace navtext {

// "00 01 FF" -> the bytes.
inline std::string NavHexBytes(const char* hex) {
    std::string bytes;
    for (const char* at = hex; *at != '\0';) {
        if (*at == ' ') {
            ++at;
            continue;
        }
        bytes.push_back(static_cast<char>(std::stoi(std::string(at, 2), nullptr, 16)));
        at += 2;
    }
    return bytes;
}

// The log lines the call prints.
template <class F> std::string NavLogOf(F&& call) {
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    call();
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    return log;
}

} // namespace navtext
