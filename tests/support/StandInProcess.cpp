/*
 * Runs a server program as a child process with its output going to a log file, which is also how
 * the test learns that the child is ready. The constructor starts it, WaitFor polls the log for a
 * text, and Stop ends and reaps it. A positive m_pid means there is a child still to be reaped.
 */
#include "tests/support/StandInProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace tests {

StandInProcess::StandInProcess(const std::string& program, const std::vector<std::string>& arguments,
                               std::filesystem::path logFile)
    : m_logFile(std::move(logFile)) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, so words must be complete before this and live until
    // the spawn.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Runs after the open above, so that stderr joins stdout in the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

StandInProcess::~StandInProcess() {
    Stop();
}

// Answers false at once when the spawn failed or Stop has run.
bool StandInProcess::WaitFor(const std::string& text) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
        if (Log().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Calling it again, as the destructor does, answers the remembered status without a signal.
int StandInProcess::Stop() {
    if (m_pid <= 0) {
        return m_status;
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_status;
}

std::string StandInProcess::Log() const {
    std::ifstream in(m_logFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace tests
