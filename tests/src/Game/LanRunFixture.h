#pragma once

// What the whole-program runs of two programs over real UDP sockets on loopback share: two sandboxes with the
// sample bundle and a `lan.cfg` naming one free port, the inputs' touches scaled to a small screen, and the [mp]
// event lines of a log.

#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/data/LanConfigWriter.h"

#include "vantor/core/vector3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
namespace lanrun {

// The small menu screen (360 x 240 pixels) for the software rasteriser; the inputs' touches, in the default screen's
// points, are scaled to it.
inline constexpr const char* kScreen = "240x360@1";
inline constexpr double kScreenScale = 0.75;

// The [mp] lines of a log, in order, without their frames ("@F").
inline std::vector<std::string> EventLines(const std::string& log) {
    std::vector<std::string> lines;
    const std::regex line(R"(\[mp\] ([^\n]*) @\d+\n)");
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
        lines.push_back((*at)[1].str());
    }
    return lines;
}

// The lines that start with the prefix.
inline std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return found;
}

// A moving object's states a log shows as sent or applied ("[mp] SUBJECT sent|applied time T at X Y Z", SUBJECT
// such as "vehicle 0" or "mech 0"), by the sender's match time.
inline std::map<int, vantor::core::vector3df> StatesByTime(const std::string& log, const std::string& subject,
                                                           const std::string& how) {
    std::map<int, vantor::core::vector3df> states;
    const std::regex line(R"(\[mp\] )" + subject + " " + how + R"( time (-?\d+) at (\S+) (\S+) (\S+) @\d+\n)");
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
        states[std::stoi((*at)[1].str())] =
            vantor::core::vector3df(std::stof((*at)[2].str()), std::stof((*at)[3].str()), std::stof((*at)[4].str()));
    }
    return states;
}

// The log's error lines but the one of a level script stopped as the program ends (the host is ended while a
// trigger's script still waits).
inline std::vector<std::string> ErrorLinesButTheEnd(const std::string& log) {
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("error]") != std::string::npos && line.find("the program is ending") == std::string::npos) {
            errors.push_back(line);
        }
    }
    return errors;
}

class LanRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const uint16_t port = tests::FreeUdpPort();
        for (tests::TempSandbox* sandbox : {&host, &client}) {
            ASSERT_TRUE(tools::SampleBundle(sandbox->Root()).WriteAll());
            sandbox->Write("Vesk3.app/lan.cfg",
                           tools::LanConfigText(port, {"127.255.255.255:" + std::to_string(port)}));
        }
        hostPort = std::to_string(port);
    }

    // The input with its touches moved to the small screen's points, written into the sandbox.
    static std::filesystem::path ScaledInput(const tests::TempSandbox& sandbox, const std::string& input) {
        std::ifstream file(input);
        std::ostringstream scaled;
        std::string line;
        const std::regex touch(R"((\d+) (touch-\S+) (\d+) (\d+) (\d+))");
        while (std::getline(file, line)) {
            std::smatch match;
            if (!std::regex_match(line, match, touch)) {
                scaled << line << "\n";
                continue;
            }
            const auto at = [&](int group) { return std::lround(std::stod(match[group].str()) * kScreenScale); };
            scaled << match[1] << " " << match[2] << " " << match[3] << " " << at(4) << " " << at(5) << "\n";
        }
        const std::filesystem::path path = sandbox.Temp() / "scaled.input";
        std::ofstream(path) << scaled.str();
        return path;
    }

    static std::vector<std::string> Arguments(const tests::TempSandbox& sandbox, const std::string& input, int frames,
                                              const std::string& picture = {}) {
        // Only the frames a picture reads are drawn: the rest run, log and talk to the other program as ever.
        std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string(), "--screen", kScreen, "--input",
                                              ScaledInput(sandbox, input).string(), "--frames", std::to_string(frames),
                                              "--virtual-time", "--skip-unseen-frames"};
        if (!picture.empty()) {
            arguments.insert(arguments.end(), {"--picture", picture});
        }
        return arguments;
    }

    tests::TempSandbox host;
    tests::TempSandbox client;
    std::string hostPort;
};

} // namespace lanrun
} // namespace gametest
