/*
 * Builds the text parts of a launch report: language code, local date, query and failure mark. The
 * query starts as a fixed template whose upper-case placeholders are replaced one after another,
 * so text put in early is searched again by later replacements and their order matters.
 */
#include "Store/XpmReportQuery.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr const char* kXpmReportLanguageCodes[] = {"EN", "FR", "DE", "SP", "IT", "JP", "KR", "CN", "BR", "RU"};

// No placeholder may be part of another one, or replacing the shorter would break the longer.
constexpr const char* kFirstStartTemplate =
    "game=GAMECODE&country=CTRY&lg=LANGUAGE&ver=XPMVERSION&d=IPHONE&f=FIRMWARE&udid=UDIDPHONE&date_r=INSTALLDATE"
    "&g_ver=GAMEVERSION&dt=DTVALUE&ddate=DEVICE_DATE";

void ReplaceEveryPlaceholder(std::string& text, const std::string& placeholder, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains its own placeholder,
    // such as "IPHONE" for IPHONE, cannot loop forever.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

void RemoveEveryBlank(std::string& text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
}

} // namespace

const char* XpmLanguageCode(int32_t languageIndex) {
    // As unsigned, -1 becomes 4294967295, so the one comparison with 10 covers both ends.
    const auto index = static_cast<uint32_t>(languageIndex);
    return kXpmReportLanguageCodes[index < std::size(kXpmReportLanguageCodes) ? index : 0];
}

std::string XpmDateText(double calendarSeconds) {
    const auto seconds = static_cast<std::time_t>(calendarSeconds);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    // A four-digit year gives 19 characters and the terminator, well within 32.
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d_%H:%M:%S", &local);
    return text;
}

std::string XpmReportQuery(const XpmReportValues& values, bool resume) {
    std::string query = kFirstStartTemplate;
    if (resume) {
        query += "&resume=1";
    }
    // The order of the service's placeholder table; each value replaces every occurrence.
    ReplaceEveryPlaceholder(query, "GAMECODE", values.gameCode);
    ReplaceEveryPlaceholder(query, "CTRY", values.country.empty() ? "XX" : values.country);
    ReplaceEveryPlaceholder(query, "LANGUAGE", values.languageCode);
    ReplaceEveryPlaceholder(query, "XPMVERSION", kXpmProtocolVersion);
    ReplaceEveryPlaceholder(query, "IPHONE", values.device);
    ReplaceEveryPlaceholder(query, "FIRMWARE", values.firmware);
    ReplaceEveryPlaceholder(query, "UDIDPHONE", values.udid);
    ReplaceEveryPlaceholder(query, "INSTALLDATE", values.installDate);
    ReplaceEveryPlaceholder(query, "DEVICE_DATE", values.deviceDate);
    std::string version = values.gameVersion;
    RemoveEveryBlank(version);
    ReplaceEveryPlaceholder(query, "GAMEVERSION", version);
    // Runs once the texts are in, so blanks inside values go too: a device "A B" is sent as "AB".
    RemoveEveryBlank(query);
    ReplaceEveryPlaceholder(query, "DTVALUE", values.deviceIntegrity ? "1" : "0");
    return query;
}

std::string XpmFailureMark(const std::string& date, bool resume) {
    return date + (resume ? "F#" : "#");
}
