// Two programs on one machine play a LAN match through the front end, over real UDP sockets on loopback: the host
// creates the game from the menus (tools/bundle/lan-host.input), the client, started once the host's session stands,
// finds it in the server list and joins it (tools/bundle/lan-join.input), shoots the host down, and again once the
// host has come back at the spawn point the host chose. Their logs' [mp] lines tell who hosts and joins from where,
// when the match starts, the shots, hits, kills, respawns, winner and scores. A peer of the test's own, on the same
// sockets, forges messages the host must refuse. In a co-op match (tools/bundle/coop-host.input, coop-join.input) the
// client shows the host's soldier where the host has it.

#include "Multiplayer/GameMpManager.h"

#include "tests/src/Game/ForeignLanHost.h"
#include "tests/src/Game/HandWorkedLanPeer.h"
#include "tests/src/Game/HostNameSearch.h"
#include "tests/src/Game/LanRelay.h"
#include "LanRunFixture.h"
#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/data/LanConfigWriter.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace lanmatchrun {
namespace {

using lanrun::EventLines;
using lanrun::LinesStarting;

// The frame ("@F") of the first [mp] line that starts with the text; -1 without one.
int FrameOf(const std::string& log, const std::string& text) {
    const std::regex line(R"(\[mp\] ([^\n]*) @(\d+)\n)");
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
        if ((*at)[1].str().rfind(text, 0) == 0) {
            return std::stoi((*at)[2].str());
        }
    }
    return -1;
}

// The pixels of the avatars' colour (the sample's first skin colour, violet, under the level's dim light: blue
// above red, red above green) in the middle third of the picture's width and outside it; the sky's blue-grey has
// as much green as red. The pixels of flat pure magenta, a texture gone missing, are counted apart.
struct SAvatarCount {
    int inside = 0;
    int outside = 0;
    int pureMagenta = 0;
};
SAvatarCount CountAvatarColour(const tests::PngPicture& picture) {
    SAvatarCount count;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int r = picture.At(x, y, 0);
            const int g = picture.At(x, y, 1);
            const int b = picture.At(x, y, 2);
            count.pureMagenta += r == 255 && g == 0 && b == 255 ? 1 : 0;
            if (b < 60 || b < r + 20 || r < g + 15) {
                continue;
            }
            const bool middle = x >= picture.width / 3 && x < 2 * picture.width / 3;
            ++(middle ? count.inside : count.outside);
        }
    }
    return count;
}

// The first line's capture of the pattern, or "" without one.
std::string Capture(const std::vector<std::string>& lines, const std::string& pattern) {
    const std::regex expression(pattern);
    for (const std::string& line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, expression)) {
            return match[1].str();
        }
    }
    return {};
}

class LanMatchRunTest : public lanrun::LanRunFixture {};

