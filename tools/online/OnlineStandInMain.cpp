// The online stand-in: the web service, the lobby and tracking on 127.0.0.1 for one sandbox. It writes the
// sandbox's server settings, prints "online stand-in ready" and serves until its parent goes, a signal
// comes or its time is up, logging one line per request. The back end's storage is kept in the sandbox's
// "temp/online-backend-storage" between runs, as the real back end keeps a player's records.
//
// Usage: online_standin --sandbox DIR [--rooms N] [--seconds S] [--rogue-cert] [--silent SERVICE]
//                       [--hostile SERVICE] [--cut-after N|SERVICE:N] [--reject-packages] [--no-avatar]
//                       [--game-server PORT] [--coin-store] [--silent-storage] [--storage-loses-answers]
//                       [--newer-version] [--prize] [--unknown-user] [--payload-log FILE]
// SERVICE is web, lobby, backend, tracking or store (the coin store's; --silent and --hostile may be given for
// several);
// --cut-after N answers N requests (of that service, or of all counted together) and cuts the next one's
// reply short in mid-reply; --reject-packages has tracking refuse every other package, from the first; --no-avatar
// answers avatar requests empty; --game-server PORT has the lobby launch the joined room's match once the
// player is ready, at the game server on 127.0.0.1:PORT; --coin-store also sells coin packs (CoinStoreStandIn);
// --silent-storage has the back end's storage take writes and never answer them (its reads and the sign-in still
// answer); --storage-loses-answers has it store the writes and never answer them; --newer-version, --prize and
// --unknown-user steer the sign-in to its version notice, its prize screen and its unknown user's screen
// (SignInRoadAnswers.h); --payload-log FILE writes every request, lobby frame and tracking identity the clients
// sent into FILE (passwords included: a test's file outside the sandbox, for searching what left the program).

#include "tools/online/CoinStoreStandIn.h"
#include "tests/support/LocalHttpServer.h"
#include "tools/online/OnlineStandIns.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::atomic<bool> g_stop{false};

void Stop(int) {
    g_stop.store(true);
}

int Usage(const char* message) {
    std::fprintf(stderr,
                 "online_standin: %s\nusage: online_standin --sandbox DIR [--rooms N] [--seconds S] "
                 "[--rogue-cert] [--silent SERVICE] [--hostile SERVICE] [--cut-after N|SERVICE:N] "
                 "[--reject-packages] [--no-avatar] [--coin-store] [--silent-storage] [--storage-loses-answers] "
                 "[--newer-version] [--prize] [--unknown-user] [--payload-log FILE]\n"
                 "(SERVICE: web, lobby, backend, tracking or store)\n",
                 message);
    return 2;
}

bool ParseCount(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string sandbox;
    int rooms = 3;
    int seconds = 600;
    int gameServerPort = 0;
    tools::online::FaultSwitches faults;
    bool coinStore = false;
    std::string payloadLog;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--sandbox" && hasValue) {
            sandbox = argv[++i];
        } else if (option == "--rooms" && hasValue) {
            if (!ParseCount(argv[++i], 0, 50, rooms)) {
                return Usage("--rooms takes 0 to 50");
            }
        } else if (option == "--seconds" && hasValue) {
            if (!ParseCount(argv[++i], 1, 3600, seconds)) {
                return Usage("--seconds takes 1 to 3600");
            }
        } else if (option == "--game-server" && hasValue) {
            if (!ParseCount(argv[++i], 1, 65535, gameServerPort)) {
                return Usage("--game-server takes a port from 1 to 65535");
            }
        } else if (option == "--payload-log" && hasValue) {
            payloadLog = argv[++i];
        } else if (option == "--coin-store") {
            coinStore = true;
        } else if (option == "--silent-storage") {
            faults.silentStorage = true;
        } else if (option == "--storage-loses-answers") {
            faults.storageLosesAnswers = true;
        } else if (option == "--no-avatar") {
            faults.noAvatar = true;
        } else if (option == "--newer-version") {
            faults.newerVersion = true;
        } else if (option == "--prize") {
            faults.prize = true;
        } else if (option == "--unknown-user") {
            faults.unknownUser = true;
        } else if (option == "--rogue-cert") {
            faults.rogueCertificate = true;
        } else if ((option == "--silent" || option == "--hostile") && hasValue) {
            const std::string service = argv[++i];
            if (!tools::online::IsStandInService(service)) {
                return Usage((option + " takes web, lobby, backend, tracking or store").c_str());
            }
            (option == "--silent" ? faults.silent : faults.hostile).insert(service);
        } else if (option == "--cut-after" && hasValue) {
            if (!tools::online::ParseCutAfter(argv[++i], faults)) {
                return Usage("--cut-after takes N or SERVICE:N (N from 0 to 100000)");
            }
        } else if (option == "--reject-packages") {
            faults.rejectPackages = true;
        } else {
            return Usage(("unknown option " + option).c_str());
        }
    }
    if (sandbox.empty()) {
        return Usage("--sandbox is required");
    }

    // Ends with the parent (the run script or a test), and on the usual signals.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);

    std::mutex logLock;
    const auto log = [&logLock](const std::string& line) {
        std::lock_guard<std::mutex> hold(logLock);
        std::printf("[stand-in] %s\n", line.c_str());
        std::fflush(stdout);
    };
    tools::online::OnlineStandIns standIns(std::filesystem::path(sandbox) / "temp" / "online-certificates", rooms,
                                           faults, log);
    std::FILE* payloads = payloadLog.empty() ? nullptr : std::fopen(payloadLog.c_str(), "wb");
    if (!payloadLog.empty() && payloads == nullptr) {
        return Usage(("--payload-log cannot write " + payloadLog).c_str());
    }
    if (payloads != nullptr) {
        const auto write = [&logLock, payloads](const std::string& payload) {
            std::lock_guard<std::mutex> hold(logLock);
            std::fprintf(payloads, "=== %zu bytes\n", payload.size());
            std::fwrite(payload.data(), 1, payload.size(), payloads);
            std::fputs("\n", payloads);
            std::fflush(payloads);
        };
        vesk::testing::LocalHttpServer::SetRequestTap(write);
        standIns.SetPayloadLog(write);
    }
    standIns.SetGameServerPort(static_cast<uint16_t>(gameServerPort));
    if (!standIns.Start()) {
        std::fprintf(stderr, "online_standin: the servers did not start\n");
        return 1;
    }
    const std::filesystem::path storageFile = std::filesystem::path(sandbox) / "temp" / "online-backend-storage";
    standIns.KeepStorage(storageFile);
    if (!standIns.WriteSettings(sandbox)) {
        std::fprintf(stderr, "online_standin: the settings of %s could not be written\n", sandbox.c_str());
        return 1;
    }
    std::unique_ptr<tools::online::CoinStoreStandIn> store;
    if (coinStore) {
        store = std::make_unique<tools::online::CoinStoreStandIn>(standIns.Certificates(), faults, log);
        if (!store->IsRunning() || !store->WriteSettings(sandbox)) {
            std::fprintf(stderr, "online_standin: the coin store did not start\n");
            return 1;
        }
    }
    log("online stand-in ready");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!g_stop.load() && getppid() == parent && std::chrono::steady_clock::now() < end) {
        standIns.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    standIns.Poll();
    standIns.SaveStorage();
    log("online stand-in stopped");
    // The payload log stays open to the end: the servers' threads may still write it as they stop.
    return 0;
}
