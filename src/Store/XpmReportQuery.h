#pragma once

#include <cstdint>
#include <string>

// The cross-promotion report's query text: what game, device, language and country report a launch.
struct XpmReportValues {
    std::string gameCode;
    std::string country;
    std::string languageCode;
    std::string device;
    std::string firmware;
    std::string udid;
    std::string installDate;
    std::string gameVersion;
    std::string deviceDate;
    bool deviceIntegrity = false;
};

inline constexpr const char* kXpmProtocolVersion = "1.7.0";

// "EN", "FR", "DE", "SP", "IT", "JP", "KR", "CN", "BR", "RU" by index; any other index (compared
// unsigned, so -1 too) gives "EN".
const char* XpmLanguageCode(int32_t languageIndex);
// The calendar time (seconds since 1970) as the device's local "yyyy-MM-dd_HH:mm:ss".
std::string XpmDateText(double calendarSeconds);
// The report's template with every placeholder filled, blanks removed, "&resume=1" on a resume.
std::string XpmReportQuery(const XpmReportValues& values, bool resume);
// The failure log's mark for a report that failed at the date: the date then "F#" or "#".
std::string XpmFailureMark(const std::string& date, bool resume);
