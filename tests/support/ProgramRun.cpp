/*
 * Spawns a program with its output sent to a file, watches that file while the program runs and
 * collects the exit status. The free functions and BackgroundProgram share one path: StartProgram
 * gives a pid, WaitForOutput may poll the file, WaitForExit reaps the child and ReadOutput takes
 * the final text. A pid of zero stands for a program that did not start and must not reach kill or
 * waitpid.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tests {

namespace {

// Waits for the child to end, at most the time-out; kills it after that.
int WaitForExit(pid_t pid) {
    // The descriptor turns readable when the child ends, which gives the wait a time-out that
    // waitpid lacks. It does not reap the child, so waitpid below still gets the status.
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor >= 0) {
        pollfd ended{descriptor, POLLIN, 0};
        const int ready = poll(&ended, 1, kProgramRunTimeoutMs);
        close(descriptor);
        if (ready <= 0) {
            kill(pid, SIGKILL);
        }
    }
    int status = 0;
    // An end by a signal, the SIGKILL above included, gives -1, while a program that calls exit(3)
    // gives 3.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string ReadOutput(const std::filesystem::path& outputFile) {
    std::ifstream output(outputFile, std::ios::binary);
    std::ostringstream text;
    // A missing or empty file inserts nothing and leaves the text empty.
    text << output.rdbuf();
    return std::move(text).str();
}

// Looks at the output every few milliseconds until it holds the text and the condition holds (true), the
// child has ended or the time-out has passed (false).
bool WaitForOutput(pid_t pid, const std::filesystem::path& outputFile, const std::string& text,
                   const std::function<bool()>& condition) {
    constexpr int kLookEveryMs = 5;
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool found = false;
    // Counts the pauses, not the time spent reading: 240000 ms at 5 ms a pause allows 48000 looks.
    for (int waitedMs = 0; !found && waitedMs < kProgramRunTimeoutMs; waitedMs += kLookEveryMs) {
        found = ReadOutput(outputFile).find(text) != std::string::npos && (!condition || condition());
        // Without a descriptor of the child the wait is only the pause between looks.
        pollfd ended{descriptor, POLLIN, 0};
        if (!found && poll(descriptor >= 0 ? &ended : nullptr, descriptor >= 0 ? 1 : 0, kLookEveryMs) > 0) {
            break;
        }
    }
    if (descriptor >= 0) {
        close(descriptor);
    }
    return found;
}

// Starts the program with its output going to the file and the "NAME=VALUE" entries added to this process's
// environment; 0 when it could not be started.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& outputFile, bool signalAtStart,
                   const std::vector<std::string>& environment = {}) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not change or move before the spawn.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The given entries come first: the C library's lookup takes the first entry of a name.
    std::vector<std::string> entries = environment;
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        envp.push_back(*entry);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error shares standard output's open file and so its offset, which keeps the two
    // from overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The blocked mask survives the exec, so a SIGTERM sent right after the spawn stays pending
    // until the program unblocks or collects it. Without the flag the mask would be ignored.
    if (signalAtStart) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        posix_spawnattr_setsigmask(&attributes, &blocked);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    }
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) {
        pid = 0;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& outputFile, bool signalAtStart,
                      const std::vector<std::string>& environment) {
    ProgramRun run;
    if (const pid_t pid = StartProgram(program, arguments, outputFile, signalAtStart, environment)) {
        if (signalAtStart) {
            kill(pid, SIGTERM);
        }
        run.status = WaitForExit(pid);
    }
    run.output = ReadOutput(outputFile);
    return run;
}

ProgramRun RunProgramUntilOutput(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::filesystem::path& outputFile, const std::string& text, int signal,
                                 const std::function<bool()>& condition) {
    ProgramRun run;
    if (const pid_t pid = StartProgram(program, arguments, outputFile, false)) {
        if (WaitForOutput(pid, outputFile, text, condition)) {
            const auto signalled = std::chrono::steady_clock::now();
            // The child has not been reaped yet, so the pid is still its own even if it has just
            // ended.
            kill(pid, signal);
            run.status = WaitForExit(pid);
            run.signalToExitMs = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled)
                    .count());
        } else {
            // No signal is sent here: the child has ended, or this wait gives it a further
            // time-out before the kill.
            run.status = WaitForExit(pid);
        }
    }
    run.output = ReadOutput(outputFile);
    return run;
}

BackgroundProgram::BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::filesystem::path& outputFile,
                                     const std::vector<std::string>& environment)
    : m_pid(StartProgram(program, arguments, outputFile, false, environment)), m_outputFile(outputFile) {}

BackgroundProgram::~BackgroundProgram() {
    Finish();
}

bool BackgroundProgram::WaitForOutput(const std::string& text) {
    // The qualified name is needed because this method hides the free function.
    return m_pid != 0 && !m_finished && tests::WaitForOutput(m_pid, m_outputFile, text, {});
}

ProgramRun BackgroundProgram::Stop() {
    // After Finish the pid may belong to another process, and kill with a pid of zero would signal
    // this process's own group.
    if (!m_finished && m_pid != 0) {
        kill(m_pid, SIGTERM);
    }
    return Finish();
}

ProgramRun BackgroundProgram::Finish() {
    // Only the first call waits and reads; later ones, the destructor's among them, answer the
    // stored run.
    if (!m_finished) {
        m_finished = true;
        if (m_pid != 0) {
            m_run.status = WaitForExit(m_pid);
        }
        m_run.output = ReadOutput(m_outputFile);
    }
    return m_run;
}

} // namespace tests