// Where the line stands in the log; lines.size() when it is not there.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST_F(LanMatchRunTest, TwoProgramsMeetThroughTheMenusTradeShotsAndAgreeOnTheKillAndTheWinner) {
    const auto began = std::chrono::steady_clock::now();
    // The host's picture in the level before the client joins; the client's once the match runs (about frame 1300,
    // later on a busy machine), before its first shot (its input waits for the match from frame 1590 and fires 60
    // frames after the wait).
    constexpr int kHostPictureFrame = 450;
    constexpr int kClientPictureFrame = 1600;
    // The client quits once the second kill has ended the match; the host plays on past its end (its input quits
    // at a distance to the match start; the frames are a bound).
    const tests::SampleRun& match = tests::FindSampleRun("lan");
    const int kHostFrames = match.Frames();
    const int kClientFrames = match.JoinFrames();
    const std::filesystem::path hostPicture = host.Temp() / "host.png";
    const std::filesystem::path clientPicture = client.Temp() / "client.png";
    // Another game's host answers the client's discovery too; the client also asks it straight.
    const ForeignLanHost foreign;
    ASSERT_NE(foreign.Port(), 0);
    const std::string foreignAddress = "127.0.0.1:" + std::to_string(foreign.Port());
    client.Write("Vesk3.app/lan.cfg", tools::LanConfigText(static_cast<uint16_t>(std::stoi(hostPort)),
                                                           {"127.255.255.255:" + hostPort, foreignAddress}));
    tests::BackgroundProgram hosting(VESK3_PROGRAM,
                                     Arguments(host, match.Input(), kHostFrames,
                                               hostPicture.string() + "@" + std::to_string(kHostPictureFrame)),
                                     host.Temp() / "host.log");
    ASSERT_TRUE(hosting.WaitForOutput("[mp] session host")) << hosting.Finish().output;
    // The repeat (below): a second match from fresh sandboxes on another port, played beside the first, as two
    // households on one network would. Its programs keep their own clocks, so it tells the same story. Its client
    // reaches its host through the test's relay, which keeps every datagram the two programs send each other.
    tests::TempSandbox secondHost;
    tests::TempSandbox secondClient;
    const uint16_t secondPort = tests::FreeUdpPort();
    const LanRelay relay(secondPort);
    ASSERT_NE(relay.Port(), 0);
    for (tests::TempSandbox* sandbox : {&secondHost, &secondClient}) {
        ASSERT_TRUE(tools::SampleBundle(sandbox->Root()).WriteAll());
        const std::string discovery = sandbox == &secondHost ? "127.255.255.255:" + std::to_string(secondPort)
                                                             : "127.0.0.1:" + std::to_string(relay.Port());
        sandbox->Write("Vesk3.app/lan.cfg", tools::LanConfigText(secondPort, {discovery}));
    }
    tests::BackgroundProgram secondHosting(VESK3_PROGRAM, Arguments(secondHost, match.Input(), kHostFrames),
                                           secondHost.Temp() / "host.log");
    ASSERT_TRUE(secondHosting.WaitForOutput("[mp] session host")) << secondHosting.Finish().output;
    tests::BackgroundProgram secondJoining(VESK3_PROGRAM,
                                           Arguments(secondClient, match.JoinInput(), kClientFrames),
                                           secondClient.Temp() / "client.log");
    const tests::ProgramRun joined =
        tests::RunProgram(VESK3_PROGRAM,
                          Arguments(client, match.JoinInput(), kClientFrames,
                                    clientPicture.string() + "@" + std::to_string(kClientPictureFrame)),
                          client.Temp() / "client.log");
    const tests::ProgramRun hosted = hosting.Finish();
    const auto wallMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    std::printf("[lan run] both programs in %lld ms of wall time\n", static_cast<long long>(wallMs));
    EXPECT_LT(wallMs, tests::kProgramRunTimeoutMs);
    ASSERT_EQ(hosted.status, 0) << hosted.output;
    ASSERT_EQ(joined.status, 0) << joined.output;

    // The foreign host was asked with our discovery and answered, and the client never took it for a game.
    const std::vector<std::vector<uint8_t>> asked = foreign.Received();
    ASSERT_FALSE(asked.empty()) << joined.output;
    EXPECT_EQ(asked.front(), ForeignLanHost::OurDiscovery());
    EXPECT_EQ(joined.output.find("Foreign"), std::string::npos) << joined.output;
    EXPECT_EQ(joined.output.find(foreignAddress), std::string::npos) << joined.output;

    const std::vector<std::string> hostLines = EventLines(hosted.output);
    const std::vector<std::string> clientLines = EventLines(joined.output);
    // Without the shots, the counts of positions sent and the positions, whose numbers follow each program's own
    // frames, each log tells the match in this order.
    const auto story = [](const std::vector<std::string>& lines) {
        std::vector<std::string> told;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(told), [](const std::string& line) {
            return line.rfind("fire ", 0) != 0 && line.rfind("positions ", 0) != 0 && line.rfind("position ", 0) != 0;
        });
        return told;
    };
    const std::vector<std::string> hostStory = story(hostLines);
    const std::vector<std::string> clientStory = story(clientLines);
    ASSERT_GE(hostStory.size(), 3u) << hosted.output;
    ASSERT_GE(clientStory.size(), 3u) << joined.output;
    EXPECT_EQ(hostStory[0], "session host port " + hostPort);
    const std::string clientPort = Capture(clientStory, R"(session client port (\d+))");
    ASSERT_FALSE(clientPort.empty()) << joined.output;
    EXPECT_NE(clientPort, "0");
    EXPECT_EQ(clientStory[0], "session client port " + clientPort);
    EXPECT_EQ(hostStory[1], "player 1 joined from 127.0.0.1:" + clientPort);
    EXPECT_EQ(clientStory[1], "player 0 joined from 127.0.0.1:" + hostPort);
    const std::string start = Capture(hostStory, R"(match start (\d+))");
    ASSERT_FALSE(start.empty()) << hosted.output;
    EXPECT_EQ(hostStory[2], "match start " + start);
    EXPECT_EQ(clientStory[2], "match start " + start) << "one start, at the same session time";
    EXPECT_EQ(LinesStarting(hostStory, "match start ").size(), 1u);
    EXPECT_EQ(LinesStarting(clientStory, "match start ").size(), 1u);

    // Each program's shots in the other's log: the host's pistol (player 0) and the client's (player 1).
    for (const char* shooter : {"fire 0 weapon 5101", "fire 1 weapon 5101"}) {
        EXPECT_FALSE(LinesStarting(hostLines, shooter).empty()) << shooter << "\n" << hosted.output;
        EXPECT_FALSE(LinesStarting(clientLines, shooter).empty()) << shooter << "\n" << joined.output;
    }
    // The host decides the client's hits on it: the pistol's 10 a shot, its health falling by them to 0 in each of
    // its two lives.
    const std::vector<std::string> hits = LinesStarting(hostStory, "hit ");
    ASSERT_EQ(hits.size(), 20u) << hosted.output;
    for (size_t shot = 0; shot < hits.size(); ++shot) {
        EXPECT_EQ(hits[shot], "hit 1->0 amount 10 health " + std::to_string(90 - 10 * static_cast<int>(shot % 10)))
            << shot;
    }
    // The client's log tells the amount of each hit it reported; the host applied those amounts, one for one (a
    // report still on its way when the host died may follow, and is not applied).
    const std::vector<std::string> reported = LinesStarting(clientStory, "hit ");
    ASSERT_GE(reported.size(), hits.size()) << joined.output;
    const std::string amount = R"(hit 1->0 amount (\d+) .*)";
    for (size_t shot = 0; shot < reported.size(); ++shot) {
        const std::string& applied = hits[std::min(shot, hits.size() - 1)];
        EXPECT_EQ(reported[shot], "hit 1->0 amount " + Capture({applied}, amount) + " reported") << shot;
    }
    // The same kills, first blood, respawn, winner and scores on both sides, in this order: the first kill and
    // first blood, the killed host back at a spawn point, the second kill that ends the match, each player's score.
    // The client's own start is a respawn the host answered (32, then 31): it stands where the host placed it.
    const std::string placement = R"(respawn \d+ at (\S+ \S+ \S+))";
    const std::string clientStartAt = Capture(LinesStarting(hostStory, "respawn 1 at "), placement);
    ASSERT_FALSE(clientStartAt.empty()) << hosted.output;
    EXPECT_EQ(LinesStarting(clientStory, "respawn 1 at "), std::vector<std::string>{"respawn 1 at " + clientStartAt})
        << joined.output;
    const std::vector<std::string> scores = {"score 0 kills 0 deaths 2 points 0", "score 1 kills 2 deaths 0 points "};
    std::vector<std::string> tails;
    for (const std::vector<std::string>* lines : {&hostStory, &clientStory}) {
        const std::vector<std::string> kills = LinesStarting(*lines, "kill ");
        ASSERT_EQ(kills, std::vector<std::string>(2, "kill 1->0 weapon 5101"));
        const size_t kill = IndexOf(*lines, "kill 1->0 weapon 5101");
        EXPECT_EQ(LinesStarting(*lines, "first blood ").size(), 1u);
        EXPECT_EQ(IndexOf(*lines, "first blood 1"), kill + 1);
        // The host's player, killed and held out of the match for five seconds, comes back once: the host's own
        // start is barred, the client's start clear once the client has backed away from it.
        const std::vector<std::string> respawns = LinesStarting(*lines, "respawn 0 at ");
        ASSERT_EQ(respawns.size(), 1u);
        EXPECT_EQ(respawns.front(), "respawn 0 at " + clientStartAt);
        const size_t respawn = IndexOf(*lines, respawns.front());
        EXPECT_GT(respawn, kill + 1);
        const size_t secondKill = static_cast<size_t>(
            std::find(lines->begin() + static_cast<std::ptrdiff_t>(kill) + 1, lines->end(), kills.back()) -
            lines->begin());
        EXPECT_GT(secondKill, respawn);
        ASSERT_LT(secondKill + 3, lines->size()) << (lines == &hostStory ? hosted.output : joined.output);
        EXPECT_EQ((*lines)[secondKill + 1], "match end winner 1");
        EXPECT_EQ((*lines)[secondKill + 2], scores[0]);
        EXPECT_EQ((*lines)[secondKill + 3].rfind(scores[1], 0), 0u) << (*lines)[secondKill + 3];
        tails.push_back((*lines)[secondKill + 3]);
    }
    // The winner's points: two kills and first blood, counted alike on both devices.
    ASSERT_EQ(tails.size(), 2u);
    EXPECT_EQ(tails[0], tails[1]);
    EXPECT_NE(tails[0], scores[1] + "0");
    // On the host each life's ten hits come before its kill, the second life's after the respawn.
    std::vector<size_t> hitAt;
    for (size_t line = 0; line < hostStory.size(); ++line) {
        if (hostStory[line].rfind("hit ", 0) == 0) {
            hitAt.push_back(line);
        }
    }
    ASSERT_EQ(hitAt.size(), 20u);
    const size_t firstKill = IndexOf(hostStory, "kill 1->0 weapon 5101");
    const size_t hostRespawn = IndexOf(hostStory, "respawn 0 at " + clientStartAt);
    EXPECT_GT(firstKill, hitAt[9]);
    EXPECT_LT(hostRespawn, hitAt[10]);
    EXPECT_GT(IndexOf(hostStory, "match end winner 1"), hitAt[19]);
    // No error line in either log.
    for (const tests::ProgramRun* run : {&hosted, &joined}) {
        EXPECT_EQ(run->output.find("error]"), std::string::npos) << run->output;
    }

    // The client, once it has applied the host's snapshot, says so once.
    const auto occurrences = [](const std::string& log, const std::string& text) {
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_EQ(occurrences(hosted.output, "MP_SnapshotDone: device "), 1u) << hosted.output;
    // The client sends its own positions, never more than one each 67 ms of its match time (15 a second); where
    // the host has the client's player at a time the client logged, it stands where the client recorded itself,
    // within the quantisation over the level's world box.
    const std::vector<std::string> clientRates = LinesStarting(clientLines, "positions of player 1 to the host: ");
    ASSERT_GE(clientRates.size(), 10u) << joined.output;
    for (const std::string& line : clientRates) {
        EXPECT_LE(std::stoi(Capture({line}, R"(.*: (\d+) in second .*)")), 15) << line;
    }
    const auto ownPositions = lanrun::StatesByTime(joined.output, "position 1", "sent");
    const auto hostsView = lanrun::StatesByTime(hosted.output, "position 1", "applied");
    int matched = 0;
    float worst = 0.0f;
    for (const auto& [time, at] : hostsView) {
        const auto own = ownPositions.find(time);
        if (own != ownPositions.end()) {
            ++matched;
            worst = std::max(worst, (own->second - at).getLength());
        }
    }
    EXPECT_GE(matched, 10) << hosted.output;
    EXPECT_LT(worst, 0.5f);

    // Seen: the client sees the host's violet avatar ahead, in the middle third and nowhere else; the host, alone
    // in the level, sees no violet at all. Neither picture holds flat pure magenta.
    const int hostJoined = FrameOf(hosted.output, "player 1 joined");
    EXPECT_LT(kHostPictureFrame, hostJoined) << "the host's picture must come before the client joins";
    const int clientStart = FrameOf(joined.output, "match start");
    const int clientFirstFire = FrameOf(joined.output, "fire 1 ");
    ASSERT_TRUE(clientStart < kClientPictureFrame && kClientPictureFrame < clientFirstFire)
        << "the client's picture at frame " << kClientPictureFrame << " must lie between its match start at frame "
        << clientStart << " and its first shot at frame " << clientFirstFire;
    const tests::PngPicture seen = tests::ReadPngPicture(clientPicture);
    ASSERT_FALSE(seen.rgba.empty()) << clientPicture;
    const SAvatarCount avatar = CountAvatarColour(seen);
    EXPECT_GE(avatar.inside, 200);
    EXPECT_EQ(avatar.outside, 0);
    EXPECT_EQ(avatar.pureMagenta, 0);
    const tests::PngPicture alone = tests::ReadPngPicture(hostPicture);
    ASSERT_FALSE(alone.rgba.empty()) << hostPicture;
    const SAvatarCount none = CountAvatarColour(alone);
    EXPECT_EQ(none.inside + none.outside, 0);
    EXPECT_EQ(none.pureMagenta, 0);

    // Repeat: the second match, from fresh sandboxes on another port, tells each program's story again, line for
    // line, once ports and session times are removed (frames are already gone), with the same winner.
    const auto untimed = [](const std::vector<std::string>& lines) {
        std::vector<std::string> plain;
        const std::regex numbers(R"((port |:|match start )\d+)");
        for (const std::string& line : lines) {
            plain.push_back(std::regex_replace(line, numbers, "$1N"));
        }
        return plain;
    };
    const tests::ProgramRun secondJoined = secondJoining.Finish();
    const tests::ProgramRun secondHosted = secondHosting.Finish();
    ASSERT_EQ(secondHosted.status, 0) << secondHosted.output;
    ASSERT_EQ(secondJoined.status, 0) << secondJoined.output;
    EXPECT_EQ(untimed(story(EventLines(secondHosted.output))), untimed(hostStory)) << secondHosted.output;
    EXPECT_EQ(untimed(story(EventLines(secondJoined.output))), untimed(clientStory)) << secondJoined.output;

    // The machine's name is in none of the datagrams the second match's programs sent each other (the game's details
    // and the join carry a name field), nor in what the first match's client asked the foreign host.
    const std::string machine = MachineHostName();
    ASSERT_FALSE(machine.empty());
    const std::string field = NameField(machine);
    std::vector<std::vector<uint8_t>> datagrams = relay.Datagrams();
    EXPECT_GE(datagrams.size(), 100u);
    datagrams.insert(datagrams.end(), asked.begin(), asked.end());
    const size_t naming = static_cast<size_t>(
        std::count_if(datagrams.begin(), datagrams.end(), [&field](const std::vector<uint8_t>& datagram) {
            const std::string_view bytes(reinterpret_cast<const char*>(datagram.data()), datagram.size());
            return bytes.find(field) != std::string_view::npos;
        }));
    EXPECT_EQ(naming, 0u) << "datagrams naming " << machine << " of " << datagrams.size();
    // The names both hosts heard are the clients' device names, not the machine's.
    for (const tests::ProgramRun* run : {&hosted, &secondHosted}) {
        EXPECT_NE(run->output.find(" has joined"), std::string::npos) << run->output;
        EXPECT_EQ(run->output.find(" - " + machine + " has joined"), std::string::npos) << run->output;
    }
}

