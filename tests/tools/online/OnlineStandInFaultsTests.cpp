// The online stand-in program's fault switches, each spoken to as a client would: the web service over TLS
// with the CA it names, the lobby's frames, tracking's packages and the back end's configuration and sign-in.
// A switch acts on its own service alone, leaves one log line per request and never logs a secret.
#include "BKXPlayer/src/Online/String2Blob.h"
#include "tests/support/Eventually.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandInProcess.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Its own namespace: the suite's files share one unity build.
namespace standinfaults {
namespace {

constexpr const char* kPassword = "hunter22";

// A status of 0 means that no HTTP response arrived at all, which the store test uses to recognise
// an unanswered request.
struct Fetched {
    CURLcode code = CURLE_FAILED_INIT;
    long status = 0;
    std::string body;
};

// libcurl may deliver one body in several pieces, so each is appended by its length. Returning
// anything but the number of bytes received would make libcurl abort the transfer.
size_t KeepBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// One request with libcurl: HTTPS verified against the CA file when one is given; a POST when a body is.
Fetched Fetch(const std::string& url, const std::string& caFile, const std::string& postBody = {},
              long timeoutMs = 20000) {
    Fetched fetched;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
    // Limits the whole transfer, connecting included, so a silent service ends in a timeout error
    // instead of hanging the test.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Keeps libcurl from using signals for its timeouts inside the test process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    }
    // An empty body leaves the request a GET. libcurl does not copy the text, so postBody has to
    // live until the transfer is over, as it does here.
    if (!postBody.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.c_str());
    }
    fetched.code = curl_easy_perform(curl);
    // Must be read before the cleanup, which frees the handle; the value stays 0 when no response
    // came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
    curl_easy_cleanup(curl);
    return fetched;
}

// A setting's value from the sandbox's "oconf.bar".
std::string Setting(const tests::TempSandbox& sandbox, const std::string& key) {
    const std::string settings = sandbox.Read("Vesk3.app/oconf.bar");
    const size_t at = settings.find(key + ": ");
    if (at == std::string::npos) {
        return {};
    }
    // Skips the key and the two characters after it: for "PRX: 18154" at 0 the value starts at 5.
    // On a last line without a line break the count is larger than what is left, and substr stops
    // at the end of the text.
    const size_t from = at + key.size() + 2;
    return settings.substr(from, settings.find('\n', from) - from);
}

// The web service's URL for a record ("x|FUNCTION|..."), packed as the client packs it.
std::string WebUrl(const tests::TempSandbox& sandbox, const std::string& record) {
    // The host setting already carries its port, so none is added here.
    return "https://" + Setting(sandbox, "ServerConfigHost") + "/xp/service.php?b=" +
           String2Blob(reinterpret_cast<const uint8_t*>(record.data()), record.size(), kDefaultBlobAlphabet);
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int Connect(int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// What the lobby answers to one frame within the wait, and whether it closed the connection.
struct LobbyAnswer {
    std::string bytes;
    // Stays false when the wait simply ran out, and also when no connection could be made.
    bool closed = false;
};

// Collects bytes until the peer closes or the wait is over. It does not stop at the first whole
// frame, so anything sent after the expected answer is seen too, and an open connection costs the
// full wait.
LobbyAnswer AskLobby(int port, int type, int waitMs, const std::string& payload = {}) {
    LobbyAnswer answer;
    const int descriptor = Connect(port);
    if (descriptor < 0) {
        return answer;
    }
    const std::string frame = vesk::testing::LobbyStandIn::Frame(type, payload);
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which
    // would end the test program.
    send(descriptor, frame.data(), frame.size(), MSG_NOSIGNAL);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        // Waits in steps of 20 ms so that the deadline is checked often even when nothing arrives.
        pollfd entry{descriptor, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0) {
            continue;
        }
        const ssize_t got = recv(descriptor, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error such as a reset; both count as
        // closed.
        if (got <= 0) {
            answer.closed = true;
            break;
        }
        answer.bytes.append(buffer, static_cast<size_t>(got));
    }
    close(descriptor);
    return answer;
}

struct StandIn {
    tests::TempSandbox sandbox;
    std::unique_ptr<tests::StandInProcess> process;
    std::string ca;

    // The link settings ("links.cfg") the bundle holds before the stand-in starts, when not empty.
    explicit StandIn(std::vector<std::string> switches, const std::string& linkSettings = {}) {
        // The settings must exist before the program starts. The number is the one the web records
        // in these tests carry as well.
        sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\n");
        if (!linkSettings.empty()) {
            sandbox.Write("Vesk3.app/links.cfg", linkSettings);
        }
        // The time limit makes the program end by itself should a test never stop it.
        std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string(), "--seconds", "120"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        process =
            std::make_unique<tests::StandInProcess>(ONLINE_STANDIN_PROGRAM, arguments, sandbox.Temp() / "standin.log");
        ca = (sandbox.Root() / "Vesk3.app" / Setting(sandbox, "CAFilePath")).string();
    }
    bool Ready() {
        const bool ready = process->WaitFor("online stand-in ready");
        // Read again because the constructor's read may have come before the program wrote the
        // setting; only the path found here is fit for Fetch.
        ca = (sandbox.Root() / "Vesk3.app" / Setting(sandbox, "CAFilePath")).string();
        return ready;
    }
};

// Each case sends the same two requests, a configuration and a sign-in. Faults aimed at the lobby
// or at tracking are included to show that the web service still answers normally under them.
TEST(OnlineStandInFaultsTest, EachSwitchActsOnItsOwnServiceAndLogsEveryRequestWithoutSecrets) {
    // A sign-in record with the password in it, so that the search of the log at the end has
    // something to find.
    const std::string login = std::string("x|15|18154|1|0|bob|") + kPassword + "|";
    const struct {
        const char* name;
        // A --cut-after count without a service name also reaches the web service, as the first
        // cut case shows; a name before the colon limits the count to that service.
        std::vector<std::string> switches;
        // The configuration request's outcome: its reply's start, or "" for a failed transfer.
        const char* configReply;
        const char* configLog;
    } cases[] = {
        {"normal", {}, "f|1|r|s|XplayerURL|https://127.0.0.1:", "[stand-in] web config ok"},
        {"web cut first", {"--cut-after", "0"}, "", "[stand-in] web config cut"},
        {"web cut by its own count", {"--cut-after", "web:0"}, "", "[stand-in] web config cut"},
        {"web hostile", {"--hostile", "web"}, "f|1|r|s|1000000|9|9|", "[stand-in] web config hostile"},
        {"web silent", {"--silent", "web"}, "", "[stand-in] web function 1 unanswered"},
        // Faults of other services leave the web service whole.
        {"lobby hostile", {"--hostile", "lobby"}, "f|1|r|s|", "[stand-in] web config ok"},
        {"tracking cut", {"--cut-after", "tracking:0"}, "f|1|r|s|", "[stand-in] web config ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn standIn(c.switches);
        ASSERT_TRUE(standIn.Ready()) << standIn.process->Log();
        // rfind with position 0 looks only at the start of the text, so a result of 0 means
        // "starts with".
        for (const char* key : {"ServerConfigHost", "TrackingLiveHost", "YsoldeHost"}) {
            EXPECT_EQ(Setting(standIn.sandbox, key).rfind("127.0.0.1:", 0), 0u) << key << " on loopback only";
        }
        const bool silent = std::string(c.name) == "web silent";
        // Where no answer is expected the wait is only 1.5 s, since the test has to sit through
        // all of it.
        const Fetched config = Fetch(WebUrl(standIn.sandbox, "x|1|18154|"), standIn.ca, {}, silent ? 1500 : 20000);
        if (*c.configReply == '\0') {
            // A cut or silent service must show up as a failed transfer, not as a short but
            // successful reply.
            EXPECT_NE(config.code, CURLE_OK) << config.body;
        } else {
            EXPECT_EQ(config.code, CURLE_OK);
            EXPECT_EQ(config.body.rfind(c.configReply, 0), 0u) << config.body.substr(0, 80);
        }
        if (std::string(c.name) == "web hostile") {
            EXPECT_GE(config.body.size(), 200000u);
        }
        // The request after a cut one is answered again; a silent service answers none.
        const Fetched signIn = Fetch(WebUrl(standIn.sandbox, login), standIn.ca, {}, silent ? 1500 : 20000);
        // Only the transfer is judged here, not the reply's content.
        EXPECT_EQ(signIn.code == CURLE_OK, !silent);
        // Stopped before the log is read, so that the last lines are in it; 0 means that it ended
        // normally.
        EXPECT_EQ(standIn.process->Stop(), 0);
        const std::string log = standIn.process->Log();
        EXPECT_NE(log.find(c.configLog), std::string::npos) << log;
        EXPECT_EQ(log.find(kPassword), std::string::npos) << "no password in the log";
    }
}

TEST(OnlineStandInFaultsTest, TheLobbyAnswersWholeCutHostileOrNotAtAll) {
    const struct {
        const char* name;
        std::vector<std::string> switches;
        bool wholeFrame;
        bool closed;
        const char* logLine;
    } cases[] = {
        {"normal", {}, true, false, "[stand-in] lobby open ok"},
        {"cut", {"--cut-after", "lobby:0"}, false, true, "[stand-in] lobby open cut"},
        {"hostile", {"--hostile", "lobby"}, true, false, "[stand-in] lobby 1 hostile"},
        {"silent", {"--silent", "lobby"}, false, false, "[stand-in] lobby 1 unanswered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn standIn(c.switches);
        ASSERT_TRUE(standIn.Ready()) << standIn.process->Log();
        // The lobby's port comes from the web service's lobby-server answer (107).
        const Fetched server = Fetch(WebUrl(standIn.sandbox, "x|107|"), standIn.ca);
        // The port follows the last colon of the answer, and atoi stops at the first character
        // after the digits.
        const size_t colon = server.body.rfind(':');
        ASSERT_NE(colon, std::string::npos) << server.body;
        const int port = std::atoi(server.body.c_str() + colon + 1);
        // The cut case may wait 5 s because AskLobby returns as soon as the connection closes; the
        // others stay open and use up their 500 ms.
        const LobbyAnswer answer = AskLobby(port, 1, c.closed ? 5000 : 500);
        // Request 1 is answered by type 2 with an empty payload.
        const std::string whole = vesk::testing::LobbyStandIn::Frame(2);
        if (std::string(c.name) == "normal") {
            EXPECT_EQ(answer.bytes, whole);
        } else if (std::string(c.name) == "hostile") {
            ASSERT_GE(answer.bytes.size(), 2u);
            // The length is two bytes, high byte first, and does not count itself: 00 0A announces
            // 10 bytes, 12 in all. Without the unsigned casts a byte of 80 hex or more could turn
            // negative.
            const size_t length = static_cast<uint8_t>(answer.bytes[0]) << 8 | static_cast<uint8_t>(answer.bytes[1]);
            EXPECT_EQ(answer.bytes.size(), 2 + length) << "a whole frame";
            EXPECT_NE(answer.bytes.find("\xFF\xFF\xFF\xFF"), std::string::npos) << "a count and a length past it";
        } else {
            // Covers both the cut and the silent case; the closed flag checked below tells them
            // apart.
            EXPECT_LT(answer.bytes.size(), whole.size());
        }
        EXPECT_EQ(answer.closed, c.closed);
        EXPECT_EQ(standIn.process->Stop(), 0);
        EXPECT_NE(standIn.process->Log().find(c.logLine), std::string::npos) << standIn.process->Log();
    }
}

// The lobby's answers past its list: the join with the room's members (its host ready, the player joined), a join of
// a room not in the list or of a body shorter than its fields refused, the ready and the keep-alive; other
// requests are not served. Each answer is a whole frame: its length, 01 02, its type and the payload.
TEST(OnlineStandInFaultsTest, TheLobbyAnswersTheJoinTheReadyAndTheKeepAlive) {
    using namespace std::string_literals;
    // 01 02 and the answer type's three high bytes; the status (0 success, 1 refused) starts each payload.
    const std::string head = "\x01\x02\x00\x00\x00"s;
    // The literals need the s suffix, since a plain C string would end at its first zero byte.
    // Some are split in two because a hex escape takes in every hex digit after it: "\x02"
    // followed by "b2" in one literal would be read as a single escape.
    const struct {
        const char* name;
        int type;
        // A join holds the room id in four bytes (2A is 42, 2D is 45), one more byte and a
        // two-byte password length. In the third join that length is 5 while only the two bytes
        // "ab" follow.
        std::string payload;
        // An answer's type is its request's plus one: 15 gives 10 hex, 39 gives 28 hex, 9 gives 0A
        // hex. The short answers have length 10: five bytes of head, one of type and four of
        // status.
        std::string answer;
        const char* logLine;
    } cases[] = {
        // Length 55; status 0 and two player records, each name, second name, 32-bit status (3 ready, 2 joined),
        // player line and team byte (255, none).
        {"join of room 42", 15, "\x00\x00\x00\x2A\x00\x00\x00"s,
         "\x00\x37"s + head + "\x10"s + "\x00\x00\x00\x00\x00\x02"s + "\x00\x05host1\x00\x02h2"s +
             "\x00\x00\x00\x03"s + "\x00\x06"s + "1200|0" + "\xFF"s + "\x00\x03"s + "bob\x00\x02"s + "b2"s +
             "\x00\x00\x00\x02"s + "\x00\x03"s + "0|0" + "\xFF"s,
         "[stand-in] lobby join ok\n"},
        {"join of room 45", 15, "\x00\x00\x00\x2D\x00\x00\x00"s, "\x00\x0A"s + head + "\x10\x00\x00\x00\x01"s,
         "[stand-in] lobby join refused\n"},
        {"join whose password is longer than the body", 15, "\x00\x00\x00\x2A\x00\x00\x05"s + "ab"s,
         "\x00\x0A"s + head + "\x10\x00\x00\x00\x01"s, "[stand-in] lobby join refused\n"},
        {"ready", 39, "\x03"s, "\x00\x0A"s + head + "\x28\x00\x00\x00\x00"s, "[stand-in] lobby ready ok\n"},
        {"keep-alive", 9, "", "\x00\x0A"s + head + "\x0A\x00\x00\x00\x00"s, "[stand-in] lobby keep-alive ok\n"},
        {"unknown", 77, "", "", "[stand-in] lobby 77 not served\n"},
    };
    // One process serves all the cases, each over its own connection, so a refused or unknown
    // request must not spoil the ones after it.
    StandIn standIn({});
    ASSERT_TRUE(standIn.Ready()) << standIn.process->Log();
    const Fetched server = Fetch(WebUrl(standIn.sandbox, "x|107|"), standIn.ca);
    const int port = std::atoi(server.body.c_str() + server.body.rfind(':') + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LobbyAnswer answer = AskLobby(port, c.type, 500, c.payload);
        // Compares every byte received within the wait, so extra bytes after the right answer fail
        // as well. For the unknown request the expected answer is empty and the connection still
        // stays open.
        EXPECT_EQ(answer.bytes, c.answer);
        EXPECT_FALSE(answer.closed);
    }
    EXPECT_EQ(standIn.process->Stop(), 0);
    const std::string log = standIn.process->Log();
    for (const auto& c : cases) {
        // The expected lines include their line break, so nothing more may follow the outcome on
        // the same line.
        EXPECT_NE(log.find(c.logLine), std::string::npos) << c.name << "\n" << log;
    }
}

// With a game server named, the lobby launches the joined room's match two seconds after the player is ready, on
// the player's connection: the launch (44, no payload), then the game server (50: the address text, its port, a
// second port of 0 and the room id). A ready before any join launches nothing.
TEST(OnlineStandInFaultsTest, TheLobbyLaunchesTheJoinedRoomsMatchAtTheNamedGameServer) {
    using namespace std::string_literals;
    const std::string head = "\x01\x02\x00\x00\x00"s;
    const std::string readyOk = "\x00\x0A"s + head + "\x28\x00\x00\x00\x00"s;
    StandIn standIn({"--game-server", "4321"});
    ASSERT_TRUE(standIn.Ready()) << standIn.process->Log();
    const Fetched server = Fetch(WebUrl(standIn.sandbox, "x|107|"), standIn.ca);
    const int port = std::atoi(server.body.c_str() + server.body.rfind(':') + 1);
    // Waits 2.5 s, longer than the launch delay of two seconds, so a launch wrongly sent without a
    // joined room would appear among the bytes.
    EXPECT_EQ(AskLobby(port, 39, 2500, "\x03"s).bytes, readyOk) << "no room joined yet";

    // AskLobby closes its connection after each request, but the launch arrives on the player's
    // own, so the join and the ready share this one.
    const int connection = Connect(port);
    ASSERT_GE(connection, 0);
    // Works as AskLobby does but leaves the connection open, and returns all that arrives within
    // the wait.
    const auto ask = [&](int type, const std::string& payload, int waitMs) {
        const std::string frame = vesk::testing::LobbyStandIn::Frame(type, payload);
        send(connection, frame.data(), frame.size(), MSG_NOSIGNAL);
        std::string bytes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        char buffer[4096];
        while (std::chrono::steady_clock::now() < end) {
            pollfd entry{connection, POLLIN, 0};
            if (poll(&entry, 1, 20) > 0) {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    break;
                }
                bytes.append(buffer, static_cast<size_t>(got));
            }
        }
        return bytes;
    };
    // Joins room 43 (2B hex). Only the presence of an answer matters here; the bytes of a join are
    // checked in the test above.
    ASSERT_FALSE(ask(15, "\x00\x00\x00\x2B\x00\x00\x00"s, 500).empty());
    // The wait of 4 s covers the launch delay. After the ready's answer come a frame of length 6
    // with type 2C hex (44) and one of length 25 with type 32 hex (50): head and type 6, text
    // length 2, address 9, two ports 4, room id 4. The port 4321 is 10 E1 in hex.
    EXPECT_EQ(ask(39, "\x03"s, 4000), readyOk + "\x00\x06"s + head + "\x2C"s + "\x00\x19"s + head + "\x32"s +
                                          "\x00\x09"s + "127.0.0.1" + "\x10\xE1\x00\x00"s + "\x00\x00\x00\x2B"s);
    close(connection);
    EXPECT_EQ(standIn.process->Stop(), 0);
    const std::string log = standIn.process->Log();
    const size_t launch = log.find("[stand-in] lobby launch 43, game server 127.0.0.1:4321\n");
    EXPECT_NE(launch, std::string::npos) << log;
    // Searches on from just past the first launch, so one more launch after it would fail.
    EXPECT_EQ(log.find("[stand-in] lobby launch", launch + 1), std::string::npos) << log;
}

TEST(OnlineStandInFaultsTest, TrackingRefusesEveryOtherPackageOnlyWhenAsked) {
    for (const bool reject : {false, true}) {
        SCOPED_TRACE(reject ? "reject packages" : "normal");
        StandIn standIn(reject ? std::vector<std::string>{"--reject-packages"} : std::vector<std::string>{});
        ASSERT_TRUE(standIn.Ready()) << standIn.process->Log();
        // Tracking is spoken to over plain HTTP, so Fetch gets no CA file.
        const std::string url = "http://" + Setting(standIn.sandbox, "TrackingLiveHost") + "/";
        const Fetched first = Fetch(url, {}, R"({"pkg_id":"1","events":[]})");
        const Fetched second = Fetch(url, {}, R"({"pkg_id":"2","events":[]})");
        // The refusal is an HTTP status of 409, a complete reply rather than a broken transfer.
        EXPECT_EQ(first.status, reject ? 409 : 200);
        EXPECT_EQ(second.status, 200);
        EXPECT_EQ(standIn.process->Stop(), 0);
        const std::string log = standIn.process->Log();
        EXPECT_NE(log.find(reject ? "[stand-in] tracking package 1 refused" : "[stand-in] tracking package 1 ok"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("[stand-in] tracking package 2 ok"), std::string::npos) << log;
    }
}

// Signs in as a client would: asks the configuration service for the back end's address, then
// requests a token there with the password in the URL. The fault has to strike the second step
// while the first still works.
TEST(OnlineStandInFaultsTest, TheBackEndSignsInOverTlsAndItsFaultsKeepTokensAndPasswordsOutOfTheLog) {
    const struct {
        const char* name;
        // The count in backend:1 lets one request through whole, /config/game, and cuts the next,
        // /authorize; a count of 0 would already cut the configuration.
        std::vector<std::string> switches;
        bool answered;
        const char* logLine;
    } cases[] = {
        {"normal", {}, true, "[stand-in] backend GET /authorize ok"},
        {"hostile", {"--hostile", "backend"}, true, "[stand-in] backend GET /authorize ok hostile"},
        {"cut", {"--cut-after", "backend:1"}, false, "[stand-in] backend GET /authorize cut"},
        {"silent", {"--silent", "backend"}, false, "[stand-in] backend GET /authorize unanswered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn standIn(c.switches);
        ASSERT_TRUE(standIn.Ready()) << standIn.process->Log();
        // The configuration service names the other TLS services; it answers under every switch but a cut of its
        // own.
        const Fetched config =
            Fetch("https://" + Setting(standIn.sandbox, "YsoldeHost") + "/config/game", standIn.ca);
        ASSERT_EQ(config.status, 200) << config.body;
        // Takes the first https address in the reply, up to the quotation mark that closes it.
        const size_t from = config.body.find("https://");
        ASSERT_NE(from, std::string::npos) << config.body;
        const std::string base = config.body.substr(from, config.body.find('"', from) - from);
        // The password travels in the query, while the expected log line holds only the method and
        // the path.
        const Fetched token = Fetch(base + "/authorize?credential_type=xp&username=bob&password=" + kPassword,
                                    standIn.ca, {}, c.answered ? 20000 : 1500);
        EXPECT_EQ(token.code == CURLE_OK, c.answered) << token.body.substr(0, 80);
        if (std::string(c.name) == "hostile") {
            // A hostile answer still arrives as a complete transfer; its size is what sets it
            // apart.
            EXPECT_GE(token.body.size(), 100000u);
        } else if (c.answered) {
            EXPECT_EQ(token.body, "{\"access_token\":\"token-1\"}");
        }
        EXPECT_EQ(standIn.process->Stop(), 0);
        const std::string log = standIn.process->Log();
        EXPECT_NE(log.find("[stand-in] backend GET /config/game ok"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
        // The token is a secret too, so it must not be logged when it is handed out.
        EXPECT_EQ(log.find("token-1"), std::string::npos) << log;
    }
}

TEST(OnlineStandInFaultsTest, TheStorePriceListIsServedWhereTheLinkSettingsSay) {
    StandIn standIn({}, "redirect=https://elsewhere\nprices=https://old\nproduct=42\n");
    ASSERT_TRUE(standIn.Ready()) << standIn.process->Log();
    const std::string links = standIn.sandbox.Read("Vesk3.app/links.cfg");
    const size_t at = links.find("prices=https://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << links;
    EXPECT_EQ(links.find("https://old"), std::string::npos) << links;
    // With the old price line gone from between them, the two other lines now stand next to each
    // other.
    EXPECT_NE(links.find("redirect=https://elsewhere\nproduct=42\n"), std::string::npos) << "the other lines stay";
    // "prices=" is 7 characters long, so the address starts at at + 7 and runs to the end of its
    // line.
    const std::string base = links.substr(at + 7, links.find('\n', at) - at - 7);
    const Fetched prices = Fetch(base + "/partners/offline_ingame/item_list.php?product=42", standIn.ca);
    EXPECT_EQ(prices.status, 200);
    EXPECT_NE(prices.body.find("<offline_item_prices><items><item><price_value>100</price_value>"), std::string::npos)
        << prices.body;
    // Any path will not do: one that is not the list's gets a 404.
    EXPECT_EQ(Fetch(base + "/other", standIn.ca).status, 404);
    EXPECT_EQ(standIn.process->Stop(), 0);
    EXPECT_NE(standIn.process->Log().find("[stand-in] prices list ok"), std::string::npos);
}

// The coin store (--coin-store) names its server in the settings and puts the platform's product list into the
// sandbox; its configuration answers over TLS with the stand-in's CA, a cut of its own service cuts it, and a hostile
// store answers the receipt's validation with 100,000 fields.
TEST(OnlineStandInFaultsTest, TheCoinStoreServesOverTlsAndItsOwnFaultsActOnItsRequests) {
    const struct {
        const char* name;
        // A cut strikes one request only, so after a cut configuration the validation is answered
        // again. A silent store still answers its configuration and leaves the validation open.
        std::vector<std::string> switches;
        bool configAnswered;
        // The validation's status: 403 refuses the unsigned receipt, 0 leaves it unanswered.
        long validationStatus;
        const char* logLine;
    } cases[] = {
        {"normal", {}, true, 403, "[stand-in] store config ok"},
        {"cut", {"--cut-after", "store:0"}, false, 403, "[stand-in] store config cut"},
        {"hostile", {"--hostile", "store"}, true, 200, "[stand-in] store transaction hostile"},
        {"silent", {"--silent", "store"}, true, 0, "[stand-in] store config ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is switched on in every case, and the case's own fault is added after it.
        std::vector<std::string> switches = {"--coin-store"};
        switches.insert(switches.end(), c.switches.begin(), c.switches.end());
        StandIn standIn(switches);
        ASSERT_TRUE(standIn.Ready()) << standIn.process->Log();
        EXPECT_NE(standIn.sandbox.Read("store-products.txt").find("item id=coins.100|"), std::string::npos);
        EXPECT_EQ(Setting(standIn.sandbox, "StoreConfigHost"), "localhost");
        const std::string store = "https://" + Setting(standIn.sandbox, "EcommerceHost");
        const Fetched config = Fetch(store + "/config/game", standIn.ca);
        // Both are needed: a reply that breaks off may already have delivered a good status.
        EXPECT_EQ(config.code == CURLE_OK && config.status == 200, c.configAnswered) << config.body;
        // The form body makes this a POST. If nothing comes back, Fetch leaves the status at 0,
        // the value the silent case expects.
        const Fetched validation = Fetch(store + "/", standIn.ca, "action=transaction&content=coins.100&rdata=x",
                                         c.validationStatus == 0 ? 1500 : 20000);
        EXPECT_EQ(validation.status, c.validationStatus);
        if (c.validationStatus == 200) {
            EXPECT_GE(validation.body.size(), 100000u);
        }
        EXPECT_EQ(standIn.process->Stop(), 0);
        EXPECT_NE(standIn.process->Log().find(c.logLine), std::string::npos) << standIn.process->Log();
    }
}

// --silent-storage: the back end's storage reads answer, its writes are held unanswered (and logged so).
TEST(OnlineStandInFaultsTest, ASilentStorageHoldsItsWritesAndAnswersItsReads) {
    StandIn standIn({"--silent-storage"});
    ASSERT_TRUE(standIn.Ready()) << standIn.process->Log();
    const Fetched config = Fetch("https://" + Setting(standIn.sandbox, "YsoldeHost") + "/config/game", standIn.ca);
    const size_t from = config.body.find("https://");
    ASSERT_NE(from, std::string::npos) << config.body;
    const std::string base = config.body.substr(from, config.body.find('"', from) - from);
    const Fetched token =
        Fetch(base + "/authorize?credential_type=xp&username=bob&password=" + kPassword, standIn.ca);
    // Stops here if the token differs, because the storage requests below have this one written
    // into their URLs.
    ASSERT_EQ(token.body, "{\"access_token\":\"token-1\"}");
    const Fetched read = Fetch(base + "/data/me/key2_01?access_token=token-1", standIn.ca);
    // An HTTP error status is still a completed transfer for libcurl, so a 404 comes with
    // CURLE_OK.
    EXPECT_EQ(read.code, CURLE_OK);
    EXPECT_EQ(read.status, 404) << "nothing stored yet";
    // The body "x" only makes Fetch send a POST; the data to store is in the URL. The path is the
    // one just read, so it is the kind of request that decides.
    const Fetched write = Fetch(base + "/data/me/key2_01?access_token=token-1&data=coins", standIn.ca, "x", 1500);
    EXPECT_EQ(write.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(standIn.process->Stop(), 0);
    const std::string log = standIn.process->Log();
    // The read's 404 is logged as refused, the held write as unanswered.
    EXPECT_NE(log.find("[stand-in] backend GET /data/me/key2_01 refused"), std::string::npos) << log;
    EXPECT_NE(log.find("[stand-in] backend POST /data/me/key2_01 unanswered"), std::string::npos) << log;
    // The token was in the URL of both storage requests, so this shows that their queries are kept
    // out of the log.
    EXPECT_EQ(log.find("token-1"), std::string::npos) << log;
}

// Covers three ways to end: the time given is up, the parent process is gone, or the arguments are
// not accepted.
TEST(OnlineStandInFaultsTest, TheStandInEndsAfterItsTimeWithItsParentAndRefusesUnknownSwitches) {
    tests::TempSandbox sandbox;
    sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\n");
    {
        // The inner block ends this process before the next part starts another one in the same
        // sandbox.
        tests::StandInProcess process(ONLINE_STANDIN_PROGRAM, {"--sandbox", sandbox.Root().string(), "--seconds", "1"},
                                      sandbox.Temp() / "timed.log");
        ASSERT_TRUE(process.WaitFor("online stand-in stopped")) << process.Log();
    }
    {
        // Its parent, a shell, ends once the stand-in is ready; the stand-in ends with it long before its time.
        const std::string log = (sandbox.Temp() / "orphaned.log").string();
        const std::string script = std::string("'") + ONLINE_STANDIN_PROGRAM + "' --sandbox '" +
                                   sandbox.Root().string() + "' --seconds 600 >'" + log +
                                   "' 2>&1 & until grep -q ready '" + log + "' 2>/dev/null; do sleep 0.05; done";
        const tests::ProgramRun shell = tests::RunProgram("/bin/sh", {"-c", script}, sandbox.Temp() / "shell.log");
        EXPECT_EQ(shell.status, 0) << shell.output;
        EXPECT_TRUE(vesk::testing::eventually(
            [&] { return sandbox.Read("temp/orphaned.log").find("online stand-in stopped") != std::string::npos; },
            std::chrono::seconds(30)))
            << sandbox.Read("temp/orphaned.log");
    }
    // Unknown names for --silent and --hostile, a negative count, a count that is no number, and a
    // count for an unknown service.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--silent", "social"},
                                                                                     {"--hostile", "everything"},
                                                                                     {"--cut-after", "-1"},
                                                                                     {"--cut-after", "web:x"},
                                                                                     {"--cut-after", "mail:2"}}) {
        std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string()};
        arguments.insert(arguments.end(), bad.begin(), bad.end());
        tests::StandInProcess process(ONLINE_STANDIN_PROGRAM, arguments, sandbox.Temp() / "refused.log");
        EXPECT_TRUE(process.WaitFor("usage: online_standin")) << bad[0] << " " << bad[1];
    }
}

} // namespace
} // namespace standinfaults
