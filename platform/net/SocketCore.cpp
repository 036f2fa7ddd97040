/*
 * Wraps the IPv4 socket calls for callers that must not wait. A connection goes through
 * OpenSocket, SetSocketNonBlocking and StartConnect, then PollSocket for writing until it is
 * ready, and PendingSocketError to learn whether the connect succeeded. The functions keep no
 * state beyond the descriptor and errno, so LastSocketError must be read before another system
 * call changes it.
 */
#include "platform/net/SocketCore.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform::net {

int NormalizeSocketError(int error) {
    return error == EWOULDBLOCK ? EAGAIN : error;
}

int LastSocketError() {
    return NormalizeSocketError(errno);
}

int OpenSocket(int type, int protocol) {
    return ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
}

bool SetSocketNonBlocking(int descriptor, bool nonBlocking) {
    // The current flags are read first because F_SETFL replaces the whole set, and only O_NONBLOCK
    // should change.
    const int flags = ::fcntl(descriptor, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(descriptor, F_SETFL, wanted) == 0;
}

int StartConnect(int descriptor, const in_addr& address, int port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr = address;
    target.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        return 0;
    }
    return LastSocketError() == EINPROGRESS ? 0 : -1;
}

int PollSocket(int descriptor, bool forWriting) {
    // poll skips negative descriptors and would report 0, which a caller would take for "not yet"
    // and keep waiting.
    if (descriptor < 0) {
        return -1;
    }
    pollfd entry{descriptor, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    const int result = ::poll(&entry, 1, 0);
    if (result <= 0) {
        return result < 0 ? -1 : 0;
    }
    // A hang-up or an error counts as ready: the next call reports it.
    return 1;
}

// Reading SO_ERROR also clears it, so a second call gives 0: keep the first answer.
int PendingSocketError(int descriptor) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return -1;
    }
    return error;
}

ssize_t SendWithoutSignal(int descriptor, const void* data, size_t length) {
    return ::send(descriptor, data, length, MSG_NOSIGNAL);
}

void CloseSocketDescriptor(int descriptor) {
    // A failed OpenSocket result can be passed here without harm.
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

void FormatDottedAddress(const in_addr& address, char (&text)[16]) {
    if (::inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) {
        text[0] = '\0';
    }
}

bool ParseDottedAddress(const char* text, in_addr& address) {
    return text != nullptr && ::inet_pton(AF_INET, text, &address) == 1;
}

} // namespace platform::net