// Where a log's NPCs stood at each time their commands left the host or replayed on a client, and what their
// animation played once those commands had played ("[mp] npc ID time T at X Y Z anim A"), by NPC id and time.
struct NpcAtTime {
    vantor::core::vector3df at;
    std::string animation;
};
std::map<std::pair<int, int>, NpcAtTime> NpcLines(const std::string& log) {
    std::map<std::pair<int, int>, NpcAtTime> lines;
    const std::regex line(R"(\[mp\] npc (\d+) time (-?\d+) at (\S+) (\S+) (\S+) anim (\S+) @\d+\n)");
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
        lines[{std::stoi((*at)[1].str()), std::stoi((*at)[2].str())}] = {
            vantor::core::vector3df(std::stof((*at)[3].str()), std::stof((*at)[4].str()), std::stof((*at)[5].str())),
            (*at)[6].str()};
    }
    return lines;
}

// The soldier's red suit in the client's view of the yard: below the match's score boxes and left of the level's
// round buttons (the interface's own red).
int CountSuitPixels(const tests::PngPicture& picture) {
    int count = 0;
    for (int y = picture.height * 3 / 16; y < picture.height * 5 / 6; ++y) {
        for (int x = picture.width / 9; x < picture.width * 7 / 9; ++x) {
            const int r = picture.At(x, y, 0);
            if (r > 60 && r > 2 * picture.At(x, y, 1) && r > 2 * picture.At(x, y, 2)) {
                ++count;
            }
        }
    }
    return count;
}

