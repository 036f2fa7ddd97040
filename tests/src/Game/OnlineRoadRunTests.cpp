// The online road in the running program, as tools/bundle/online.input plays it against the online stand-in
// program: the login panel from the options screen, "bob" signed in, the online hub, its room list filled from the
// lobby, the first room joined and its waiting room shown, where bob tells the lobby he is ready, while the sign-in
// also signs in to the back end. The lobby launches the room's match at a game server (a second program hosting the
// sample map's match), bob wins it, and its result goes to the back end's storage; back in the menus he signs in
// again and buys a coin pack in the hub's store; the same road in a fresh sandbox logs the same lines in the same
// order, and the next session in the first sandbox stores his next match and sends no telemetry package twice. The
// program's road lines and the stand-in's request lines come in the same order, every screen asked for is in the
// menus and every lobby request is served, and after every run the typed password and the services' tokens are in
// no log line of either and in no file of the sandbox. The room list as the player sees it: a row band for each of
// the stand-in's three rooms, and with no rooms the list's empty panel. An untrusted service ends the sign-in on its
// error screen.

#include "tests/src/Game/HostNameSearch.h"
#include "tests/src/Game/OnlineRunSecrets.h"
#include "tests/src/Game/OnlineStandInRun.h"
#include "tests/src/Game/RunFramePixels.h"
#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandInProcess.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/data/LanConfigWriter.h"
#include "tools/menus/SampleMainMenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace onlineroadrun {
namespace {

// The frame the room list shows the lobby's rooms at, before the script taps the first row.
constexpr int kRoomListFrame = 940;
// The frames of the whole road: the sign-in, the room, the launched match (its start comes ten seconds of the game
// server's time after bob is in, some 700 to 1100 frames after the join, later on a busy machine), then from the
// match's start on: bob's two volleys, the results from the second kill on (whose exchange stores the match) until
// they leave by themselves after 30 s, the second sign-in, the coin store's purchase and the way back to the main
// menu, about 4,300 frames from the start; the script's last step ends the run there, and the rest is room for a
// late start.
const int kRoadFrames = tests::FindSampleRun("online").Frames();
// The room table's panel inside its rim on the default screen (the menu picture's pixels times 2), its rows' height
// and the panel's empty background.
constexpr int kListLeft = 224;
constexpr int kListRight = 736;
constexpr int kListTop = 156;
constexpr int kListBottom = 376;
constexpr int kRowHeight = 72;
constexpr int kBackground[3] = {0x0C, 0x12, 0x24};

// The share of the box's pixels (x0, y0 to x1, y1) whose colour is off the list's empty background.
double OffBackgroundShare(const tests::PngPicture& picture, int x0, int y0, int x1, int y1) {
    int off = 0;
    int all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++all;
            bool differs = false;
            for (int channel = 0; channel < 3; ++channel) {
                differs = differs || std::abs(picture.At(x, y, channel) - kBackground[channel]) > 12;
            }
            off += differs ? 1 : 0;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(off) / all;
}

struct RoadRun {
    tests::ProgramRun program;
    std::string standInLog;
    int standInStatus = -1;
};

// online.input for that many frames against a stand-in serving that many rooms (and given the fault switches), the
// room list's picture taken when the run reaches it.
RoadRun RunRoad(const tests::TempSandbox& run, const tests::TempSandbox& work, int rooms, int frames,
                const std::vector<std::string>& switches = {}) {
    RoadRun road;
    EXPECT_TRUE(tools::SampleBundle(run.Root()).WriteAll());
    std::vector<std::string> arguments{"--sandbox",           run.Root().string(), "--rooms",
                                       std::to_string(rooms), "--seconds",         "300"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM, arguments, work.Temp() / "standin.log");
    if (!standIn.WaitFor("online stand-in ready")) {
        ADD_FAILURE() << standIn.Log();
        return road;
    }
    // The default screen: the login panel places its fields for the device's screens, and the menu cards fill its
    // pixels. Only the room list's frame is read, so no other is drawn.
    std::vector<std::string> options{"--sandbox", run.Root().string(),    "--input",        SAMPLE_ONLINE_INPUT,
                                     "--frames",  std::to_string(frames), "--virtual-time", "--skip-unseen-frames"};
    if (frames > kRoomListFrame) {
        options.insert(options.end(),
                       {"--picture", (work.Temp() / "rooms.png").string() + "@" + std::to_string(kRoomListFrame)});
    }
    road.program = tests::RunProgram(VESK3_PROGRAM, options, work.Temp() / "run.log");
    road.standInStatus = standIn.Stop();
    road.standInLog = standIn.Log();
    return road;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The game server of a launched match: a second program from a sandbox of its own, whose lan.cfg has it host an
// online session (tools/bundle/game-server.input starts it from the host setup), as a dedicated game server does:
// it binds a port of its own, which the lobby stand-in then names to the room's players, and it decides every hit
// itself, its own player's too. It runs in virtual time on the default screen as the player's program does, so that
// both keep about the same pace: the match's start and the clocks' agreement go by each program's own frames.
class GameServerHost {
public:
    explicit GameServerHost(const tests::TempSandbox& sandbox) : m_log(sandbox.Temp() / "host.log") {
        EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        // Discovery stays on loopback, so the loopback interface is the program's local network.
        const uint16_t lanPort = tests::FreeUdpPort();
        sandbox.Write("Vesk3.app/lan.cfg",
                      tools::LanConfigText(lanPort, {"127.255.255.255:" + std::to_string(lanPort)}, true));
        m_program = std::make_unique<tests::BackgroundProgram>(
            VESK3_PROGRAM,
            std::vector<std::string>{"--sandbox", sandbox.Root().string(), "--input", SAMPLE_GAME_SERVER_INPUT,
                                     "--frames", "20000", "--virtual-time", "--skip-unseen-frames"},
            m_log);
        if (m_program->WaitForOutput("[mp] session host port ")) {
            std::ifstream file(m_log);
            const std::string output((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const size_t at = output.find("[mp] session host port ") + std::string("[mp] session host port ").size();
            m_port = static_cast<uint16_t>(std::atoi(output.c_str() + at));
        }
    }

    // The port the game server hosts on; 0 until it hosts.
    uint16_t Port() const { return m_port; }
    tests::ProgramRun Stop() { return m_program->Stop(); }

private:
    std::filesystem::path m_log;
    std::unique_ptr<tests::BackgroundProgram> m_program;
    uint16_t m_port = 0;
};

// The whole road against the stand-in, whose lobby launches the joined room's match at a game server of the run's
// own: bob signs in, lists the rooms, joins the first, the launch takes him into the match on that server, where he
// shoots the host's player down twice; the second kill ends the match, and its results store it at the back end.
// Back in the menus bob signs in again, buys a coin pack in the hub's store and returns to the main menu. The same
// road in a fresh sandbox logs the same lines, and the next session in the first sandbox stores the next match. No
// frame but the room list's is read, so neither program draws the others.
struct WonRoad {
    tests::ProgramRun program;
    tests::ProgramRun hosted;
    std::string standInLog;
    // Every request, lobby frame and tracking identity the stand-in got.
    std::string payloads;
    uint16_t gamePort = 0;
};

// The machine's name went nowhere along a road: in no request, lobby frame or tracking identity the stand-in got, and
// the game server heard the player join under the account's name.
void ExpectNoHostNameSent(const WonRoad& road) {
    const std::string host = MachineHostName();
    ASSERT_FALSE(host.empty());
    EXPECT_GT(road.payloads.size(), 1000u) << "the stand-in logged no payloads";
    const size_t at = FindNameAsValue(road.payloads, host);
    EXPECT_EQ(at, std::string::npos) << "the host name " << host << " in: "
                                     << road.payloads.substr(at < 200 ? 0 : at - 200, 400);
    EXPECT_NE(road.hosted.output.find(" - bob has joined"), std::string::npos) << road.hosted.output;
}

// One whole road of online.input in the sandbox, as a new session of the player: a game server and a stand-in of
// its own (the stand-in keeps the back end's storage in the sandbox between runs), the logs under the name in the
// work folder, the room list's picture when asked for.
WonRoad PlayWonRoad(const std::filesystem::path& sandbox, const std::filesystem::path& logs, const std::string& name,
                    bool picture, const std::string& input = tests::FindSampleRun("online").Input()) {
    WonRoad road;
    // The game server hosts first: the lobby names its port at the launch.
    const tests::TempSandbox hostBox;
    GameServerHost host(hostBox);
    road.gamePort = host.Port();
    if (road.gamePort == 0) {
        ADD_FAILURE() << host.Stop().output;
        return road;
    }
    const std::filesystem::path payloads = logs / (name + "-payloads.txt");
    tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM,
                                  {"--sandbox", sandbox.string(), "--rooms", "3", "--seconds", "600", "--game-server",
                                   std::to_string(road.gamePort), "--coin-store", "--payload-log", payloads.string()},
                                  logs / (name + "-standin.log"));
    if (!standIn.WaitFor("online stand-in ready")) {
        ADD_FAILURE() << standIn.Log();
        return road;
    }
    // The default screen: the login panel places its fields for the device's screens, and the menu cards fill its
    // pixels.
    std::vector<std::string> options{"--sandbox",      sandbox.string(), "--input", input,
                                     "--frames",       std::to_string(kRoadFrames), "--virtual-time",
                                     "--skip-unseen-frames"};
    if (picture) {
        options.insert(options.end(),
                       {"--picture", (logs / "rooms.png").string() + "@" + std::to_string(kRoomListFrame)});
    }
    road.program = tests::RunProgram(VESK3_PROGRAM, options, logs / (name + ".log"));
    road.hosted = host.Stop();
    EXPECT_EQ(standIn.Stop(), 0);
    road.standInLog = standIn.Log();
    road.payloads = ReadWholeFile(payloads);
    for (const std::string* output : {&road.program.output, &road.hosted.output}) {
        for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
            EXPECT_EQ(output->find(report), std::string::npos) << *output;
        }
        // No send to a device that is not there, least of all one a frame.
        EXPECT_LE(CountOf(*output, "to not connected device"), 1u) << *output;
    }
    return road;
}

// The first road's folder, kept for the cases after it (ctest runs them after the first, each a test of its own under
// its own time limit): its sandbox, its logs, the room list's picture and its saved configuration. In the folder
// the tests run in; the first case makes it anew.
std::filesystem::path FirstRoadFolder() { return std::filesystem::current_path() / "online-road-first"; }
std::filesystem::path FirstRoadSandbox() { return FirstRoadFolder() / "sandbox"; }
std::filesystem::path FirstRoadLogs() { return FirstRoadFolder() / "logs"; }
constexpr const char* kFirstRoadPlayed = "played";

// The road lines of a log: the sign-in's, the lobby's, the back end's and the store's purchase, which follow the
// script in one order (tracking's and the other threads' lines fall between them as their replies come).
std::vector<std::string> RoadLines(const std::string& log) {
    return Lines(log, R"(^\[(online|lobby|backend)\] |^\[store\] (buying|delivered) )");
}

// The ids of the telemetry packages tracking took, in the stand-in's log.
std::vector<std::string> PackagesTaken(const std::string& standInLog) {
    std::vector<std::string> ids;
    const std::string line = "[stand-in] tracking package ";
    for (size_t at = standInLog.find(line); at != std::string::npos; at = standInLog.find(line, at + 1)) {
        const size_t end = standInLog.find(' ', at + line.size());
        if (standInLog.compare(end, 4, " ok\n") == 0) {
            ids.push_back(standInLog.substr(at + line.size(), end - at - line.size()));
        }
    }
    return ids;
}

TEST(OnlineRoadRunTest, BobSignsInWinsALaunchedMatchStoresItBuysCoinsAndReturnsToTheTitle) {
    // The sandbox as on the device, the logs and the picture beside it, kept for the cases after this one.
    std::error_code ignored;
    std::filesystem::remove_all(FirstRoadFolder(), ignored);
    for (const char* folder : {"Vesk3.app", "Documents", "temp"}) {
        std::filesystem::create_directories(FirstRoadSandbox() / folder);
    }
    std::filesystem::create_directories(FirstRoadLogs());
    ASSERT_TRUE(tools::SampleBundle(FirstRoadSandbox()).WriteAll());
    const WonRoad first = PlayWonRoad(FirstRoadSandbox(), FirstRoadLogs(), "first", true);
    ASSERT_EQ(first.program.status, 0) << first.program.output;
    const std::string& log = first.program.output;
    const std::string& standInLog = first.standInLog;
    const tests::ProgramRun& hosted = first.hosted;
    const uint16_t gamePort = first.gamePort;

    // The road's lines of the program, in order: the first room of the stand-in's three has the id 42.
    const std::vector<std::string> road{"[online] config ok\n", "[online] signed in\n", "[lobby] rooms 3\n",
                                        "[lobby] joined 42\n", "[lobby] ready in 42\n"};
    EXPECT_EQ(TextsInOrder(log, road), road) << log;
    // The join brings the waiting room's screen in front (its card comes beside the ready's round trip).
    const std::vector<std::string> room{
        "[lobby] joined 42\n", "[menu] screen " + std::to_string(tools::kSampleWaitingRoomScreen) + " in front\n"};
    EXPECT_EQ(TextsInOrder(log, room), room) << log;
    // The requests behind them reached the stand-in in the same order, and the lobby launched the room's match.
    const std::vector<std::string> requests{
        "[stand-in] web config ok\n",
        "[stand-in] web login ok\n",
        "[stand-in] web lobby server ok\n",
        "[stand-in] lobby open ok\n",
        "[stand-in] lobby login ok\n",
        "[stand-in] lobby list ok, rooms 3\n",
        "[stand-in] lobby join ok\n",
        "[stand-in] lobby ready ok\n",
        "[stand-in] lobby launch 42, game server 127.0.0.1:" + std::to_string(gamePort) + "\n"};
    EXPECT_EQ(TextsInOrder(standInLog, requests), requests) << standInLog;
    // Every screen the program asked for is in the menus, and the stand-in served every lobby request.
    EXPECT_EQ(log.find("names no screen"), std::string::npos) << log;
    EXPECT_EQ(standInLog.find("not served"), std::string::npos) << standInLog;
    // The sign-in also signs "bob" in to the back end (its own threads, beside the lobby's requests): a token, the
    // account's authentication with it, and the sealed token verified.
    const std::vector<std::string> backEnd{"[stand-in] web login ok\n", "[stand-in] backend GET /authorize ok\n",
                                           "[stand-in] backend POST /kelvo%3Abob/authenticate ok\n",
                                           "[stand-in] backend GET /verify ok\n"};
    EXPECT_EQ(TextsInOrder(standInLog, backEnd), backEnd) << standInLog;
    // The stand-in's room lines read: no room's settings were refused.
    EXPECT_EQ(log.find("room settings refused"), std::string::npos) << log;
    // The launch in the player's log: the game server is asked and joined, its match loads and starts; the server
    // tells of the same player and the same start.
    const std::string server = "127.0.0.1:" + std::to_string(gamePort);
    const std::vector<std::string> launch{"[lobby] ready in 42\n",
                                          "Dedicated server ip 127.0.0.1, port " + std::to_string(gamePort) + "\n",
                                          "[mp] session client port ",
                                          "[online] match loading on the game server\n",
                                          "[mp] player 0 joined from " + server,
                                          "[mp] match start "};
    EXPECT_EQ(TextsInOrder(log, launch), launch) << log;
    const size_t start = log.find("[mp] match start ");
    ASSERT_NE(start, std::string::npos) << log;
    const std::string startLine = log.substr(start, log.find(" @", start) - start);
    const std::vector<std::string> hosting{"[mp] session host port " + std::to_string(gamePort),
                                           "[mp] player 1 joined from 127.0.0.1:", startLine};
    EXPECT_EQ(TextsInOrder(hosted.output, hosting), hosting) << hosted.output;
    EXPECT_EQ(log.find("[online] game server "), std::string::npos) << log;
    // The game server decides bob's hits on its own player: it kills it, the player comes back at a spawn point,
    // and the second kill ends the match with bob the winner, in both programs' logs; the results' exchange stores
    // the match.
    const std::vector<std::string> won{"[mp] match start ", "[mp] kill 1->0 ", "[mp] respawn 0 at ", "[mp] kill 1->0 ",
                                       "[mp] match end winner 1 "};
    EXPECT_EQ(TextsInOrder(log, won), won) << log;
    EXPECT_EQ(TextsInOrder(hosted.output, won), won) << hosted.output;
    const std::vector<std::string> stored{"[mp] match end winner 1 ", "[backend] match 0 stored\n"};
    EXPECT_EQ(TextsInOrder(log, stored), stored) << log;
    // The results leave for the main menu; bob signs in again from the options screen, and the hub's store sells
    // him the first coin pack once; the hub and the options screen lead back to the main menu.
    const std::vector<std::string> shopped{
        "[backend] match 0 stored\n",
        "[menu] screen " + std::to_string(tools::kSampleMainMenuScreen) + " in front\n",
        "[online] signed in\n",
        "[menu] screen " + std::to_string(tools::kSampleOnlineHubScreen) + " in front\n",
        "[menu] screen " + std::to_string(tools::kSampleStoreScreen) + " in front\n",
        "[store] delivered coins coins.100 100\n",
        "[menu] screen " + std::to_string(tools::kSampleOnlineHubScreen) + " in front\n",
        "[menu] screen " + std::to_string(tools::kSampleOptionsScreen) + " in front\n",
        "[menu] screen " + std::to_string(tools::kSampleMainMenuScreen) + " in front\n"};
    EXPECT_EQ(TextsInOrder(log, shopped), shopped) << log;
    EXPECT_EQ(log.find("[store] delivered coins ", log.find("[store] delivered coins ") + 1), std::string::npos)
        << log;
    // The program's online lines in the order of the road.
    const std::vector<std::string> lines{"[online] config ok\n",    "[online] signed in\n",
                                         "[lobby] rooms 3\n",       "[lobby] joined 42\n",
                                         "[backend] match 0 stored\n", "[store] delivered coins coins.100 100\n"};
    EXPECT_EQ(TextsInOrder(log, lines), lines) << log;
    // The whole road in the stand-in's order: the web sign-in, the lobby's, the room, the back end's sign-in (on
    // its own threads, after the web sign-in), the match written after the launch, and then the player's card,
    // statistics and profile.
    const std::vector<std::string> order{"[stand-in] web config ok\n",
                                         "[stand-in] web login ok\n",
                                         "[stand-in] web lobby server ok\n",
                                         "[stand-in] lobby login ok\n",
                                         "[stand-in] lobby list ok, rooms 3\n",
                                         "[stand-in] lobby join ok\n",
                                         "[stand-in] lobby launch 42",
                                         "[stand-in] backend POST /data/me/match_0 ok\n",
                                         "[stand-in] backend POST /data/kelvo%3Abob/key1_01 ok\n",
                                         "[stand-in] backend POST /data/kelvo%3Abob/key3_01 ok\n",
                                         "[stand-in] backend POST /data/me/key2_01 ok\n",
                                         "[stand-in] web login ok\n",
                                         "[stand-in] backend GET /data/kelvo%3Abob/key1_01 ok\n",
                                         "[stand-in] store transaction ok\n",
                                         "[stand-in] backend POST /data/me/key2_01 ok\n",
                                         "[stand-in] store end_transaction ok\n"};
    EXPECT_EQ(TextsInOrder(standInLog, order), order) << standInLog;
    const size_t signedIn = standInLog.find("[stand-in] backend POST /kelvo%3Abob/authenticate ok\n");
    EXPECT_LT(standInLog.find("[stand-in] web login ok\n"), signedIn);
    EXPECT_LT(signedIn, standInLog.find("[stand-in] backend POST /data/me/match_0 ok\n"));

    // The password and the tokens are in no log line and in no file of the sandbox; the machine's name was sent
    // nowhere.
    EXPECT_GT(ExpectNoSecretInTheClear({log, standInLog}, FirstRoadSandbox()), 10u);
    ExpectNoHostNameSent(first);

    // Each of the three rooms shows in a band of the list a row high (its name and players).
    const tests::PngPicture picture = tests::ReadPngPicture(FirstRoadLogs() / "rooms.png");
    ASSERT_EQ(picture.width, 960);
    for (int row = 0; row < 3; ++row) {
        const int top = kListTop + row * kRowHeight;
        EXPECT_GE(OffBackgroundShare(picture, kListLeft, top, kListRight, top + kRowHeight), 0.01) << "row " << row;
    }

    // What the cases after this one compare with: the saved configuration as it was after the road (the next
    // session saves it again), and the mark that the road was played whole.
    const std::string saved = SavedConfigurationWithoutDate(FirstRoadSandbox());
    EXPECT_FALSE(saved.empty());
    std::ofstream(FirstRoadLogs() / "serverConfig-without-date.txt", std::ios::binary) << saved;
    std::ofstream(FirstRoadFolder() / kFirstRoadPlayed) << "the first road was played\n";
}

// The first road's record, or a failure that names the case to run first.
bool FirstRoadPlayed() {
    if (std::filesystem::exists(FirstRoadFolder() / kFirstRoadPlayed)) {
        return true;
    }
    ADD_FAILURE() << "no first road in " << FirstRoadFolder()
                  << ": run OnlineRoadRunTest.BobSignsInWinsALaunchedMatchStoresItBuysCoinsAndReturnsToTheTitle first";
    return false;
}

// The same road in a fresh sandbox logs the same road lines in the same order as the first road and saves the same
// configuration apart from its date.
TEST(OnlineRoadRunTest, AFreshSandboxPlaysTheFirstRoadsLinesAndSavesItsConfiguration) {
    ASSERT_TRUE(FirstRoadPlayed());
    const tests::TempSandbox fresh;
    const tests::TempSandbox work;
    ASSERT_TRUE(tools::SampleBundle(fresh.Root()).WriteAll());
    const WonRoad again = PlayWonRoad(fresh.Root(), work.Temp(), "fresh", false);
    ASSERT_EQ(again.program.status, 0) << again.program.output;
    const std::vector<std::string> firstLines = RoadLines(ReadWholeFile(FirstRoadLogs() / "first.log"));
    EXPECT_FALSE(firstLines.empty());
    EXPECT_EQ(RoadLines(again.program.output), firstLines);
    EXPECT_EQ(SavedConfigurationWithoutDate(fresh.Root()),
              ReadWholeFile(FirstRoadLogs() / "serverConfig-without-date.txt"));
    ExpectNoSecretInTheClear({again.program.output, again.standInLog}, fresh.Root());
}

// The script without its steps that type the password, written into the work folder.
std::string WithoutTypedPassword(const std::string& input, const tests::TempSandbox& work) {
    std::ifstream in(input);
    std::string steps;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" type ") == std::string::npos || line.find(kOnlineRoadPassword) == std::string::npos) {
            steps += line + "\n";
        }
    }
    const std::filesystem::path path = work.Temp() / "remembered-password.input";
    std::ofstream(path, std::ios::binary) << steps;
    return path.string();
}

