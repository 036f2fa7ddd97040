/*
 * Keeps a process-wide table of host and address pairs behind one lock. Setting adds or replaces a
 * pair, and readers get a copy of the table, so they can walk it without the lock while others
 * change it.
 */
#include "platform/net/HostAddressMapping.h"

#include <algorithm>
#include <mutex>

namespace platform::net {

namespace {

std::mutex g_mappingLock;
std::vector<std::pair<std::string, std::string>> g_mappings;

} // namespace

void SetHostAddressMapping(const std::string& host, const std::string& address) {
    std::lock_guard<std::mutex> hold(g_mappingLock);
    const auto found = std::find_if(g_mappings.begin(), g_mappings.end(),
                                    [&host](const auto& mapping) { return mapping.first == host; });
    if (found != g_mappings.end()) {
        // A host set again keeps its place and takes the new address, so each host appears once.
        found->second = address;
    } else {
        g_mappings.emplace_back(host, address);
    }
}

void ClearHostAddressMappings() {
    std::lock_guard<std::mutex> hold(g_mappingLock);
    g_mappings.clear();
}

std::vector<std::pair<std::string, std::string>> HostAddressMappings() {
    std::lock_guard<std::mutex> hold(g_mappingLock);
    return g_mappings;
}

} // namespace platform::net
