#pragma once

#include <cstdint>
#include <string>

// Reports a launch or a return to the foreground to the maker's cross-promotion service. The caller
// makes one, calls XPMSendGameInfo once and releases it. So far it keeps the report's game code and
// resume flag, process-wide as the sender does; the enciphered report and its transfer come with the
// cross-promotion sender itself.
class sendInfoInterface {
public:
    // Language index, game version text, game code (at most 4 characters kept), resume flag.
    void XPMSendGameInfo(int32_t languageIndex, const char* version, const char* gameCode, bool resume);

    // The last report's values; -1 language before the first report.
    static std::string LastGameCode();
    static bool LastResumeFlag();
    static int32_t LastLanguageIndex();
    static int ReportCount();
    static void ResetReports();
};
