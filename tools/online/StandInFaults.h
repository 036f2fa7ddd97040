#pragma once

#include <mutex>
#include <set>
#include <string>

namespace tools::online {

// The services whose faults the switches name.
// "store" is the coin store's (with --coin-store).
inline constexpr const char* kStandInServices[] = {"web", "lobby", "backend", "tracking", "store"};
bool IsStandInService(const std::string& name);

// Which parts of the stand-in misbehave, as the program's switches ask.
struct FaultSwitches {
    // The web service shows a certificate of a CA the program does not trust.
    bool rogueCertificate = false;
    // Services that take requests but never answer them.
    std::set<std::string> silent;
    // Services whose answers carry lengths past their data, counts past their records and 100,000 fields.
    std::set<std::string> hostile;
    // The request to cut short in mid-reply: after this many requests (-1: none) of the named service, or of
    // all services counted together when no service is named.
    int cutAfter = -1;
    std::string cutService;
    // Tracking refuses every other package as they arrive, from the first (the others are kept).
    bool rejectPackages = false;
    // The back end's storage takes writes and never answers them; its reads, configuration, locator and
    // authentication answer.
    bool silentStorage = false;
    // The back end's storage stores writes but never answers them.
    bool storageLosesAnswers = false;
    // The web service answers avatar requests with an empty reply, as for users without a picture.
    bool noAvatar = false;
    // The sign-in's other roads (SignInRoadAnswers.h): a later version published, a prize waiting, the user
    // unknown.
    bool newerVersion = false;
    bool prize = false;
    bool unknownUser = false;
};

// Reads "N" or "SERVICE:N" (N from 0 to 100000) into the switches' cut; false when it is neither.
bool ParseCutAfter(const std::string& text, FaultSwitches& switches);

// Counts the requests as they arrive and says which one is cut short. Thread-safe: every service asks from
// its own thread.
class RequestCutter {
public:
    explicit RequestCutter(const FaultSwitches& switches)
        : m_after(switches.cutAfter), m_service(switches.cutService) {}

    // Counts a request of the service; true when its answer is the one to cut.
    bool TakeCut(const std::string& service);

private:
    std::mutex m_lock;
    int m_after = -1;
    std::string m_service;
    int m_counted = 0;
};

} // namespace tools::online