// The next session in the first road's sandbox: it signs in twice with the 16-character password the first session
// remembered, typing none; the back end still holds bob's card, so the next match is his
// second, and no telemetry package goes twice (the first run's match events, kept in Documents, go with the second's
// first send).
TEST(OnlineRoadRunTest, TheNextSessionStoresTheNextMatchAndSendsNoPackageTwice) {
    ASSERT_TRUE(FirstRoadPlayed());
    const tests::TempSandbox work;
    // The next session types no password: both its sign-ins take the one the first session's remembered.
    const std::string input = WithoutTypedPassword(tests::FindSampleRun("online").Input(), work);
    const WonRoad second = PlayWonRoad(FirstRoadSandbox(), work.Temp(), "second", false, input);
    ASSERT_EQ(second.program.status, 0) << second.program.output;
    // The first session typed the password's 16 characters; the next one signed in with all of them.
    EXPECT_NE(ReadWholeFile(FirstRoadLogs() / "first.log").find("[app] typed 16 characters\n"), std::string::npos);
    EXPECT_EQ(second.program.output.find("[app] typed 16 characters"), std::string::npos) << second.program.output;
    EXPECT_EQ(CountOf(second.program.output, "[online] signed in\n"), 2u) << second.program.output;
    EXPECT_NE(FindNameAsValue(second.payloads, kOnlineRoadPassword), std::string::npos) << second.payloads;
    EXPECT_NE(second.standInLog.find("[stand-in] backend storage kept, records "), std::string::npos)
        << second.standInLog;
    const std::vector<std::string> next{"[online] signed in\n", "[lobby] joined 42\n", "[backend] match 1 stored\n",
                                        "[store] delivered coins coins.100 100\n"};
    EXPECT_EQ(TextsInOrder(second.program.output, next), next) << second.program.output;
    EXPECT_EQ(second.program.output.find("[backend] match 0 stored"), std::string::npos) << second.program.output;
    EXPECT_NE(second.standInLog.find("[stand-in] backend POST /data/me/match_1 ok\n"), std::string::npos)
        << second.standInLog;
    std::vector<std::string> packages = PackagesTaken(ReadWholeFile(FirstRoadLogs() / "first-standin.log"));
    EXPECT_FALSE(packages.empty());
    const std::vector<std::string> later = PackagesTaken(second.standInLog);
    EXPECT_FALSE(later.empty()) << second.standInLog;
    packages.insert(packages.end(), later.begin(), later.end());
    for (size_t i = 0; i < packages.size(); ++i) {
        for (size_t j = i + 1; j < packages.size(); ++j) {
            EXPECT_NE(packages[i], packages[j]) << "package " << packages[i] << " taken twice";
        }
    }
    ExpectNoSecretInTheClear({second.program.output, second.standInLog}, FirstRoadSandbox());
    ExpectNoHostNameSent(second);
}

