#include "Store/sendInfoInterface.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex s_lock;
std::string s_gameCode;
bool s_resume = false;
int32_t s_language = -1;
int s_reports = 0;

} // namespace

void sendInfoInterface::XPMSendGameInfo(int32_t languageIndex, const char*, const char* gameCode, bool resume) {
    std::lock_guard<std::mutex> hold(s_lock);
    s_gameCode = std::string(gameCode != nullptr ? gameCode : "").substr(0, 4);
    s_resume = resume;
    s_language = languageIndex;
    ++s_reports;
}

std::string sendInfoInterface::LastGameCode() {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_gameCode;
}

bool sendInfoInterface::LastResumeFlag() {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_resume;
}

int32_t sendInfoInterface::LastLanguageIndex() {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_language;
}

int sendInfoInterface::ReportCount() {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_reports;
}

void sendInfoInterface::ResetReports() {
    std::lock_guard<std::mutex> hold(s_lock);
    s_gameCode.clear();
    s_resume = false;
    s_language = -1;
    s_reports = 0;
}
