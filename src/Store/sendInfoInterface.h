#pragma once

#include <cstdint>
#include <string>

// Reports a launch or a return to the foreground to the maker's cross-promotion service: the query
// text (game, device, language, country, dates), DES-enciphered under the bundle's key, in Base64,
// percent-encoded into the redirect endpoint's address, POSTed on the main run loop with the failure
// log "dateS" as its body. A failed report adds a dated mark to "dateS"; a successful one empties it.
// When the device has no remembered social login yet, the auto-login page is fetched over verified
// HTTPS on a thread of its own and its answer is kept, sealed, in "profile.sav".
//
// The caller makes one, calls XPMSendGameInfo once and releases it; the state is process-wide.
class sendInfoInterface {
public:
    // Language index, game version text, game code (at least 3 characters, at most 4 kept), resume flag.
    void XPMSendGameInfo(int32_t languageIndex, const char* version, const char* gameCode, bool resume);

    // The parts of a report (also used by tests).
    static std::string macaddress_tracking();
    // The game identifier of the social "oconf.bar" ("PRX"); 1 when the file was read, else 0 (and -1 kept).
    static int ReadConfigGameId();
    // Posts the last built report on the calling thread's run loop.
    static void sendInfo();
    // Fetches the auto-login page now, on the calling thread, and keeps a three-part answer.
    static void getProfile();
    // Waits for the auto-login fetch of the last report to end (the game does before it goes: the fetch
    // reads the program's settings and stores the login).
    static void FinishProfileFetch();

    // The last report's values; -1 language before the first report.
    static std::string LastGameCode();
    static bool LastResumeFlag();
    static int32_t LastLanguageIndex();
    static int32_t GameId();
    static std::string ReportUrl();
    static std::string AutoLoginUrl();
    // Answers of the reports so far, finished or failed.
    static int ReportCount();
    static int FinishedReports();
    static int FailedReports();
    // The auto-login fetches that have ended.
    static int ProfileFetches();
    static void ResetReports();
};