// A co-op match (mode 7) of two programs: the host opens its room from the host setup's CO-OP, the client joins it,
// the host starts the match, and both start together in the campaign level. The host's soldier is replayed on the
// client from the host's NPC commands: at every command time the client replays, its soldier stands within half a
// unit of where the host's stood when the commands left and plays the animation the host's played, while the
// host's soldier walks its way; the client, looking into the yard, sees it.
TEST_F(LanMatchRunTest, ACoopClientShowsTheHostsSoldierWhereTheHostHasIt) {
    const auto began = std::chrono::steady_clock::now();
    // The host's START lands at one of its taps once the client is in. On busy cores the client may join late and
    // the match start as late as about the client's frame 1500, so the client takes two pictures and the check
    // reads the first that comes at least 300 frames after its match start, when the replayed commands have played.
    const tests::SampleRun& match = tests::FindSampleRun("coop");
    const int kClientFrames = match.JoinFrames();
    constexpr int kClientPictureFrames[] = {1400, 1900};
    constexpr int kPictureAfterStart = 300;
    const auto clientPicture = [this](int frame) {
        return client.Temp() / ("client-" + std::to_string(frame) + ".png");
    };
    // The host plays on until the client has ended.
    tests::BackgroundProgram hosting(VESK3_PROGRAM, Arguments(host, match.Input(), match.Frames()),
                                     host.Temp() / "host.log");
    ASSERT_TRUE(hosting.WaitForOutput("[mp] session host")) << hosting.Finish().output;
    std::vector<std::string> clientArguments = Arguments(client, match.JoinInput(), kClientFrames);
    for (const int frame : kClientPictureFrames) {
        clientArguments.insert(clientArguments.end(),
                               {"--picture", clientPicture(frame).string() + "@" + std::to_string(frame)});
    }
    const tests::ProgramRun joined = tests::RunProgram(VESK3_PROGRAM, clientArguments, client.Temp() / "client.log");
    const tests::ProgramRun hosted = hosting.Stop();
    const auto wallMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    std::printf("[co-op run] both programs in %lld ms of wall time\n", static_cast<long long>(wallMs));
    EXPECT_LT(wallMs, tests::kProgramRunTimeoutMs);
    ASSERT_EQ(hosted.status, 0) << hosted.output;
    ASSERT_EQ(joined.status, 0) << joined.output;

    // The session and one start, at the same session time on both sides.
    const std::vector<std::string> hostLines = EventLines(hosted.output);
    const std::vector<std::string> clientLines = EventLines(joined.output);
    ASSERT_FALSE(hostLines.empty()) << hosted.output;
    ASSERT_FALSE(clientLines.empty()) << joined.output;
    EXPECT_EQ(hostLines[0], "session host port " + hostPort);
    const std::string clientPort = Capture(clientLines, R"(session client port (\d+))");
    ASSERT_FALSE(clientPort.empty()) << joined.output;
    EXPECT_EQ(clientLines[0], "session client port " + clientPort);
    EXPECT_LT(IndexOf(hostLines, "player 1 joined from 127.0.0.1:" + clientPort), hostLines.size()) << hosted.output;
    EXPECT_LT(IndexOf(clientLines, "player 0 joined from 127.0.0.1:" + hostPort), clientLines.size()) << joined.output;
    const std::string start = Capture(hostLines, R"(match start (\d+))");
    ASSERT_FALSE(start.empty()) << hosted.output;
    EXPECT_EQ(LinesStarting(hostLines, "match start ").size(), 1u);
    EXPECT_EQ(LinesStarting(clientLines, "match start "), std::vector<std::string>{"match start " + start})
        << joined.output;
    for (const tests::ProgramRun* run : {&hosted, &joined}) {
        EXPECT_EQ(run->output.find("error]"), std::string::npos) << run->output;
    }

    // Every command time the client replayed is one the host sent, in the NPC ids' range; there the two soldiers
    // stand within half a unit of each other, and over those times the host's soldier went on its way.
    const auto sent = NpcLines(hosted.output);
    const auto replayed = NpcLines(joined.output);
    ASSERT_GE(replayed.size(), 10u) << joined.output;
    float worst = 0.0f;
    for (const auto& [key, copy] : replayed) {
        EXPECT_GE(key.first, GameMpManager::kFirstNpcId);
        EXPECT_LE(key.first, GameMpManager::kLastNpcId);
        const auto there = sent.find(key);
        ASSERT_NE(there, sent.end()) << "npc " << key.first << " time " << key.second << " was never sent";
        worst = std::max(worst, (there->second.at - copy.at).getLength());
    }
    EXPECT_LT(worst, 0.5f);
    EXPECT_GT((sent.at(replayed.rbegin()->first).at - sent.at(replayed.begin()->first).at).getLength(), 1.0f)
        << "the host's soldier walked";

    // The animations: the states the host's soldier took before its first commands went out never travel, so the
    // copy starts in its own; from the first time both play the same, the copy plays at every later time what the
    // host's played, and over those times the host's soldier changed animation.
    auto inStep = replayed.begin();
    while (inStep != replayed.end() && inStep->second.animation != sent.at(inStep->first).animation) {
        ++inStep;
    }
    ASSERT_NE(inStep, replayed.end()) << "the client's soldier never played the host's animation";
    std::set<std::string> animations;
    for (auto at = inStep; at != replayed.end(); ++at) {
        const std::string& played = sent.at(at->first).animation;
        EXPECT_EQ(at->second.animation, played) << "npc " << at->first.first << " time " << at->first.second;
        animations.insert(played);
    }
    EXPECT_GE(animations.size(), 2u) << "the host's soldier played " << inStep->second.animation << " only";
    EXPECT_GE(std::distance(inStep, replayed.end()), 10) << "in step from time " << inStep->first.second;

    // Seen: in the match, the soldier's red suit stands in the client's view of the yard.
    const int clientStart = FrameOf(joined.output, "match start");
    ASSERT_GE(clientStart, 0) << joined.output;
    std::printf("[co-op run] the client's match started at its frame %d\n", clientStart);
    const int* pictureFrame = std::find_if(std::begin(kClientPictureFrames), std::end(kClientPictureFrames),
                                           [&](int frame) { return frame >= clientStart + kPictureAfterStart; });
    ASSERT_NE(pictureFrame, std::end(kClientPictureFrames))
        << "no client picture comes " << kPictureAfterStart << " frames after its match start at frame " << clientStart;
    const tests::PngPicture seen = tests::ReadPngPicture(clientPicture(*pictureFrame));
    ASSERT_FALSE(seen.rgba.empty()) << clientPicture(*pictureFrame);
    EXPECT_GE(CountSuitPixels(seen), 200) << "the client's picture at frame " << *pictureFrame;
}

