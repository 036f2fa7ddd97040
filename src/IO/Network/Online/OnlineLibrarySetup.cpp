/*
 * Prepares the shared settings store for the online libraries: the bundle settings are read into
 * it first, because the trust anchors are then installed from that same store.
 */
#include "IO/Network/Online/OnlineLibrarySetup.h"

#include "BKXPlayer/src/Online/ServerConfigFiles.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "IO/Network/WLan/Reachability.h"

namespace {

bool IsNetworkReachable() {
    return IsWiFiConnected() || IsInternetReachable();
}

} // namespace

void SetUpOnlineLibrary() {
    ServerConfigStore& store = ServerConfigStore::Instance();
    ReadBundleSettings(store);
    InstallBundleTrustAnchors(store);
    SockUtility::SetReachabilityCheck(&IsNetworkReachable);
}
