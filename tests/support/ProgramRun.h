#pragma once

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tests {

// What a run of a program as a separate process left: its exit status and its output.
struct ProgramRun {
    int status = -1; // the exit status; -1 when the program did not end by itself (killed at the time-out)
    std::string output;
    // For a run sent a signal once its output held a text: the milliseconds from the signal to the end; -1
    // when no signal was sent (the text never came).
    int signalToExitMs = -1;
};

// How long a run may take before it is killed: a few hundred frames of the sample level under the sanitizers on a
// loaded machine take two minutes and more.
constexpr int kProgramRunTimeoutMs = 240000;

// Runs the program with the arguments; its standard output and error, interleaved, go to outputFile and
// come back in output. With signalAtStart, a SIGTERM waits for the program from its first instruction: it
// starts with the signal blocked and already sent, as a signal that arrives before the program has set
// anything up. The program gets this process's environment and the "NAME=VALUE" entries of environment.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& outputFile, bool signalAtStart = false,
                      const std::vector<std::string>& environment = {});

// Runs the program as RunProgram does and sends it the signal (SIGTERM, or SIGKILL for a crash) as soon as its
// output holds the text and the condition, if any, holds (both are looked at every few milliseconds until
// the time-out).
ProgramRun RunProgramUntilOutput(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::filesystem::path& outputFile, const std::string& text, int signal = SIGTERM,
                                 const std::function<bool()>& condition = {});

// A program running beside the test, as a second program a first one talks to: started at once, its output
// looked at while it runs, and waited for (or killed at the time-out) on Finish or destruction.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& outputFile, const std::vector<std::string>& environment = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return m_pid != 0; }
    // True once the output holds the text; false when the program ended first or the time-out passed.
    bool WaitForOutput(const std::string& text);
    // Waits for the end (killing the program at the time-out) and answers the run.
    ProgramRun Finish();
    // Asks the program to end now, as the platform's terminate does (SIGTERM), then finishes as above.
    ProgramRun Stop();

private:
    int m_pid = 0;
    std::filesystem::path m_outputFile;
    bool m_finished = false;
    ProgramRun m_run;
};

} // namespace tests
