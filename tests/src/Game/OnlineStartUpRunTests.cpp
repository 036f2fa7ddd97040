// The program's start-up against the online stand-in program: the stand-in writes the sandbox's server
// settings (its loopback ports and the CA it made), the program asks the web service for its configuration
// over verified TLS and logs it ready; with the stand-in showing an untrusted certificate nothing reaches
// the service and the run still ends cleanly.

#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace onlinestartuprun {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stand-in program as a child of the test, its output in a file; stopped (SIGTERM) when the test ends.
class StandInProcess {
public:
    StandInProcess(const std::filesystem::path& sandbox, const std::vector<std::string>& switches,
                   std::filesystem::path logFile)
        : m_logFile(std::move(logFile)) {
        std::vector<std::string> arguments = {ONLINE_STANDIN_PROGRAM, "--sandbox", sandbox.string(), "--seconds",
                                              "300"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~StandInProcess() { Stop(); }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    // Waits until the stand-in says it is ready (its settings are written by then).
    bool WaitReady() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            if (Log().find("online stand-in ready") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Stops it and answers its exit status.
    int Stop() {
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
    std::string Log() const { return ReadFile(m_logFile); }

private:
    std::filesystem::path m_logFile;
    pid_t m_pid = -1;
    int m_status = -1;
};

TEST(OnlineStartUpRunTest, TheStartUpAsksTheStandInForTheConfigurationOverVerifiedTlsOnly) {
    const struct {
        const char* name;
        std::vector<std::string> switches;
        bool trusted;
    } cases[] = {
        {"normal", {}, true},
        {"rogue certificate", {"--rogue-cert"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tests::TempSandbox sandbox;
        ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        StandInProcess standIn(sandbox.Root(), c.switches, sandbox.Temp() / "standin.log");
        ASSERT_TRUE(standIn.WaitReady()) << standIn.Log();
        const std::string settings = ReadFile(sandbox.Root() / "Vesk3.app" / "oconf.bar");
        EXPECT_NE(settings.find("ServerConfigHost: 127.0.0.1:"), std::string::npos) << settings;
        EXPECT_NE(settings.find("GAME_PARAM_COUNT: 3"), std::string::npos) << "the bundle's settings stay";

        const std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string(), "--frames", "150",
                                                    "--virtual-time"};
        const tests::ProgramRun program = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / "run.log");
        EXPECT_EQ(standIn.Stop(), 0);
        const std::string standInLog = standIn.Log();
        ASSERT_EQ(program.status, 0) << program.output;
        EXPECT_EQ(program.output.find("[online] config ok") != std::string::npos, c.trusted) << program.output;
        EXPECT_EQ(standInLog.find("[stand-in] web config ok") != std::string::npos, c.trusted) << standInLog;
        if (!c.trusted) {
            EXPECT_EQ(standInLog.find("[stand-in] web"), std::string::npos) << "TLS refused: " << standInLog;
        }
    }
}

} // namespace
} // namespace onlinestartuprun
} // namespace gametest