// The host program against a peer that is no program: the test's own client of hand-worked datagrams
// (HandWorkedLanPeer) joins the host's game over real sockets, asks for the snapshot and so has a living player in
// the match, player 1, with the pistol (its weapon switch, 34). It forges, each message in its own datagram: a
// weapon switch naming the host's player (34), a run-over damage of -1 (155), a start-loading message cut short
// (16) and a datagram larger than the receive buffer (10241 bytes); then, as claims of its player, a crush without a
// mech (146), a run-over on foot (155), the host's player downed (44), and hits (109) with a weapon it does not
// hold, of 255 from the pistol's 10, 20 without a shot (24) of the pistol before them and 20 after as many shots,
// beyond the pistol's fire rate, each a second after the last (the refusals of one type take one line a second).
// The host refuses each with its own line, hurts nobody and downs nobody beyond what it takes (of the last burst,
// what the pistol's rate allows), and its match plays on: an honest shot and hit of the pistol's 10 counts, and the
// host's player fires on as its script says. (A hit from beyond the pistol's 200 units cannot be sent here: the
// level's world box, over which positions travel, is smaller than that.)
struct ForgedMessage {
    const char* what;
    std::vector<uint8_t> message;
    // The host's line for it.
    const char* line;
};

// A hit (109): target the host's player (0), the amount, kind 2 and direction sector 0 (20), body part 0, weapon.
std::vector<uint8_t> HitOnTheHost(uint8_t amount, uint8_t weaponHigh, uint8_t weaponLow) {
    return {109, 0, amount, 0x20, 0, 0, 0, 0, 0, 0, weaponHigh, weaponLow};
}