// With no room in the lobby the list is its empty panel, and nothing is joined.
TEST(OnlineRoadRunTest, AnEmptyLobbyLeavesTheRoomListsPanelEmpty) {
    const tests::TempSandbox run;
    const tests::TempSandbox work;
    const RoadRun road = RunRoad(run, work, 0, kRoomListFrame + 10);
    ASSERT_EQ(road.program.status, 0) << road.program.output;
    const std::string& log = road.program.output;
    EXPECT_NE(log.find("[lobby] rooms 0\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("[lobby] joined"), std::string::npos) << log;
    EXPECT_NE(road.standInLog.find("[stand-in] lobby list ok, rooms 0\n"), std::string::npos) << road.standInLog;
    ExpectNoSecretInTheClear({log, road.standInLog}, run.Root());
    const tests::PngPicture picture = tests::ReadPngPicture(work.Temp() / "rooms.png");
    ASSERT_EQ(picture.width, 960);
    EXPECT_LE(OffBackgroundShare(picture, kListLeft, kListTop, kListRight, kListBottom), 0.001);
}

// A web service whose certificate the program does not trust: TLS is refused before any request, the sign-in ends
// on its error screen, and neither the name nor the password reaches the stand-in.
TEST(OnlineRoadRunTest, AnUntrustedServiceEndsTheSignInOnItsErrorScreen) {
    const tests::TempSandbox run;
    const tests::TempSandbox work;
    const RoadRun road = RunRoad(run, work, 3, 620, {"--rogue-cert"});
    EXPECT_EQ(road.standInStatus, 0);
    ASSERT_EQ(road.program.status, 0) << road.program.output;
    const std::string& log = road.program.output;
    EXPECT_NE(log.find("[menu] screen " + std::to_string(tools::kSampleSignInErrorScreen) + " in front"),
              std::string::npos)
        << log;
    for (const char* success : {"[online] config ok", "[online] signed in", "[lobby] "}) {
        EXPECT_EQ(log.find(success), std::string::npos) << success << "\n" << log;
    }
    EXPECT_EQ(road.standInLog.find("[stand-in] web"), std::string::npos) << road.standInLog;
    ExpectNoSecretInTheClear({log, road.standInLog}, run.Root());
}

} // namespace
} // namespace onlineroadrun
} // namespace gametest
