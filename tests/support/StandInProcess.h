#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tests {

// A stand-in server program (tools/online) as a child of the test, its output in a file; stopped with SIGTERM
// when the test ends.
class StandInProcess {
public:
    StandInProcess(const std::string& program, const std::vector<std::string>& arguments,
                   std::filesystem::path logFile);
    ~StandInProcess();
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    // Waits up to a minute until the output holds the text (the stand-in's settings are written by then).
    bool WaitFor(const std::string& text) const;
    // Stops it and answers its exit status (-1 when it did not exit by itself).
    int Stop();
    std::string Log() const;

private:
    std::filesystem::path m_logFile;
    pid_t m_pid = -1;
    int m_status = -1;
};

} // namespace tests