// A shot of the pistol by player 1 (24, variable: length 00 16, time 0, shooter 1, the origin in the middle of the
// level's box (80 00 each), direction fields 7F FF, the pistol's index 0 in the level's weapon types, no flags).
const std::vector<uint8_t> kPistolShot = {24,   0x00, 0x16, 0,    0,    0,    0,    1, 0x80, 0x00, 0x80,
                                          0x00, 0x80, 0x00, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0,  0};

// The shot, then the hit of the pistol's 10.
std::vector<uint8_t> HonestPistolHit() {
    std::vector<uint8_t> messages = kPistolShot;
    const std::vector<uint8_t> hit = HitOnTheHost(10, 0x13, 0xED);
    messages.insert(messages.end(), hit.begin(), hit.end());
    return messages;
}

// 20 hits of 1 from the pistol, after as many shots of it (or none).
std::vector<uint8_t> BurstOfHits(bool withShots) {
    std::vector<uint8_t> burst;
    for (int shot = 0; withShots && shot < 20; ++shot) {
        burst.insert(burst.end(), kPistolShot.begin(), kPistolShot.end());
    }
    for (int hit = 0; hit < 20; ++hit) {
        const std::vector<uint8_t> one = HitOnTheHost(1, 0x13, 0xED);
        burst.insert(burst.end(), one.begin(), one.end());
    }
    return burst;
}

