#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tests {

// What a run of a program as a separate process left: its exit status and its output.
struct ProgramRun {
    int status = -1; // the exit status; -1 when the program did not end by itself (killed at the time-out)
    std::string output;
};

// How long a run may take before it is killed.
constexpr int kProgramRunTimeoutMs = 120000;

// Runs the program with the arguments; its standard output and error, interleaved, go to outputFile and
// come back in output. With signalAtStart, a SIGTERM waits for the program from its first instruction: it
// starts with the signal blocked and already sent, as a signal that arrives before the program has set
// anything up. The program gets this process's environment and the "NAME=VALUE" entries of environment.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& outputFile, bool signalAtStart = false,
                      const std::vector<std::string>& environment = {});

} // namespace tests
