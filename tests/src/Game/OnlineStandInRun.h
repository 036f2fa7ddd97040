#pragma once

// A whole-program run against the online stand-in program: the sample bundle written into a fresh sandbox, the
// stand-in started for it with the given switches (it writes the sandbox's server settings; beforeTheProgram, when
// given, runs once they are written), the program run with
// the input script for that many frames under virtual time on the default screen (the menus' touch points are laid
// out for it), then the stand-in stopped. Its logs stay in a work folder outside the program's sandbox. No frame is
// drawn that no picture asked for in programOptions reads: the runs read their logs, and the default screen's
// menus cost tens of milliseconds a frame to rasterise under the sanitizers.

#include "tests/src/Game/OnlineRunSecrets.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandInProcess.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {

struct StandInRun {
    tests::ProgramRun program;
    std::string standInLog;
    int standInStatus = -1;
};

inline StandInRun RunAgainstOnlineStandIn(const tests::TempSandbox& run, const tests::TempSandbox& work,
                                          const std::string& input, int frames,
                                          const std::vector<std::string>& switches,
                                          const std::vector<std::string>& programOptions = {},
                                          const std::function<void()>& beforeTheProgram = {}) {
    StandInRun result;
    EXPECT_TRUE(tools::SampleBundle(run.Root()).WriteAll());
    std::vector<std::string> arguments{"--sandbox", run.Root().string(), "--seconds", "300"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM, arguments, work.Temp() / "standin.log");
    if (!standIn.WaitFor("online stand-in ready")) {
        ADD_FAILURE() << standIn.Log();
        return result;
    }
    if (beforeTheProgram) {
        beforeTheProgram();
    }
    std::vector<std::string> options{"--sandbox", run.Root().string(),    "--input",        input,
                                     "--frames",  std::to_string(frames), "--virtual-time", "--skip-unseen-frames"};
    options.insert(options.end(), programOptions.begin(), programOptions.end());
    result.program = tests::RunProgram(VESK3_PROGRAM, options, work.Temp() / "run.log");
    result.standInStatus = standIn.Stop();
    result.standInLog = standIn.Log();
    return result;
}

// The texts of the list that are found in the log one after the other, each after the one before: the log's order
// of them, up to the first missing one.
inline std::vector<std::string> TextsInOrder(const std::string& log, const std::vector<std::string>& texts) {
    std::vector<std::string> found;
    size_t from = 0;
    for (const std::string& text : texts) {
        const size_t at = log.find(text, from);
        if (at == std::string::npos) {
            break;
        }
        found.push_back(text);
        from = at + text.size();
    }
    return found;
}

inline size_t CountOf(const std::string& log, const std::string& text) {
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

// The steps of the input script before that frame, then the extra steps, written into the folder; the file's path.
inline std::string StepsBefore(const std::string& input, int frame, const tests::TempSandbox& folder,
                               const std::string& extraSteps = "", const std::string& name = "steps.input") {
    std::ifstream in(input);
    std::string steps;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0 && std::stoi(line) < frame) {
            steps += line + "\n";
        }
    }
    steps += extraSteps;
    const std::filesystem::path path = folder.Temp() / name;
    std::ofstream(path, std::ios::binary) << steps;
    return path.string();
}

// The log's lines that match the pattern, in order.
inline std::vector<std::string> Lines(const std::string& log, const std::string& pattern) {
    std::vector<std::string> lines;
    const std::regex wanted(pattern);
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, wanted)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The saved server configuration without its date line, with the stand-in's ports (picked per run) masked.
inline std::string SavedConfigurationWithoutDate(const std::filesystem::path& sandbox) {
    std::ifstream file(sandbox / "Documents" / "serverConfig.sav", std::ios::binary);
    std::string text;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("Date:", 0) != 0) {
            text += std::regex_replace(line, std::regex(R"(127\.0\.0\.1:\d+)"), "127.0.0.1:PORT") + "\n";
        }
    }
    return text;
}

// The run ended by itself with 0 and no sanitizer reported anything.
inline void ExpectCleanEnd(const tests::ProgramRun& program) {
    EXPECT_EQ(program.status, 0) << program.output;
    for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
        EXPECT_EQ(program.output.find(report), std::string::npos) << report << "\n" << program.output;
    }
}

} // namespace gametest