const ForgedMessage kForgeries[] = {
    {"a weapon switch of the host's player", {34, 0, 0x00, 0x00, 0x13, 0xED},
     "message 34 (weapon switch) names player 0, not the sender's 1: refused"},
    {"a run-over of -1 (float BF800000, least significant byte first)", {155, 1, 0, 0x00, 0x00, 0x80, 0xBF},
     "[vehicle] message 155 refused: damage out of range"},
    {"a start-loading message cut short", {16, 1}, "Received incomplete message, type: 16"},
    {"a crush without a mech", {146, 0, 1},
     "[claim] message 146 (crush) from player 1 refused: the sender is in no mech"},
    {"a run-over of 10 (41200000) on foot", {155, 1, 0, 0x00, 0x00, 0x20, 0x41},
     "[claim] message 155 (vehicle impact damage) from player 1 refused: the sender drives no vehicle"},
    {"the host's player downed", {44, 0},
     "[claim] message 44 (player downed) from player 1 refused: names another player than the sender's"},
    {"a hit with weapon 23072 (00005A20), which it does not hold", HitOnTheHost(10, 0x5A, 0x20),
     "[claim] message 109 (player hit) from player 1 refused: a weapon the sender does not hold"},
    {"20 hits of 1 from the pistol without a shot", BurstOfHits(false),
     "[claim] message 109 (player hit) from player 1 refused: no shot of the weapon came before it"},
    {"20 shots of the pistol and 20 hits of 1 in one datagram", BurstOfHits(true),
     "[claim] message 109 (player hit) from player 1 refused: more hits than the weapon's fire rate allows"},
    {"a hit of 255 from the pistol", HitOnTheHost(255, 0x13, 0xED),
     "[claim] message 109 (player hit) from player 1 refused: more damage than the weapon deals"},
};
constexpr const char* kOversizeLine = "Comms: datagram of 10241 bytes dropped";

