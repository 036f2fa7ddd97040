/*
 * Picks the socket class from the secure flag alone and hands the new object to the caller, who
 * owns it.
 */
#include "BKXPlayer/src/Online/SocketFactory.h"

#include "BKXPlayer/src/Online/CSSLSocket.h"

std::unique_ptr<BKXPlayerSocket> CreateSocket(const char* serverName, int port, BKXPlayerSocketObserver* observer,
                                              bool secure) {
    if (secure) {
        return std::make_unique<CSSLSocket>(serverName, port, observer);
    }
    return std::make_unique<CIPhoneSocket>(serverName, port, observer);
}
