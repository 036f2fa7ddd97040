/*
 * Holds the process-wide trust anchor path behind a mutex; the getter returns a copy, so a later
 * change cannot touch a string in use.
 */
#include "platform/net/TrustAnchors.h"

#include <mutex>

namespace platform::net {

namespace {

std::mutex g_trustLock;
std::string g_trustAnchorFile;

} // namespace

void SetTrustAnchorFile(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_trustLock);
    g_trustAnchorFile = path;
}

std::string TrustAnchorFile() {
    std::lock_guard<std::mutex> hold(g_trustLock);
    return g_trustAnchorFile;
}

} // namespace platform::net
