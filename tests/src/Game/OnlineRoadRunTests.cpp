// The online road in the running program, as tools/bundle/online.input plays it against the online stand-in
// program: the login panel from the options screen, "bob" signed in, the online hub, its room list filled from the
// lobby and the first room joined. The program's road lines and the stand-in's request lines come in the same order,
// and the typed password is in no log line of either and in no file of the sandbox.

#include "tests/support/ProgramRun.h"
#include "tests/support/StandInProcess.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace onlineroadrun {
namespace {

// The password the script types.
constexpr const char* kTypedPassword = "Lk9vRiverStone";

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The texts of the list that are found in the log one after the other, each after the one before: the log's
// order of them, up to the first missing one.
std::vector<std::string> FoundInOrder(const std::string& log, const std::vector<std::string>& texts) {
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

TEST(OnlineRoadRunTest, BobSignsInThroughTheLoginPanelListsTheRoomsAndJoinsTheFirst) {
    const tests::TempSandbox run;
    // The logs stay out of the program's sandbox.
    const tests::TempSandbox work;
    ASSERT_TRUE(tools::SampleBundle(run.Root()).WriteAll());
    tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM,
                                  {"--sandbox", run.Root().string(), "--rooms", "3", "--seconds", "300"},
                                  work.Temp() / "standin.log");
    ASSERT_TRUE(standIn.WaitFor("online stand-in ready")) << standIn.Log();
    const tests::ProgramRun program = tests::RunProgram(
        VESK3_PROGRAM,
        // The default screen: the login panel places its fields for the device's screens, and the menu cards fill
        // its pixels.
        {"--sandbox", run.Root().string(), "--input", SAMPLE_ONLINE_INPUT, "--frames", "1200", "--virtual-time"},
        work.Temp() / "run.log");
    EXPECT_EQ(standIn.Stop(), 0);
    const std::string standInLog = standIn.Log();
    ASSERT_EQ(program.status, 0) << program.output;
    const std::string& log = program.output;
    for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
        EXPECT_EQ(log.find(report), std::string::npos) << log;
    }

    // The road's lines of the program, in order: the first room of the stand-in's three has the id 42.
    const std::vector<std::string> road{"[online] config ok\n", "[online] signed in\n", "[lobby] rooms 3\n",
                                        "[lobby] joined 42\n"};
    EXPECT_EQ(FoundInOrder(log, road), road) << log;
    // The requests behind them reached the stand-in in the same order.
    const std::vector<std::string> requests{
        "[stand-in] web config ok\n",  "[stand-in] web login ok\n", "[stand-in] web lobby server ok\n",
        "[stand-in] lobby open ok\n",  "[stand-in] lobby login ok\n", "[stand-in] lobby list ok, rooms 3\n",
        "[stand-in] lobby join ok\n"};
    EXPECT_EQ(FoundInOrder(standInLog, requests), requests) << standInLog;
    // The stand-in's room lines read: no room's settings were refused.
    EXPECT_EQ(log.find("room settings refused"), std::string::npos) << log;

    // The password is in no log line and in no file of the sandbox.
    EXPECT_EQ(log.find(kTypedPassword), std::string::npos) << log;
    EXPECT_EQ(standInLog.find(kTypedPassword), std::string::npos) << standInLog;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.Root())) {
        if (entry.is_regular_file()) {
            ++files;
            EXPECT_EQ(ReadText(entry.path()).find(kTypedPassword), std::string::npos) << entry.path();
        }
    }
    EXPECT_GT(files, 10);
}

} // namespace
} // namespace onlineroadrun
} // namespace gametest
