/*
 * Reads the cut switch into a FaultSwitches, whose cut fields a RequestCutter copies when it is
 * built and then uses to pick one request by counting.
 */
#include "tools/online/StandInFaults.h"

#include <charconv>

namespace tools::online {
namespace {

constexpr int kMostRequestsBeforeCut = 100000;

} // namespace

bool IsStandInService(const std::string& name) {
    for (const char* service : kStandInServices) {
        if (name == service) {
            return true;
        }
    }
    return false;
}

bool ParseCutAfter(const std::string& text, FaultSwitches& switches) {
    const size_t colon = text.find(':');
    const std::string service = colon == std::string::npos ? std::string() : text.substr(0, colon);
    const std::string count = colon == std::string::npos ? text : text.substr(colon + 1);
    if (!service.empty() && !IsStandInService(service)) {
        return false;
    }
    int value = -1;
    // The number must fill the whole text, so "12x" fails on the end check. The switches are
    // written only after every check has passed.
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
    if (error != std::errc() || end != count.data() + count.size() || value < 0 || value > kMostRequestsBeforeCut) {
        return false;
    }
    switches.cutAfter = value;
    switches.cutService = service;
    return true;
}

bool RequestCutter::TakeCut(const std::string& service) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_after < 0 || (!m_service.empty() && service != m_service)) {
        return false;
    }
    // With a cut after 2, the calls see counts 0, 1 and 2, and the third returns true. Requests of
    // other services returned above, uncounted.
    return m_counted++ == m_after;
}

} // namespace tools::online