TEST_F(LanMatchRunTest, TheHostRefusesAForgingPeersMessagesOneLineEachAndPlaysOn) {
    const auto began = std::chrono::steady_clock::now();
    // A bound: the test stops the host once its match plays on after the forgeries.
    tests::BackgroundProgram hosting(VESK3_PROGRAM, Arguments(host, SAMPLE_LAN_HOST_INPUT, 3000),
                                     host.Temp() / "host.log");
    ASSERT_TRUE(hosting.WaitForOutput("[mp] session host")) << hosting.Finish().output;
    const auto hostLog = [&] {
        std::ifstream file(host.Temp() / "host.log");
        std::ostringstream text;
        text << file.rdbuf();
        return std::move(text).str();
    };
    const auto logged = [&](const std::string& text) { return hostLog().find(text) != std::string::npos; };
    HandWorkedLanPeer peer(static_cast<uint16_t>(std::stoi(hostPort)));
    ASSERT_TRUE(peer.PumpUntil([&] { return peer.Answered(); }, std::chrono::seconds(60),
                               [&] { peer.SendRaw(HandWorkedLanPeer::Discover()); }))
        << hostLog();
    peer.Send(HandWorkedLanPeer::JoinRequest("forger"), true);
    ASSERT_TRUE(peer.PumpUntil([&] { return peer.PlayerId() >= 0; })) << hostLog();
    ASSERT_EQ(peer.PlayerId(), 1);
    // The snapshot request (46); the snapshot applied (60); the pistol (34: player 1, weapon 5101, 000013ED).
    peer.Send({46}, true);
    ASSERT_TRUE(peer.PumpUntil([&] { return peer.SnapshotReceived(); })) << hostLog();
    peer.Send({60}, true);
    peer.Send({34, 1, 0x00, 0x00, 0x13, 0xED}, true);
    // Its player in the running match, the host's clock in hand.
    ASSERT_TRUE(peer.PumpUntil([&] { return logged("[mp] match start") && peer.HostTime() > 0; })) << hostLog();

    // Each forgery in its own datagram; a hit a second of the host's clock after the last, so that each refusal
    // of a hit has its own line.
    int32_t lastHit = -1;
    for (const ForgedMessage& forged : kForgeries) {
        SCOPED_TRACE(forged.what);
        if (std::string(forged.line).find("message 109 ") != std::string::npos) {
            if (lastHit >= 0) {
                ASSERT_TRUE(peer.PumpUntil([&] { return peer.HostTime() > lastHit + 1100; })) << hostLog();
            }
            lastHit = peer.HostTime();
        }
        peer.Send(forged.message, true);
        ASSERT_TRUE(peer.PumpUntil([&] { return logged(forged.line); })) << hostLog();
    }
    const int oversize = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(std::stoi(hostPort)));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::vector<uint8_t> datagram(10241, 7);
    EXPECT_EQ(sendto(oversize, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              10241);
    close(oversize);
    EXPECT_TRUE(peer.PumpUntil([&] { return logged(kOversizeLine); })) << hostLog();
    // The honest hit, past the second of the last: the host's health falls by the pistol's 10.
    ASSERT_TRUE(peer.PumpUntil([&] { return peer.HostTime() > lastHit + 1100; })) << hostLog();
    peer.Send(HonestPistolHit(), true);
    ASSERT_TRUE(peer.PumpUntil([&] { return logged("[mp] hit 1->0 amount 10 "); })) << hostLog();
    // The match plays on: the host's player fires as its script says once the match has started.
    EXPECT_TRUE(peer.PumpUntil([&] { return logged("[mp] fire 0 weapon 5101"); })) << hostLog();
    const tests::ProgramRun hosted = hosting.Stop();
    const auto wallMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    std::printf("[forging peer run] the host in %lld ms of wall time\n", static_cast<long long>(wallMs));
    ASSERT_EQ(hosted.status, 0) << hosted.output;

    const auto count = [&](const std::string& text) {
        size_t found = 0;
        for (size_t at = hosted.output.find(text); at != std::string::npos; at = hosted.output.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    for (const ForgedMessage& forged : kForgeries) {
        EXPECT_EQ(count(forged.line), 1u) << forged.what << "\n" << hosted.output;
    }
    EXPECT_EQ(count(kOversizeLine), 1u) << hosted.output;
    // Of the burst the hits the pistol's rate allows (one each 100 ms, and a quarter second for the network's
    // delay: 12), then the honest hit; nobody else is hurt, nobody killed or downed, no score changes.
    const std::vector<std::string> lines = EventLines(hosted.output);
    std::vector<std::string> expected;
    for (int hit = 1; hit <= 12; ++hit) {
        expected.push_back("hit 1->0 amount 1 health " + std::to_string(100 - hit));
    }
    expected.push_back("hit 1->0 amount 10 health 78");
    EXPECT_EQ(LinesStarting(lines, "hit "), expected) << hosted.output;
    for (const char* change : {"kill ", "death ", "first blood ", "respawn ", "score "}) {
        EXPECT_TRUE(LinesStarting(lines, change).empty()) << change << "\n" << hosted.output;
    }
    EXPECT_EQ(LinesStarting(lines, "player 1 left").size(), 0u) << hosted.output;
}

} // namespace
} // namespace lanmatchrun
} // namespace gametest
